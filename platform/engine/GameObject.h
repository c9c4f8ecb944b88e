#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeInfo.h"
#include "platform/engine/Value.h"

namespace tw {

class Component;
class Scene;
struct TypeInfo;

// A named, tagged and layered scene object with a transform and components.
class GameObject : public Object {
public:
    ~GameObject() override;

    // Creates an object in the active scene, at its root.
    static GameObject* Create(const std::string& name = "GameObject");

    std::string name;
    std::string tag = "Untagged";

    int layer() const { return layer_; }
    void setLayer(int layer); // 0..31; other values are clamped

    Transform& transform() const { return *transform_; }
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    // Templates are never active, never found by lookups and get no hooks.
    bool isTemplate() const { return template_; }
    bool CompareTag(const std::string& t) const { return tag == t; }

    template <class T>
    T* AddComponent();
    Component* AddComponent(const TypeInfo& type);

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    Component* GetComponent(const std::string& typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Every component of this object whose type declares a handler for `message` receives it.
    void SendMessage(const std::string& message, const Value& argument = {});

    // How many of its live components override a collision or a trigger hook: contacts of an
    // object nobody listens on need no dressing up.
    int collisionListeners() const { return collisionListeners_; }
    int triggerListeners() const { return triggerListeners_; }
    // Moves whenever any object's listener counts or active state change: an answer drawn from
    // these holds while it stands still.
    static uint64_t listenersGeneration() { return listenersGeneration_; }
    // Moves whenever any object's layer changes.
    static uint64_t layersGeneration() { return layersGeneration_; }

    // Path of names from the scene root ("Levels/Level 1").
    std::string path() const;

    // Lookups over loaded scenes; active objects only, templates never.
    static GameObject* Find(const std::string& nameOrPath);
    static GameObject* FindWithTag(const std::string& tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

private:
    friend class Engine;
    friend class Scene;
    friend class Transform;
    friend class SceneBuilder;
    friend class PhysicsWorld;
    GameObject();
    Component* Attach(std::unique_ptr<Component> component, const TypeInfo& type);

    std::unique_ptr<Transform> transform_;
    // Before the components: they leave the physics world as they go.
    int physicsComponents_ = 0; // registered with the physics world: a pose write looks here only then
    std::vector<std::unique_ptr<Component>> components_;
    Scene* scene_ = nullptr;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool template_ = false;
    int collisionListeners_ = 0; // registered components with collision hooks
    int triggerListeners_ = 0;   // registered components with trigger hooks
    static inline uint64_t listenersGeneration_ = 1;
    static inline uint64_t layersGeneration_ = 1;
};

} // namespace tw

#include "platform/engine/Component.h"
#include "platform/engine/TypeInfo.h"

namespace tw {

template <class T>
T* GameObject::AddComponent() {
    return static_cast<T*>(Attach(std::make_unique<T>(), TypeRegistry::Of<T>()));
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_) {
        if (c->alive()) {
            if (T* t = dynamic_cast<T*>(c.get())) {
                c->HandOut();
                return t;
            }
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
        if (c->alive()) {
            if (T* t = dynamic_cast<T*>(c.get())) {
                c->HandOut();
                out.push_back(t);
            }
        }
    }
    return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!alive() || (!includeInactive && !activeInHierarchy_)) {
        return nullptr;
    }
    if (T* t = GetComponent<T>()) {
        return t;
    }
    for (Transform* child : transform_->children()) {
        if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) {
            return t;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!alive() || (!includeInactive && !activeInHierarchy_)) {
        return out;
    }
    for (T* t : GetComponents<T>()) {
        out.push_back(t);
    }
    for (Transform* child : transform_->children()) {
        for (T* t : child->gameObject()->GetComponentsInChildren<T>(includeInactive)) {
            out.push_back(t);
        }
    }
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = transform_.get(); t; t = t->parent()) {
        if (T* c = t->gameObject()->GetComponent<T>()) {
            return c;
        }
    }
    return nullptr;
}

} // namespace tw

namespace tw {

template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

} // namespace tw
