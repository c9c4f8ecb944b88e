#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {
class Rigidbody;
}

// The aeroplane flight model: a pilot calls Move once per physics step and it turns the five
// control inputs into drag, a velocity and heading alignment, thrust and lift at two wing points
// and control torque. It has no update of its own and no automatic levelling.
class Flylay : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<Flylay>& f);

    // Tunables.
    float m_MaxEnginePower = 40;        // thrust at full throttle, before the wing scaling of Move
    float m_Lift = 0.002f;              // lift per (m/s)² of forward speed, before the wing scaling
    float m_ZeroLiftSpeed = 300;        // (m/s) forward speed at which lift has fallen to zero
    float m_RollEffect = 1;             // roll torque per unit roll input
    float m_PitchEffect = 1;            // pitch torque per unit pitch input
    float m_YawEffect = 0.2f;           // yaw torque per unit yaw input
    float m_AerodynamicEffect = 0.02f;  // (1/s per m/s) strength of the velocity and heading alignment
    float m_AirBrakesEffect = 3;        // drag multiplier while the air brakes are on
    float m_DragIncreaseFactor = 0.001f; // (1/s per m/s) extra linear drag with speed

    // Run-time state.
    float m_OriginalDrag = 0;           // (1/s) the body's drag as found before the first frame
    float m_OriginalAngularDrag = 0;    // (1/s) its angular drag then
    float m_AeroFactor = 0;             // squared alignment of nose and flight path, 0..1
    bool m_Immobilized = false;         // throttle held at -0.5
    float lkanat = -1;                  // (local x units) left wing point, where thrust and lift act
    float rkanat = 1;                   // (local x units) right wing point

    // Readouts of the last Move.
    float Altitude = 0;        // (m) above what lies below, else the world height
    float Throttle = 0;        // -1..1, negative is reverse thrust
    bool AirBrakes = false;
    float ForwardSpeed = 0;    // (m/s) along the nose, never negative
    float EnginePower = 0;     // thrust before the wing scaling
    float RollAngle = 0;       // (rad) positive with the right wing down
    float PitchAngle = 0;      // (rad) positive with the nose below the horizon
    float RollInput = 0;       // the clamped inputs, -1..1
    float PitchInput = 0;
    float YawInput = 0;
    float ThrottleInput = 0;
    float MaxEnginePower() const { return m_MaxEnginePower; }

    // One physics step of flight; from the pilot's FixedUpdate, once per step.
    void Move(float rollInput, float pitchInput, float yawInput, float throttleInput, bool airBrakes);
    void Immobilize() { m_Immobilized = true; }
    void Reset() { m_Immobilized = false; }

    // The body flown, or nothing when the object has none (reported once).
    tw::Rigidbody* body() const { return rigidbody_.get(); }

    void Start() override;
    void DumpState(nlohmann::json& object) const override;

private:
    void MeasureAttitude();
    void MeasureAltitude();

    tw::Ref<tw::Rigidbody> rigidbody_;
    bool looked_ = false;    // the body was looked for
    bool reported_ = false;  // the missing body was logged by Move
};
