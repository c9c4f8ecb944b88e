#pragma once
#include <optional>
#include <string>
#include <vector>

#include "missions/LevelManager.h"
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

// A mission of a level: reports to the level manager when its goal is reached or the level is lost.
class LevelTask : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<LevelTask>& f) {
        f.Field("icon", &LevelTask::icon)
            .Field("running", &LevelTask::running)
            .Field("optional", &LevelTask::optional)
            .Field("desc", &LevelTask::desc);
    }

    tw::Ref<LevelManager> manager; // set by the start step
    std::string icon;              // sprite of the task for menus
    bool running = false;
    bool optional = false;         // not among the tasks the level waits for
    std::string desc;

    // The base start step: takes the running level manager.
    void Start() override;
    // The task's mission lines, or none.
    virtual std::optional<std::vector<LevelManager::TQuest>> GetTasks() const = 0;

    void TaskFinished();
    void TaskFailed();
};
