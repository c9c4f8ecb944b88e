/*
 * Start reports the task finished at once but stays subscribed to falls until destroyed, so a
 * later fall still calls TaskFailed.
 */
#include "missions/FallTask.h"

#include "core/GameManager.h"

using namespace tw;

TW_COMPONENT(FallTask, LevelTask)

void FallTask::Start() {
    LevelTask::Start();
    GameManager::PlayerFell.Subscribe(
        [this](GameObject*) {
            if (enabled() && gameObject()->activeInHierarchy()) TaskFailed();
        },
        this);
    TaskFinished();
}

void FallTask::OnDestroy() { GameManager::PlayerFell.Unsubscribe(this); }
