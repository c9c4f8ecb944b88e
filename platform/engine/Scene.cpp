#include "platform/engine/Scene.h"

#include <algorithm>

#include "platform/engine/GameObject.h"

namespace tw {

Scene::~Scene() {
    // Parents go before children would leave dangling child links; unlink first.
    roots_.clear();
    templates_.clear();
    owned_.clear();
}

GameObject* Scene::FindTemplate(const std::string& name) const {
    for (GameObject* t : templates_) {
        if (t->name == name) return t;
    }
    return nullptr;
}

void Scene::AddRoot(GameObject* go) {
    if (go->isTemplate()) {
        if (std::find(templates_.begin(), templates_.end(), go) == templates_.end()) templates_.push_back(go);
        return;
    }
    if (std::find(roots_.begin(), roots_.end(), go) == roots_.end()) roots_.push_back(go);
}

void Scene::RemoveRoot(GameObject* go) {
    // A root is listed once; the one removed is most often the newest (a loaded child), so look from the end.
    auto it = std::find(roots_.rbegin(), roots_.rend(), go);
    if (it != roots_.rend()) roots_.erase(std::next(it).base());
}

} // namespace tw
