/*
 * Any collider entering the trigger finishes the task and removes the object; its mission line
 * counts to one.
 */
#include "missions/DropTask.h"

#include "platform/engine/Engine.h"

using namespace tw;

TW_COMPONENT(DropTask, LevelTask)

void DropTask::OnTriggerEnter(Collider&) {
    TaskFinished();
    Destroy(gameObject());
}

std::optional<std::vector<LevelManager::TQuest>> DropTask::GetTasks() const {
    return std::vector<LevelManager::TQuest>{{dropname, "Find {0}x", 1}};
}
