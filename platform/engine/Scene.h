#pragma once
#include <memory>
#include <string>
#include <vector>

namespace tw {

class GameObject;

// A loaded scene: its root objects and its templates.
class Scene {
public:
    Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
    ~Scene();

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; } // -1 for scenes not in the index
    const std::vector<GameObject*>& roots() const { return roots_; }
    const std::vector<GameObject*>& templates() const { return templates_; }
    // Finds a root template by name.
    GameObject* FindTemplate(const std::string& name) const;
    bool persistent() const { return persistent_; }

private:
    friend class Engine;
    friend class Transform;
    friend class GameObject;
    friend class SceneBuilder;
    void AddRoot(GameObject* go);
    void RemoveRoot(GameObject* go);

    std::string name_;
    int buildIndex_;
    bool persistent_ = false;
    bool staged_ = false; // being built: no hooks, not in the frame loop
    std::vector<std::unique_ptr<GameObject>> owned_; // every object of the scene, any depth
    std::vector<GameObject*> roots_;
    std::vector<GameObject*> templates_;
};

} // namespace tw
