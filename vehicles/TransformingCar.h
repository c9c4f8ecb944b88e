#pragma once
#include <optional>

#include "platform/engine/Value.h"

namespace tw {
class AudioSource;
class Component;
class WheelCollider;
}

// What the transforming cars share: the flying car, the rotor car and the amphibious car.

// Element 0 of a named action's arguments when it is a bool and `part` is in play; nothing else.
std::optional<bool> PlayBool(const tw::Args& v, const tw::Component& part);

// One frame of a swivel towards `target` (deg, smooth time 1 s) at `rate` (deg/s), the swivel
// motor's volume following the rate. True the frame it settles: the motor stops and "done" is
// logged. A paused frame moves nothing (its zero rate must not end the swivel).
bool StepSwivel(float& angle, float target, float& rate, float dt, tw::AudioSource* motor);

// Drives the wheel with `throttle` × `torque` (N·m), or, with the throttle at 0, holds it with a
// brake of 50 × `torque` so a parked car stays put on slopes.
void DriveOrHold(tw::WheelCollider& wc, float throttle, float torque);

// The car's own loops as it comes into play and leaves it: the `charge` loop (turbine, paddles)
// plays again while `flying`; leaving stops it and the swivel motor `gears`.
void ResumeLoops(bool flying, tw::AudioSource* charge);
void StopLoops(tw::AudioSource* gears, tw::AudioSource* charge);
