#pragma once
#include <string>

#include "missions/LevelTask.h"

// Done once the named screen has been shown and closed again: a result the player has seen, such
// as a taxi fare's, which itself is no task of the level.
class ScreenTask : public LevelTask {
public:
    static void Reflect(tw::FieldList<ScreenTask>& f) { f.Field("screen", &ScreenTask::screen); }

    std::string screen; // the screen's key

    bool seen = false;     // run-time: the screen has been open
    bool reported = false; // run-time: finished once

    void Update() override;
    std::optional<std::vector<LevelManager::TQuest>> GetTasks() const override { return std::nullopt; }
};
