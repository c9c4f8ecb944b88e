#pragma once
#include "missions/LevelTask.h"

namespace tw {
class Rigidbody;
}

// Go faster than `highspeed`, then slow down below `slowspeed`.
class SpeedTask : public LevelTask {
public:
    static void Reflect(tw::FieldList<SpeedTask>& f) {
        f.Field("enable", &SpeedTask::enable)
            .Field("highspeed", &SpeedTask::highspeed)
            .Field("slowspeed", &SpeedTask::slowspeed)
            .Field("sec", &SpeedTask::sec);
    }

    tw::Ref<tw::Rigidbody> targ;     // the player vehicle's body
    tw::Ref<tw::GameObject> enable;  // shown when the task starts (a speed-trap marker)
    float highspeed = 100;           // (km/h) to exceed first
    float slowspeed = 10;            // (km/h) to fall below afterwards
    bool sec = false;                // the slowing phase has begun

    void Start() override;
    void Update() override;
    std::optional<std::vector<LevelManager::TQuest>> GetTasks() const override { return std::nullopt; }

    // (km/h) the body's speed along its own forward direction; negative when reversing.
    static float ForwardSpeed(const tw::Rigidbody& body);

private:
    void FindBody();
};
