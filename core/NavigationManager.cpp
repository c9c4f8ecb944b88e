#include "core/NavigationManager.h"

#include "core/GameGUI.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/SceneLoader.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"

using namespace tw;

// Right after the game manager, which empties the registries others fill.
void NavigationManager::Reflect(FieldList<NavigationManager>& f) { f.Priority(-900); }

TW_COMPONENT(NavigationManager, Behaviour)

std::unordered_map<std::string, Ref<NavigationObject>>& NavigationManager::vals() {
    static std::unordered_map<std::string, Ref<NavigationObject>> table;
    return table;
}

Ref<NavigationObject>& NavigationManager::current() {
    static Ref<NavigationObject> screen;
    return screen;
}

void NavigationManager::Start() {
    vals().clear();
    // Lookups never return templates, so assets that are not part of the scene stay out.
    for (NavigationObject* screen : Engine::Get().FindObjectsOfType<NavigationObject>(true)) Set(screen->key, screen);
    current() = Get("Main");
    init = false;
}

void NavigationManager::Set(const std::string& key, NavigationObject* obj) {
    if (key.empty()) return;
    vals()[key] = obj;
}

NavigationObject* NavigationManager::Get(const std::string& key) {
    auto it = vals().find(key);
    return it == vals().end() ? nullptr : it->second.get();
}

void NavigationManager::SetActive(const std::string& key, bool val) {
    NavigationObject* screen = Get(key);
    if (!screen) return;
    screen->gameObject()->SetActive(val);
    if (val) {
        screen->Animate();
    } else {
        screen->Fade();
    }
}

void NavigationManager::HandleBackKey(int starter) {
    if (!Input::GetKeyUp("escape")) return;
    NavigationObject* game = Get("Game");
    if (game && game->gameObject()->activeInHierarchy()) {
        // Ask for the scene first: a bad index leaves the level and its actions as they are.
        try {
            Engine::Get().LoadScene(starter);
        } catch (const LoadError& e) {
            Log::Error(std::string("back key: cannot load the start scene: ") + e.what());
            return;
        }
        GameGUI::Clear();
        return;
    }
    if (NavigationObject* exit = Get("exit")) exit->gameObject()->SetActive(true);
}
