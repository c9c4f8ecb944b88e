#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

class Flylay;

// An autopilot: climbs straight out to the take-off height, then flies towards its target with a
// slow sideways wander, at half throttle.
class Flylayai : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<Flylayai>& f);

    // Tunables.
    float m_RollSensitivity = 0.2f;       // roll input per radian of bank error
    float m_PitchSensitivity = 0.5f;      // pitch input per radian of pitch error
    float m_LateralWanderDistance = 5;    // (m) amplitude of the aim point's sideways wander
    float m_LateralWanderSpeed = 0.11f;   // (1/s) rate of the wander noise
    float m_MaxClimbAngle = 45;           // (deg) steepest commanded climb or dive
    float m_MaxRollAngle = 45;            // (deg) steepest commanded bank
    float m_SpeedEffect = 0.01f;          // input gain added per m/s of forward speed
    float m_TakeoffHeight = 20;           // (m) altitude above which it starts turning

    // Run-time state.
    tw::Ref<tw::Transform> m_Target;      // where to fly; nothing leaves it idle
    tw::Ref<Flylay> m_AeroplaneController; // found on this object on creation
    float m_RandomPerlin = 0;             // noise row of this aircraft, 0..100
    bool m_TakenOff = false;              // the take-off height was once passed

    void SetTarget(tw::Transform* target) { m_Target = target; }
    // The next flight starts with a straight climb-out again.
    void Reset() { m_TakenOff = false; }

    // The inputs towards `aim` (world) from the plane's pose and readouts; updates m_TakenOff.
    struct Inputs {
        float roll = 0, pitch = 0, yaw = 0;
    };
    Inputs Steer(const tw::Vector3& aim);

    void Awake() override;
    void FixedUpdate() override;
    void DumpState(nlohmann::json& object) const override;

private:
    // The flight model and its body, or false after logging once what is missing.
    bool Ready();

    bool reported_ = false; // the missing flight model or body was logged
};
