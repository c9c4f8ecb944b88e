/*
 * Turns the direction to a target into stick inputs on each fixed step. FixedUpdate checks the
 * flight model through Ready, shifts the aim point sideways by noise, lets Steer work out roll,
 * pitch and yaw, scales them by speed and passes them to the flight model's Move. The model's
 * attitude readouts feed back into Steer, so roll and pitch ease off as their errors close.
 */
#include "aircraft/Flylayai.h"

#include <random>

#include <nlohmann/json.hpp>

#include "aircraft/Flylay.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Rigidbody.h"

using namespace tw;

namespace {
constexpr float kDeg2Rad = 0.017453292f;
constexpr float kThrottle = 0.5f; // the autopilot always flies at half throttle

// One generator, seeded on first use, serves all callers, so successive aircraft draw different
// noise rows and do not wander in step.
std::mt19937& Random() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}
} // namespace

void Flylayai::Reflect(FieldList<Flylayai>& f) {
    f.Field("m_RollSensitivity", &Flylayai::m_RollSensitivity)
        .Field("m_PitchSensitivity", &Flylayai::m_PitchSensitivity)
        .Field("m_LateralWanderDistance", &Flylayai::m_LateralWanderDistance)
        .Field("m_LateralWanderSpeed", &Flylayai::m_LateralWanderSpeed)
        .Field("m_MaxClimbAngle", &Flylayai::m_MaxClimbAngle)
        .Field("m_MaxRollAngle", &Flylayai::m_MaxRollAngle)
        .Field("m_SpeedEffect", &Flylayai::m_SpeedEffect)
        .Field("m_TakeoffHeight", &Flylayai::m_TakeoffHeight)
        .Field("m_Target", &Flylayai::m_Target);
}

TW_COMPONENT(Flylayai, Behaviour)

void Flylayai::Awake() {
    m_AeroplaneController = GetComponent<Flylay>();
    m_RandomPerlin = std::uniform_real_distribution<float>(0.0f, 100.0f)(Random());
}

bool Flylayai::Ready() {
    if (m_AeroplaneController && m_AeroplaneController->GetComponent<Rigidbody>()) return true;
    if (!reported_) {
        reported_ = true;
        Log::Error("Flylayai on \"" + gameObject()->path() + "\": " +
                   (m_AeroplaneController ? "no Rigidbody on the aircraft's object" : "no Flylay on the aircraft's object") +
                   "; it does not fly");
    }
    return false;
}

Flylayai::Inputs Flylayai::Steer(const Vector3& aim) {
    const Flylay& plane = *m_AeroplaneController;
    Vector3 local = transform()->InverseTransformPoint(aim);
    // Angles are in the aircraft's own axes: yaw is positive to the right, climb negative for a
    // point above. With 100 m ahead and 20 m up, climb is -0.197 rad, so from PitchAngle 0 the
    // default pitch input is -0.099.
    float yaw = Mathf::Atan2(local.x, local.z);
    float climbLimit = m_MaxClimbAngle * kDeg2Rad;
    float climb = Mathf::Clamp(-Mathf::Atan2(local.y, local.z), -climbLimit, climbLimit);
    Inputs in;
    in.pitch = (climb - plane.PitchAngle) * m_PitchSensitivity;
    if (!m_TakenOff) {
        // Straight out until high enough; the turn starts with the next step.
        if (plane.Altitude > m_TakeoffHeight) m_TakenOff = true;
    } else {
        // Roll closes the gap to a bank equal to the bearing, within the limit: 60 degrees right
        // asks for 45, which from level gives 0.785 * 0.2 = 0.157. Yaw takes the unclamped
        // bearing.
        float rollLimit = m_MaxRollAngle * kDeg2Rad;
        float bank = Mathf::Clamp(yaw, -rollLimit, rollLimit);
        in.roll = -(plane.RollAngle - bank) * m_RollSensitivity;
        in.yaw = yaw;
    }
    return in;
}

void Flylayai::FixedUpdate() {
    if (!Ready()) return;
    Flylay& plane = *m_AeroplaneController;
    if (!m_Target) {
        plane.Move(0, 0, 0, 0, false);
        return;
    }
    // The noise is stretched from 0..1 to -1..1: 0.75 gives 0.5 * 5 = 2.5 m to the aircraft's
    // right.
    float wander = (2 * Mathf::PerlinNoise(Time::time() * m_LateralWanderSpeed, m_RandomPerlin) - 1) *
                   m_LateralWanderDistance;
    Inputs in = Steer(m_Target->position() + transform()->right() * wander);
    float gain = 1 + plane.ForwardSpeed * m_SpeedEffect;
    plane.Move(in.roll * gain, in.pitch * gain, in.yaw * gain, kThrottle, false);
}

void Flylayai::DumpState(nlohmann::json& object) const {
    object["autopilot"] = {{"m_TakenOff", m_TakenOff}, {"target", m_Target ? m_Target->gameObject()->path() : ""}};
}
