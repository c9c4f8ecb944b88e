#pragma once
#include <cstdint>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"
#include "platform/net/Wire.h"

// The networked car's messages, kept apart from its component so the decoders can be
// fuzzed without an engine.
namespace vehiclewire {

constexpr uint32_t SteerBit = 1;    // dirty bit of the steering
constexpr uint32_t ThrottleBit = 2; // dirty bit of the throttle
constexpr uint8_t PoseVersion = 1;  // first byte of a pose message

struct Inputs {
    uint32_t bits = SteerBit | ThrottleBit; // which of the two the message holds
    float steer = 0;    // −1..1
    float throttle = 0; // −1..1
};
// The initial state is both floats; an update the packed dirty bits, then the floats they
// name. Returns whether an update carried anything.
bool WriteInputs(tw::net::WireWriter& w, bool initialState, const Inputs& in);
// Refuses non-numbers, unknown bits and stray bytes; clamps values past −1..1.
bool ReadInputs(tw::net::WireReader& r, bool initialState, Inputs& out);

struct Pose {
    tw::Vector3 position;        // (m) world
    tw::Quaternion rotation;     // unit
    tw::Vector3 velocity;        // (m/s) world
    tw::Vector3 angularVelocity; // (rad/s) world
};
// Largest values a pose may hold; beyond them it is refused.
constexpr float MaxCoordinate = 100000; // (m)
constexpr float MaxSpeed = 500;         // (m/s) per axis
constexpr float MaxSpin = 200;          // (rad/s) per axis

// The version byte, then position, rotation (x, y, z, w), velocity and angular velocity.
void WritePose(tw::net::WireWriter& w, const Pose& p);
// Refuses another version, non-numbers and values past the limits; normalises the rotation.
bool ReadPose(tw::net::WireReader& r, Pose& p);

} // namespace vehiclewire
