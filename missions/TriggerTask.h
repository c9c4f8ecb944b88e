#pragma once
#include <memory>

#include "missions/LevelTask.h"

namespace tw {
class Material;
}

// A zone to reach, or with `stay` set, to stay in for `staytime`.
class TriggerTask : public LevelTask {
public:
    static void Reflect(tw::FieldList<TriggerTask>& f) {
        f.Field("stay", &TriggerTask::stay)
            .Field("staytime", &TriggerTask::staytime)
            .Field("matalpha", &TriggerTask::matalpha)
            .Field("disableforward", &TriggerTask::disableforward);
    }

    bool stay = false;
    float staytime = 0;     // (s) to stay inside
    bool matalpha = false;  // the zone's material shows the stay progress in its alpha
    std::shared_ptr<tw::Material> mat; // the zone's own material instance
    bool disableforward = false;
    float trigtime = 0;     // (s) game time of the latest entry

    void Start() override;
    void OnTriggerEnter(tw::Collider& other) override;
    void OnTriggerStay(tw::Collider& other) override;
    void OnTriggerExit(tw::Collider& other) override;
    std::optional<std::vector<LevelManager::TQuest>> GetTasks() const override { return std::nullopt; }

private:
    void SetAlpha(float a);
};
