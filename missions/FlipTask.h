#pragma once
#include "missions/LevelTask.h"

// A full loop of the player vehicle: the nose climbs to vertical, dives to straight down and climbs
// back above level.
class FlipTask : public LevelTask {
public:
    static void Reflect(tw::FieldList<FlipTask>& f) {
        f.Field("frwtarg", &FlipTask::frwtarg).Field("rise", &FlipTask::rise).Field("loopcount", &FlipTask::loopcount);
    }

    tw::Ref<tw::Transform> targ; // the player vehicle
    float frwtarg = 0.1f;        // tracked nose height (vertical part of the forward direction)
    bool rise = true;            // tracking the climb, else the dive
    int loopcount = 0;           // half-loops completed

    void Start() override;
    void Update() override;
    std::optional<std::vector<LevelManager::TQuest>> GetTasks() const override { return std::nullopt; }
};
