#pragma once
#include <optional>
#include <vector>

#include "missions/LevelTask.h"
#include "platform/math/Vector.h"

class Waypoints;

// A scripted enemy flyer: straight ahead at a fixed random speed, turning smoothly towards a
// waypoint or a roaming aim point, banking into its turns, bombing every five seconds. It is a
// mission task of its own: its destruction finishes it.
class BotPlane : public LevelTask {
public:
    static void Reflect(tw::FieldList<BotPlane>& f);

    // Tunables.
    tw::Ref<Waypoints> waypoints;    // route; none: it roams
    tw::Ref<tw::GameObject> bomb;    // template dropped every BombInterval; none: no bombing
    float mspeed = 40;               // (m/s) lowest speed
    float maxspeed = 75;             // (m/s) highest speed

    static constexpr float BombInterval = 5;  // (s)
    static constexpr float BombDrop = 10;     // (m) below the plane
    static constexpr float TurnTime = 2;      // (s) smoothing of the heading
    static constexpr float TurnRate = 2;      // largest rate of the heading's smoothing
    static constexpr float MaxBank = 30;      // (deg)
    static constexpr float BankGain = -30;    // (deg per unit of sideways turn rate)
    static constexpr float RoamRadius = 1000; // (m)

    // Run-time state.
    float speed = 0;        // (m/s) chosen before the first frame
    tw::Vector3 target;     // (m) world aim point
    tw::Vector3 curr;       // (m) start position, centre of roaming
    int currway = 0;        // route point aimed at
    float time = 0;         // (s) of every route leg
    float currrot = 0;      // (deg) bank
    tw::Vector3 currvelocity; // rate state of the heading's smoothing

    std::optional<std::vector<LevelManager::TQuest>> GetTasks() const override;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    tw::Routine FollowWaypoint();
    tw::Routine RandomTarget();
    tw::Routine dropbomb();
    bool reported_ = false;
};

// A random direction of length 1 (m).
tw::Vector3 RandomDirection();
