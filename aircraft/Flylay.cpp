/*
 * Flies an aeroplane body by one physics step per call of Move. The order inside Move matters:
 * ForwardSpeed and m_AeroFactor are worked out first, because drag, alignment, lift and control
 * torque are scaled by one or both of them. Start records the body's own drag values, which Move
 * then overwrites every step. The attitude and altitude helpers only fill readouts and apply no
 * force.
 */
#include "aircraft/Flylay.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

using namespace tw;

namespace {
constexpr float kWingScale = 250; // each wing point takes this many times the force
constexpr float kTorqueScale = 75; // control torque per unit of input, speed and alignment
constexpr float kAltitudeStart = 10; // (m) the altitude ray starts this far below the aircraft
} // namespace

void Flylay::Reflect(FieldList<Flylay>& f) {
    f.Field("m_MaxEnginePower", &Flylay::m_MaxEnginePower)
        .Field("m_Lift", &Flylay::m_Lift)
        .Field("m_ZeroLiftSpeed", &Flylay::m_ZeroLiftSpeed)
        .Field("m_RollEffect", &Flylay::m_RollEffect)
        .Field("m_PitchEffect", &Flylay::m_PitchEffect)
        .Field("m_YawEffect", &Flylay::m_YawEffect)
        .Field("m_AerodynamicEffect", &Flylay::m_AerodynamicEffect)
        .Field("m_AirBrakesEffect", &Flylay::m_AirBrakesEffect)
        .Field("m_DragIncreaseFactor", &Flylay::m_DragIncreaseFactor);
}

TW_COMPONENT(Flylay, Behaviour)

void Flylay::Start() {
    // Once only: after a first Move the body's drag is no longer the scene's.
    if (looked_) return;
    // Set before the lookup, so a failed search is not repeated and a body added later is not
    // picked up.
    looked_ = true;
    rigidbody_ = GetComponent<Rigidbody>();
    // Reported by the first Move: a model that nobody flies needs no body.
    if (!rigidbody_) return;
    // Move derives each step's drag from these two values; starting from the body's current drag
    // instead would make it grow step by step.
    m_OriginalDrag = rigidbody_->drag;
    m_OriginalAngularDrag = rigidbody_->angularDrag;
}

void Flylay::Move(float rollInput, float pitchInput, float yawInput, float throttleInput, bool airBrakes) {
    // A pilot may step before this component's first frame (both created in one frame).
    if (!looked_) Start();
    if (!rigidbody_) {
        if (!reported_) {
            reported_ = true;
            Log::Error("Flylay on \"" + gameObject()->path() + "\": no Rigidbody on the aircraft's object; it does not fly");
        }
        return;
    }
    Rigidbody& rb = *rigidbody_;
    Transform& t = *transform();
    float dt = Time::fixedDeltaTime();

    RollInput = Mathf::Clamp(rollInput, -1.0f, 1.0f);
    PitchInput = Mathf::Clamp(pitchInput, -1.0f, 1.0f);
    YawInput = Mathf::Clamp(yawInput, -1.0f, 1.0f);
    ThrottleInput = Mathf::Clamp(throttleInput, -1.0f, 1.0f);
    AirBrakes = airBrakes;

    MeasureAttitude();

    Vector3 v = rb.velocity();
    // Flying backwards counts as 0, which also removes lift, control torque and angular drag
    // below.
    ForwardSpeed = Mathf::Max(0.0f, t.InverseTransformDirection(v).z);

    // Comes after the clamp and replaces the pilot's throttle, so the readouts show -0.5 too; with
    // the default power that is a reverse thrust of 20.
    if (m_Immobilized) ThrottleInput = -0.5f;
    Throttle = ThrottleInput;
    EnginePower = Throttle * m_MaxEnginePower;

    float drag = v.magnitude() * m_DragIncreaseFactor + m_OriginalDrag;
    // At 100 m/s with an original drag of 0.1 the defaults give 0.2, or 0.6 with the air brakes
    // on.
    rb.drag = AirBrakes ? drag * m_AirBrakesEffect : drag;
    rb.angularDrag = ForwardSpeed * m_OriginalAngularDrag;

    Vector3 forward = t.forward();
    // At 1 m/s or less the direction of flight is too weak to steer by. The block is skipped and
    // m_AeroFactor keeps its last value, which lift and torque still use.
    if (v.magnitude() > 1) {
        float along = Vector3::Dot(forward, v.normalized());
        // With the nose 60 degrees off the flight path the dot product is 0.5 and the factor 0.25.
        m_AeroFactor = along * along;
        // Pulls the velocity towards the nose. At 50 m/s, full alignment, effect 0.02 and dt 0.02
        // the weight is 0.02, so 2 % of the sideways motion goes each step.
        Vector3 aligned = Vector3::Lerp(v, forward * ForwardSpeed, m_AeroFactor * ForwardSpeed * m_AerodynamicEffect * dt);
        rb.setVelocity(aligned);
        // Passing the aircraft's own up vector keeps its bank; world up would roll it level.
        Quaternion heading = Quaternion::LookRotation(aligned, t.up());
        rb.MoveRotation(Quaternion::Slerp(rb.rotation(), heading, m_AerodynamicEffect * dt));
    }

    Vector3 force = forward * EnginePower;
    // Zero at rest and when flying along the wing: no lift then, and no NaN.
    Vector3 liftDirection = Vector3::Cross(rb.velocity(), t.right()).normalized();
    // Runs from 1 at rest to 0 at m_ZeroLiftSpeed. With the defaults 75 m/s gives 0.75, and a
    // fully aligned liftPower of 75 * 75 * 0.002 * 0.75, about 8.4.
    float zeroLift = Mathf::InverseLerp(m_ZeroLiftSpeed, 0, ForwardSpeed);
    float liftPower = ForwardSpeed * ForwardSpeed * m_Lift * zeroLift * m_AeroFactor;
    force += liftDirection * liftPower;
    Vector3 m = rb.centerOfMass;
    // Both points get the same force, so equal offsets cancel in torque. If rkanat shrinks to 0.9
    // against -1 on the left, the longer left arm wins and the aircraft rolls and yaws to the
    // right.
    rb.AddForceAtPosition(force * kWingScale, t.TransformPoint({m.x + rkanat, m.y, m.z}));
    rb.AddForceAtPosition(force * kWingScale, t.TransformPoint({m.x + lkanat, m.y, m.z}));

    // Roll is subtracted because a positive turn about the nose axis raises the right wing; this
    // way positive roll input lowers it. Positive pitch input pushes the nose down.
    Vector3 torque = t.right() * (PitchInput * m_PitchEffect) + t.up() * (YawInput * m_YawEffect) -
                     forward * (RollInput * m_RollEffect);
    // Controls fade out at low speed and when the aircraft slides sideways, as both factors then
    // approach 0.
    rb.AddTorque(torque * ForwardSpeed * m_AeroFactor * kTorqueScale);

    MeasureAltitude();
}

