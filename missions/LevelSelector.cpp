#include "missions/LevelSelector.h"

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
    int target = current + lvlindex;
    return target >= 0 && target < SceneIndex::count() ? target : -1;
}

bool LevelSelector::LoadLevel(int level) {
    int target = PackScene();
    if (target < 0) {
        Log::Error("LevelSelector on " + gameObject()->path() + ": the scene of level pack \"" + lvltag + "\" (" +
                   std::to_string(lvlindex) + " after scene " +
                   std::to_string(Engine::Get().activeScene().buildIndex()) + ") is not in the scene index");
        return false;
    }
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
