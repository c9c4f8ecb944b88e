/*
 * Implements scene objects on top of the engine: creation, component attachment and activation are
 * passed to Engine, while layer, tag and name are plain state kept here. Lookups walk the engine's
 * objects and compare names or tags on each call, with no index to keep up to date.
 */
#include "platform/engine/GameObject.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"

namespace tw {

GameObject::GameObject() : transform_(std::make_unique<Transform>(this)) {}

// Clearing the child list only unlinks the children; it does not delete them.
GameObject::~GameObject() {
    // Free without hooks: components first, then unlink the transform.
    components_.clear();
    transform_->parent_ = nullptr;
    transform_->children_.clear();
    Transform::PosesChanged();
}

GameObject* GameObject::Create(const std::string& name) { return Engine::Get().CreateObject(name); }

void GameObject::setLayer(int layer) {
    // Clamped before the comparison, so setLayer(40) on an object already in layer 31 does not
    // move the generation.
    layer = std::clamp(layer, 0, 31);
    if (layer != layer_) ++layersGeneration_;
    layer_ = layer;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || !alive()) return;
    activeSelf_ = active;
    // Templates and objects of a staged scene only record the flag; the engine is not told of the
    // change here.
    if (template_ || (scene_ && scene_->staged_)) return;
    Engine::Get().Reparented(*this);
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.create) return nullptr;
    Component* added = Engine::Get().Attach(*this, type.create(), type);
    if (added) added->HandOut();
    return added;
}

Component* GameObject::Attach(std::unique_ptr<Component> component, const TypeInfo& type) {
    Component* added = Engine::Get().Attach(*this, std::move(component), type);
    if (added) added->HandOut();
    return added;
}

Component* GameObject::GetComponent(const std::string& typeName) const { return FindComponentByName(*this, typeName); }

void GameObject::SendMessage(const std::string& message, const Value& argument) {
    // Handlers run on a snapshot, because one that adds a component could reallocate components_
    // in mid-loop. Components added meanwhile miss this message, and those destroyed by an earlier
    // handler are skipped by the alive() test, which needs their memory to last until the loop
    // ends.
    std::vector<Component*> targets;
    for (auto& c : components_) targets.push_back(c.get());
    for (Component* c : targets) {
        if (!c->alive()) continue;
        if (const MessageHandler* h = c->type().FindMessage(message)) (*h)(*c, argument);
    }
}

std::string GameObject::path() const {
    // Built from the leaf upwards, putting each parent's name in front: "Level 1" becomes
    // "Levels/Level 1".
    std::string p = name;
    for (Transform* t = transform_->parent(); t; t = t->parent()) p = t->gameObject()->name + "/" + p;
    return p;
}

GameObject* GameObject::Find(const std::string& nameOrPath) {
    // Any slash makes it a path, and one leading slash is dropped: "/Levels/Level 1" is looked up
    // as "Levels/Level 1". Without a slash the first object of that name in the walk wins.
    if (nameOrPath.find('/') != std::string::npos) {
        std::string p = nameOrPath[0] == '/' ? nameOrPath.substr(1) : nameOrPath;
        return Engine::Get().FindByPath(p, false);
    }
    GameObject* found = nullptr;
    Engine::Get().ForEachObject(
        [&](GameObject& go) {
            if (!found && go.name == nameOrPath) found = &go;
        },
        false);
    return found;
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
    GameObject* found = nullptr;
    Engine::Get().ForEachObject(
        [&](GameObject& go) {
            if (!found && go.tag == tag) found = &go;
        },
        false);
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    Engine::Get().ForEachObject(
        [&](GameObject& go) {
            if (go.tag == tag) out.push_back(&go);
        },
        false);
    return out;
}

} // namespace tw
