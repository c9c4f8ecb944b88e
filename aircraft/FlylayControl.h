#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "vehicles/PlayTurn.h"

namespace tw {
class ParticleSystem;
class VehicleController;
}
class Flylay;

// The player's pilot: maps the virtual axes to the flight model's inputs, optionally through an
// easy mode in which the stick commands a bank and pitch attitude, and shows speed trails and a
// boost effect. While its aircraft is in play it publishes the "speed" and "altitude" readouts.
class FlylayControl : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<FlylayControl>& f);

    // Tunables.
    float maxRollAngle = 80;                   // (deg) easy mode's bank at full stick
    float maxPitchAngle = 80;                  // (deg) easy mode's pitch at full stick
    std::vector<tw::Ref<tw::GameObject>> trails; // shown only above the trail speed
    tw::Ref<tw::ParticleSystem> nitro;         // boost effect, its emission follows the speed
    bool easymode = false;                     // if false on creation, the stored "input" 1 turns it on

    // Run-time state.
    tw::Ref<Flylay> plane; // found on this object on creation
    int layer = ~0;        // every layer but "Player"; set on creation
    tw::Ref<tw::VehicleController> cont; // the driving kit on this object, whose wheels fold in flight
    bool act = false;      // the trails are shown
    float flyrot = 0;      // (deg/s) smoothing rate of the kit's wheel fold

    static constexpr float FoldHeight = 10; // (m) the wheels fold flat with no ground this close below
    static constexpr float FoldAngle = 90;  // (deg) wheel fold when flat

    // The five flight inputs for stick roll r, pitch p and throttle t (not yet clamped).
    struct Inputs {
        float roll = 0, pitch = 0, yaw = 0, throttle = 0;
        bool airBrakes = false;
    };
    // rollAngle and pitchAngle (rad) are the plane's attitude, read only in easy mode.
    Inputs Steer(float r, float p, float t, float rollAngle, float pitchAngle) const;

    // A wing piece broke off; `obj` is the broken piece. Weakens that side's wing and the lift.
    void effectwing(tw::Transform* obj);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void FixedUpdate() override;
    void OnSceneLoaded(const tw::Scene& scene) override;
    void DumpState(nlohmann::json& object) const override;

private:
    void RegisterEvents();
    void ShowTrails(bool show);
    void FoldWheels();
    // The flight model and its body, or false after logging once what is missing.
    bool Ready();

    PlayTurn turn_{*this, [this] { RegisterEvents(); }, nullptr, nullptr};
    bool reported_ = false; // the missing flight model or body was logged
};
