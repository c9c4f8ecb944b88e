#pragma once
#include "missions/LevelTask.h"
#include "platform/math/Vector.h"

class Waypoints;

// A route: the task's trigger hops along the points of `waypoint` each time the player drives
// through it, and reports once it has passed the last one.
class WaypointTask : public LevelTask {
public:
    static void Reflect(tw::FieldList<WaypointTask>& f) {
        f.Field("waypoint", &WaypointTask::waypoint)
            .Field("arrow", &WaypointTask::arrow)
            .Field("curr", &WaypointTask::curr)
            .Field("player", &WaypointTask::player)
            .Field("arrdel", &WaypointTask::arrdel)
            .Field("lasttrigger", &WaypointTask::lasttrigger);
    }

    tw::Ref<Waypoints> waypoint;
    tw::Ref<tw::Transform> arrow;    // floats over the player, pointing at the current point
    int curr = 0;                    // the current point
    tw::Ref<tw::Transform> player;
    tw::Vector3 arrdel{0, 2, 0};     // (m) the arrow's offset from the player
    tw::Vector3 topos;               // (m) the current point
    float lasttrigger = 0;           // (s) game time of the last advance

    static constexpr float RepeatGuard = 0.5f; // (s) entries closer than this count once

    void Start() override;
    void Update() override;
    void OnTriggerEnter(tw::Collider& other) override;
    std::optional<std::vector<LevelManager::TQuest>> GetTasks() const override { return std::nullopt; }

private:
    void MoveTo(int index);
    // Places the manager's way arrow over the current point, looking on to the next one.
    bool PlaceWayArrow();
    bool routeOk_ = false; // a route with points; without one the task does nothing
};
