/*
 * Turns a click into a scene load. Start decides whether the button is usable, OnPointerClick
 * resolves the scene index through Target and stores the chosen level in GameManager, and the
 * loadlevel routine does the waiting and loading. The routine runs on a component of the root
 * object, so it takes all it needs by value and does not touch the button again.
 */
#include "missions/LoadLevelOnDown.h"

#include <cmath>

#include "core/GameGUI.h"
#include "core/GameManager.h"
#include "core/NavigationManager.h"
#include "missions/LevelSelectorHelper.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneLoader.h"
#include "platform/log/Log.h"

using namespace tw;

void LoadLevelOnDown::Reflect(FieldList<LoadLevelOnDown>& f) {
    f.Field("nextlevel", &LoadLevelOnDown::nextlevel)
        .Field("level", &LoadLevelOnDown::level)
        .Field("shouldload", &LoadLevelOnDown::shouldload)
        .Field("levelbutton", &LoadLevelOnDown::levelbutton)
        .Field("additive", &LoadLevelOnDown::additive)
        .Field("gamelevel", &LoadLevelOnDown::gamelevel)
        .Field("delay", &LoadLevelOnDown::delay)
        .Field("disablegamelvel", &LoadLevelOnDown::disablegamelvel)
        .Field("inter", &LoadLevelOnDown::inter)
        .Field("images", &LoadLevelOnDown::images);
}

TW_COMPONENT(LoadLevelOnDown, tw::UIBehaviour)

void LoadLevelOnDown::Awake() {
    // Also catches NaN, which a plain comparison with 0 would let through to the wait.
    if (!std::isfinite(delay) || delay < 0) {
        Log::Warning("LoadLevelOnDown on " + gameObject()->path() + ": field \"delay\" is " + std::to_string(delay) +
                     " s; using 0");
        delay = 0;
    }
}

void LoadLevelOnDown::Start() {
    if (!disablegamelvel) return;
    // Overwrites any value of `inter` set in the scene; without `disablegamelvel` that value
    // stands.
    inter = LevelSelectorHelper::Unlocked(gamelevel);
    if (inter) return;
    for (const Ref<Image>& ref : images) {
        if (Image* image = ref.get()) image->color = image->color * Color(0.5f, 0.5f, 0.5f, 1);
    }
}

int LoadLevelOnDown::Target() const {
    const int current = Engine::Get().activeScene().buildIndex();
    int target = level;
    // The order matters: `nextlevel` replaces `level`, while the two steps after it add to the
    // result. With level 3, sibling index 2, active scene 4 and both offsets on, the target is 3 +
    // 2 + 4 = 9.
    if (nextlevel) target = current + 1;
    if (levelbutton) target += transform()->GetSiblingIndex();
    if (additive) target += current;
    if (target == kCurrentScene) target = current;
    if (target < 0 || target >= SceneIndex::count()) {
        Log::Error("LoadLevelOnDown on " + gameObject()->path() + ": field \"level\" leads to scene " +
                   std::to_string(target) + ", which is not in the scene index");
        return -1;
    }
    return target;
}

void LoadLevelOnDown::OnPointerClick(const PointerEvent&) {
    if (!inter) return;
    Log::Info("loading");
    if (loading) return;
    const int target = Target();
    if (target < 0) return;
    GameManager::level = gamelevel;
    // On the root's first component, so closing this button's screen does not stop the wait.
    GameObject* root = transform()->root()->gameObject();
    Component* runner = this;
    for (const auto& c : root->components()) {
        if (c->alive()) {
            runner = c.get();
            break;
        }
    }
    // A start that returns 0 leaves `loading` false, so the button can be clicked again.
    if (runner->StartRoutine(loadlevel(target, delay, gameObject()->path())) != 0) loading = true;
}

Routine LoadLevelOnDown::loadlevel(int scene, float delay, std::string from) {
    co_await NextFrame{};
    if (delay != 0) {
        NavigationManager::SetActive("Loading", true);
        co_await WaitRealtime{delay};
    }
    try {
        Engine::Get().LoadScene(scene);
    } catch (const LoadError& e) {
        // Returning here skips the Clear below, so the scene that stays keeps its actions.
        Log::Error("LoadLevelOnDown on " + from + ": " + e.what());
        NavigationManager::SetActive("Loading", false);
        co_return;
    }
    // The next scene registers its own actions.
    GameGUI::Clear();
}
