#pragma once
#include "missions/LevelTask.h"

// Someone to pick up with the carrier vehicle ("Rescue") and deliver to a drop point ("Drop").
class RescueTask : public LevelTask {
public:
    tw::Ref<tw::Transform> targ; // the carrier after pick-up, the drop point after delivery

    // No start step: the task needs neither the manager nor the player.
    void Start() override {}
    void OnTriggerEnter(tw::Collider& other) override;
    std::optional<std::vector<LevelManager::TQuest>> GetTasks() const override { return std::nullopt; }

private:
    // Rides with `to`: at its position, up along its back, parented with the world pose kept.
    void SnapTo(tw::Transform& to);
};
