#pragma once
#include "missions/LevelTask.h"

// A rule of a level: the player falling out of the world (below the game manager's fallLimit)
// fails it. It never holds the level open.
class FallTask : public LevelTask {
public:
    static void Reflect(tw::FieldList<FallTask>&) {}

    void Start() override;
    void OnDestroy() override;
    std::optional<std::vector<LevelManager::TQuest>> GetTasks() const override { return std::nullopt; }
};
