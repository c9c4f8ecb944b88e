/*
 * Stateless helpers for the transforming cars: they check action arguments, step the wheel swivel,
 * set wheel torques and switch sound loops, while the caller keeps the angle and rate between
 * frames.
 */
#include "vehicles/TransformingCar.h"

#include <cmath>

#include "core/GameManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/physics/WheelCollider.h"

using namespace tw;

std::optional<bool> PlayBool(const Args& v, const Component& part) {
    // The order matters: the element must exist and be a bool before AsBool reads it.
    if (v.empty() || !v[0].is<bool>() || !GameManager::InPlay(part)) return std::nullopt;
    return v[0].AsBool();
}

bool StepSwivel(float& angle, float target, float& rate, float dt, AudioSource* motor) {
    if (dt <= 0) return false;
    angle = Mathf::SmoothDamp(angle, target, rate, 1, Mathf::Infinity, dt);
    if (motor) motor->setVolume(std::abs(rate) * 0.1f);
    // The rate alone decides, so the angle may end slightly off the target.
    if (std::abs(rate) >= 0.1f) return false;
    if (motor) motor->Stop();
    Log::Info("done");
    return true;
}

void DriveOrHold(WheelCollider& wc, float throttle, float torque) {
    wc.brakeTorque = throttle != 0 ? 0 : torque * 50;
    wc.motorTorque = throttle * torque;
}

void ResumeLoops(bool flying, tw::AudioSource* charge) {
    if (flying && charge && !charge->isPlaying()) charge->Play();
}

void StopLoops(tw::AudioSource* gears, tw::AudioSource* charge) {
    if (gears) gears->Stop();
    if (charge) charge->Stop();
}
