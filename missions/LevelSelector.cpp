/*
 * Links the menu's level buttons to the scene of the chosen pack. The choice is held in two
 * statics, the tag and the scene distance; it comes from a pack button or from ChoosePackOf, which
 * looks that button up in the menu's scene file. LoadLevel turns the distance into a build index
 * through PackScene, records the level and starts the load.
 */
#include "missions/LevelSelector.h"

#include <optional>

#include "core/GameManager.h"
#include "core/NavigationManager.h"
#include "missions/LoadScreen.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneLoader.h"
#include "platform/log/Log.h"
#include "platform/ui/ScrollRect.h"

using namespace tw;

TW_COMPONENT(LevelSelector, tw::Behaviour)

std::string LevelSelector::lvltag;
int LevelSelector::lvlindex = 1;

void LevelSelector::Start() {
    Transform* parent = transform()->parent();
    if (!parent) return;
    if (ScrollRect* view = parent->gameObject()->GetComponent<ScrollRect>()) view->setNormalizedPosition({1, 1});
}

int LevelSelector::PackScene() {
    int current = Engine::Get().activeScene().buildIndex();
    if (current < 0) return -1;
    // Counted from the active scene, so it lands on the pack only when called in the menu: with
    // distance 3, scene 0 gives 3 but scene 2 gives 5.
    int target = current + lvlindex;
    return target >= 0 && target < SceneIndex::count() ? target : -1;
}

namespace {
// The tag of the first LevelTag among `objects` and their children whose pack lies `distance`
// scenes after the menu.
std::optional<std::string> PackTag(const nlohmann::json& objects, int distance) {
    // Searches depth first: an object's own components come before its children, and the first
    // match ends the search.
    if (!objects.is_array()) return std::nullopt;
    for (const nlohmann::json& o : objects) {
        if (!o.is_object()) continue;
        auto components = o.find("components");
        if (components != o.end() && components->is_array()) {
            for (const nlohmann::json& c : *components) {
                if (!c.is_object() || c.value("type", "") != "LevelTag") continue;
                auto index = c.find("levelindex");
                auto tag = c.find("lvltag");
                if (index != c.end() && index->is_number_integer() && index->get<int>() == distance) {
                    // A matching button without a tag gives an empty string, not nullopt, so the
                    // caller can tell a found pack from none.
                    return tag != c.end() && tag->is_string() ? tag->get<std::string>() : std::string();
                }
            }
        }
        auto children = o.find("children");
        if (children == o.end()) continue;
        if (std::optional<std::string> found = PackTag(*children, distance)) return found;
    }
    return std::nullopt;
}
} // namespace

bool LevelSelector::ChoosePackOf(int buildIndex) {
    constexpr int kMenu = 0; // the garage
    if (buildIndex <= kMenu || buildIndex >= SceneIndex::count()) return false;
    nlohmann::json menu;
    try {
        menu = SceneLoader::ReadFile(SceneIndex::PathOf(kMenu));
    } catch (const LoadError& e) {
        Log::Warning(std::string("LevelSelector: the menu's pack buttons cannot be read: ") + e.what());
        return false;
    }
    auto objects = menu.find("objects");
    std::optional<std::string> tag = objects == menu.end() ? std::nullopt : PackTag(*objects, buildIndex - kMenu);
    if (!tag) return false;
    // Both statics change together and only after a match, so a failed lookup leaves the earlier
    // choice whole.
    lvltag = *tag;
    lvlindex = buildIndex - kMenu;
    return true;
}

bool LevelSelector::LoadLevel(int level) {
    int target = PackScene();
    if (target < 0) {
        Log::Error("LevelSelector on " + gameObject()->path() + ": the scene of level pack \"" + lvltag + "\" (" +
                   std::to_string(lvlindex) + " after scene " +
                   std::to_string(Engine::Get().activeScene().buildIndex()) + ") is not in the scene index");
        return false;
    }
    // Set before either way of loading, because LevelManager::Awake in the target scene reads it.
    GameManager::level = level;
    Log::Info("Loading level " + std::to_string(level));
    NavigationObject* screen = NavigationManager::Get("Loading");
    LoadScreen* overlay = screen ? screen->GetComponent<LoadScreen>() : nullptr;
    if (overlay) {
        overlay->Show(target);
    } else {
        Engine::Get().LoadScene(target);
    }
    return true;
}
