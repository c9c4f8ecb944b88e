#include "core/NavigationManager.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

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

namespace {
void CollectKeys(const nlohmann::json& objects, std::set<std::string>& keys) {
    if (!objects.is_array()) return;
    for (const nlohmann::json& o : objects) {
        if (!o.is_object()) continue;
        for (const nlohmann::json& c : o.value("components", nlohmann::json::array())) {
            if (c.is_object() && c.value("type", "") == "NavigationObject" && c.contains("key") && c["key"].is_string()) {
                keys.insert(c["key"].get<std::string>());
            }
        }
        CollectKeys(o.value("children", nlohmann::json::array()), keys);
    }
}

// Whether a scene of the index has a screen `key`, answered once per key and index. Only a file
// whose text holds the key as a JSON string is parsed, and the search stops at the first that has
// it: the garage asks for a level's screen while it starts, and parsing every scene took 30 ms.
bool SomeSceneHas(const std::string& key) {
    static std::vector<std::string> files;
    static std::map<std::string, bool> answers;
    // A scene or an index that cannot be read says so when it is loaded; its keys are not known here.
    std::vector<std::string> now;
    try {
        for (int i = 0; i < SceneIndex::count(); ++i) now.push_back(SceneIndex::PathOf(i));
    } catch (const std::exception&) {
    }
    if (now != files) {
        files = now;
        answers.clear();
    }
    if (auto it = answers.find(key); it != answers.end()) return it->second;
    const std::string quoted = nlohmann::json(key).dump();
    bool found = false;
    for (const std::string& file : files) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        std::ifstream in(file, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.find(quoted) == std::string::npos) continue;
        try {
            nlohmann::json doc = SceneLoader::ReadFile(file);
            std::set<std::string> keys;
            CollectKeys(doc.value("objects", nlohmann::json::array()), keys);
            CollectKeys(doc.value("templates", nlohmann::json::array()), keys);
            found = keys.contains(key);
        } catch (const std::exception&) {
        }
        if (found) break;
    }
    answers.emplace(key, found);
    return found;
}

// A screen the game opens by name but no scene has is a fault of the scenes: said once per name.
void ReportMissing(const std::string& key) {
    static std::set<std::string> reported;
    if (SomeSceneHas(key)) {
        Log::Debug("screens: \"" + key + "\" is not a screen of this scene; not opened");
        return;
    }
    if (!reported.insert(key).second) return;
    Log::Warning("screens: no scene has a screen \"" + key + "\"; it cannot be opened");
}
} // namespace

void NavigationManager::SetActive(const std::string& key, bool val) {
    NavigationObject* screen = Get(key);
    if (!screen) {
        if (val) ReportMissing(key);
        return;
    }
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