void Flylay::MeasureAttitude() {
    Transform& t = *transform();
    Vector3 flat = t.forward();
    flat.y = 0;
    // Nose straight up or down: no horizon to measure against; the last angles stand.
    Vector3 flatForward = flat.normalized();
    if (flatForward == Vector3::zero()) return;
    // The level heading is viewed in the aircraft's own frame: with the nose 10 degrees down it
    // appears above the nose, so PitchAngle is about 0.17.
    Vector3 l = t.InverseTransformDirection(flatForward);
    PitchAngle = Mathf::Atan2(l.y, l.z);
    // Up crossed with the level heading is the level right-hand direction; its height in the
    // aircraft's frame gives the bank.
    Vector3 r = t.InverseTransformDirection(Vector3::Cross(Vector3::up(), flatForward));
    RollAngle = Mathf::Atan2(r.y, r.x);
}

void Flylay::MeasureAltitude() {
    Transform& t = *transform();
    RaycastHit hit;
    // The ray's head start is added back to the hit distance: ground 50 m below is hit after 40 m
    // and reads 50.
    if (Physics::Raycast(t.position() - Vector3::up() * kAltitudeStart, Vector3::down(), hit)) {
        Altitude = hit.distance + kAltitudeStart;
    } else {
        Altitude = t.position().y;
    }
}

void Flylay::DumpState(nlohmann::json& object) const {
    // Speeds, angles and altitude are as the last Move left them; nothing is measured afresh here.
    object["flight"] = {{"Altitude", NiceNumber(Altitude)},       {"Throttle", NiceNumber(Throttle)},
                        {"AirBrakes", AirBrakes},                 {"ForwardSpeed", NiceNumber(ForwardSpeed)},
                        {"EnginePower", NiceNumber(EnginePower)}, {"RollAngle", NiceNumber(RollAngle)},
                        {"PitchAngle", NiceNumber(PitchAngle)},   {"m_AeroFactor", NiceNumber(m_AeroFactor)},
                        {"rkanat", NiceNumber(rkanat)},           {"lkanat", NiceNumber(lkanat)},
                        {"RollInput", NiceNumber(RollInput)},     {"PitchInput", NiceNumber(PitchInput)},
                        {"YawInput", NiceNumber(YawInput)},       {"ThrottleInput", NiceNumber(ThrottleInput)}};
}
