/*
 * Keeps one level button in step with the unlock settings and passes its click on. Start and
 * RefreshAll both go through Refresh, which stores the lock state in `inter`; the click handler
 * then tests that stored value rather than the settings.
 */
#include "missions/LevelSelectorHelper.h"

#include "core/GameManager.h"
#include "missions/LevelManager.h"
#include "missions/LevelSelector.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Button.h"

using namespace tw;

TW_COMPONENT(LevelSelectorHelper, tw::UIBehaviour)

bool LevelSelectorHelper::Unlocked(int level) {
    // A missing key reads as -1 and so counts as locked.
    return level == 1 || Settings::GetInt(LevelManager::UnlockKey(level), -1) == 1;
}

void LevelSelectorHelper::Start() {
    if (level < 1) {
        Log::Error("LevelSelectorHelper on " + gameObject()->path() + ": field \"level\" is " +
                   std::to_string(level) + "; levels count from 1");
    }
    Refresh();
}

void LevelSelectorHelper::Refresh() {
    if (standalone) return;
    inter = Unlocked(level);
    if (Button* button = GetComponent<Button>()) button->interactable = inter;
}

void LevelSelectorHelper::RefreshAll() {
    for (LevelSelectorHelper* h : Engine::Get().FindObjectsOfType<LevelSelectorHelper>(true)) {
        // Buttons that have not started yet read the lock in their own Start.
        if (h->started()) h->Refresh();
    }
}

void LevelSelectorHelper::OnPointerClick(const PointerEvent&) {
    if (standalone) {
        GameManager::level = level;
        return;
    }
    if (!inter) return;
    if (LevelSelector* s = selector.get()) s->LoadLevel(level);
}
