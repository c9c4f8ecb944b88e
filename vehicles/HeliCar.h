#pragma once
#include "vehicles/SimpleLand.h"

// A car with a folding lift rotor. On its wheels it drives on the "Throttle" slider; with the rotor
// deployed (SetFly, from the rotor's unfolding clip) the rotor lifts it along its mast with the
// smoothed throttle, a predictive torque keeps it upright, steering yaws and "Pitch" pitches it.
class HeliCar : public SimpleLand {
public:
    static void Reflect(tw::FieldList<HeliCar>& f);

    // Tunables.
    tw::Ref<tw::AudioSource> gears;     // not used
    tw::Ref<tw::AudioSource> charge;    // rotor sound while flying
    float angle = 45;                   // not used
    tw::Ref<tw::Transform> propeller;   // rotor mast; its up is the lift direction
    tw::Ref<tw::Transform> probback;    // tail rotor, turned by the pitch correction
    tw::Ref<tw::Transform> probvisual;  // visible blades, spun by the rotor speed

    // Run-time state.
    bool flyit = false;                 // flight mode
    float valval = 0;                   // pitch correction, -1..1
    tw::Vector3 angular;                // (rad/s) body angular velocity in the car's frame
    tw::Vector3 vectorel;               // body velocity in the car's frame, normalised
    float throttle = 0;                 // the "Throttle" slider
    float propspeed = 0;                // (deg/s of blade spin) rotor speed, 0..2000
    float propupspeed = 0;              // rate of the rotor speed smoothing

    static constexpr float MaxRotor = 2000;     // (deg/s) rotor speed at full throttle
    static constexpr float LevelLead = 30.0f / 75; // (s·...) prediction: angle = |ω|·57.3·30/75 deg
    static constexpr float LevelGain = 75 * 75 * 2; // levelling torque per unit of tilt

    void SetFly(bool fly);
    // (deg) how far ahead the levelling looks for a body spinning at `omega` (rad/s).
    static float LeadAngle(float omega) { return omega * 57.29578f * LevelLead; }
    // The levelling torque (normal force mode) and lift sign for the car's up and angular velocity.
    struct Levelling {
        tw::Vector3 torque;
        float lift = 0.5f;
    };
    static Levelling Level(const tw::Vector3& up, const tw::Vector3& angularVelocity);

    void Update() override;
    void FixedUpdate() override;
    void UpdateWheel(Wheel& w) override;
    void DumpState(nlohmann::json& object) const override;

protected:
    void JoinPlay() override;
    void LeavePlay() override;
};
