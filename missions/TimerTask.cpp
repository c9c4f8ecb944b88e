/*
 * Counts `time` down and fails the level when it drops below zero. Start reports the task finished
 * straight away, yet Update keeps running and can still fail it.
 */
#include "missions/TimerTask.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"

using namespace tw;

TW_COMPONENT(TimerTask, LevelTask)

void TimerTask::Start() {
    LevelTask::Start();
    if (!std::isfinite(time)) {
        Log::Error("TimerTask \"" + gameObject()->path() +
                   "\": field \"time\" is not a finite number of seconds; the countdown is off");
        // Disabled because a NaN time would never compare below zero.
        setEnabled(false);
    } else if (manager) {
        manager->EnableTimer(time);
    }
    // The countdown only bounds the other tasks; it never holds the level open.
    TaskFinished();
}

void TimerTask::Update() {
    time -= Time::deltaTime();
    if (manager) manager->SetTimer(time);
    if (time < 0) {
        TaskFailed();
        // Removing the component keeps the failure from being reported again next frame.
        Destroy(this);
    }
}

std::optional<std::vector<LevelManager::TQuest>> TimerTask::GetTasks() const {
    // Uses the time left at the call, cut to whole seconds: 90.7 gives 90.
    return std::vector<LevelManager::TQuest>{{"time", "in {0} seconds", static_cast<int>(std::trunc(time))}};
}
