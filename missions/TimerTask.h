#pragma once
#include "missions/LevelTask.h"

// A countdown beside the level's other tasks: running out fails the level.
class TimerTask : public LevelTask {
public:
    static void Reflect(tw::FieldList<TimerTask>& f) { f.Field("time", &TimerTask::time); }

    float time = 5; // (s) left on the countdown

    void Start() override;
    void Update() override;
    std::optional<std::vector<LevelManager::TQuest>> GetTasks() const override;
};
