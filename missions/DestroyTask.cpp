#include "missions/DestroyTask.h"

#include "damage/Health.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"

using namespace tw;

TW_COMPONENT(DestroyTask, LevelTask)

void DestroyTask::Awake() {
    health_ = GetComponent<Health>();
    if (!health_) {
        Log::Error("DestroyTask on \"" + gameObject()->path() + "\": the object has no Health, so nothing can " +
                   (protect ? "lose it" : "destroy it"));
    }
}

void DestroyTask::OnDestroy() {
    // Only a death counts: the scene going down at the level's end removes the object too.
    if (reported_ || !health_ || !health_->dead) return;
    reported_ = true;
    if (protect) {
        TaskFailed();
    } else {
        TaskFinished();
    }
}

std::optional<std::vector<LevelManager::TQuest>> DestroyTask::GetTasks() const { return std::nullopt; }
