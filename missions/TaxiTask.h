#pragma once
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Transform.h"
#include "platform/math/Vector.h"
#include "missions/TaxiUI.h"

// An endless fare loop: a passenger waits at a random stop, rides to another random stop, and each
// completed fare pauses the game, shows its times and pays by how quick it was.
class TaxiTask : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<TaxiTask>& f) {
        f.Field("taxiposes", &TaxiTask::taxiposes)
            .Field("waypoint", &TaxiTask::waypoint)
            .Field("characters", &TaxiTask::characters)
            .Field("arrow", &TaxiTask::arrow)
            .Field("ui", &TaxiTask::ui)
            .Field("lpos", &TaxiTask::lpos)
            .Field("inside", &TaxiTask::inside)
            .Field("upup", &TaxiTask::upup)
            .Field("wtime", &TaxiTask::wtime)
            .Field("gtime", &TaxiTask::gtime)
            .Field("debug", &TaxiTask::debug)
            .Field("currtime", &TaxiTask::currtime);
    }

    tw::Ref<tw::Transform> taxiposes; // its children mark the stops
    tw::Ref<tw::Transform> waypoint;  // the stop marker; its trigger carries a TaxiTaskHelper
    std::vector<tw::Ref<tw::GameObject>> characters; // passenger templates
    tw::Ref<tw::Transform> arrow;     // floats over the player, pointing at the stop
    tw::Ref<TaxiUI> ui;
    std::vector<tw::Vector3> poses;   // (m) the stops, in child order
    tw::Vector3 lpos;                 // (m) the current stop
    bool inside = false;              // a passenger waits at the stop (else rides in the car)
    tw::Ref<tw::GameObject> adam;     // the current passenger
    tw::Ref<tw::Transform> player;
    tw::Vector3 upup{0, 4, 0};        // (m) the arrow over the player
    float wtime = 0;                  // (s) pick-up time of the fare in progress
    float gtime = 0;                  // (s) trip time of the fare
    bool debug = false;               // the first passenger waits where the marker stands in the scene
    float currtime = -1;              // (s) game time of the last stop change, -1 before the first

    static constexpr float MinHop = 10;   // (m) the next stop is at least this far from the last
    static constexpr float FareBase = 1000; // (s) a fare pays a tenth of what is left of this

    void SetWaypoint();
    tw::Vector3 GetRandomPos();
    static std::string totime(float i); // i (s) as mm:ss
    // The money a fare of these times pays, never below 0.
    static int Fare(float wtime, float gtime); // (s) both

    // Whether the mission has stops and passengers; without them it does nothing.
    bool ready() const { return ready_; }

    void Start() override;
    void Update() override;

private:
    bool ready_ = false;
};
