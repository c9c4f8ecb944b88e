/*
 * Fills a panel of prepared lines and shows it for a limited time while the game is paused. Awake
 * indexes the items by key and hides their objects, and setitems then reveals those whose key is
 * asked for. Start pauses and launches disable, which undoes the pause and destroys the panel.
 */
#include "missions/QuestUI.h"

#include "core/GameManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using namespace tw;

TW_COMPONENT(QuestUI, Behaviour)

void QuestUI::Awake() {
    for (const uiitem& item : items) {
        // The lookup holds copies, so later edits to `items` do not reach setitems.
        if (!dic.emplace(item.key, item).second) {
            Log::Error("QuestUI \"" + gameObject()->path() + "\": field \"items\" holds the key \"" + item.key +
                       "\" twice; the first item keeps it");
        }
        if (item.obj) item.obj->SetActive(false);
    }
}

void QuestUI::setitems(const std::vector<LevelManager::TQuest>& q) {
    gameObject()->SetActive(true);
    for (const LevelManager::TQuest& line : q) {
        auto it = dic.find(line.key);
        // Lines without a prepared item are skipped silently.
        if (it == dic.end()) continue;
        if (it->second.text) it->second.text->text = line.Text();
        if (it->second.obj) it->second.obj->SetActive(true);
    }
}

void QuestUI::Start() {
    Log::Info("questui");
    GameManager::TogglePause();
    StartRoutine(disable());
}

Routine QuestUI::disable() {
    co_await WaitRealtime{ShowTime};
    // This toggle pairs with the one in Start, so each must run exactly once.
    GameManager::TogglePause();
    Destroy(gameObject());
}

void QuestUI::set() {
    // Existing items are kept, and only their empty references are filled in below.
    if (items.empty()) {
        for (Transform* child : transform()->children()) {
            uiitem item;
            item.key = child->gameObject()->name;
            item.obj = child->gameObject();
            items.push_back(item);
        }
    }
    for (uiitem& item : items) {
        if (!item.obj) continue;
        if (!item.text) item.text = item.obj->GetComponentInChildren<Text>(true);
        if (!item.image) item.image = item.obj->GetComponentInChildren<Image>(true);
    }
}
