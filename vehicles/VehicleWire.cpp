/*
 * Encodes and decodes the car's inputs and its pose. The fields carry no names on the wire, so
 * each reader must take them in exactly the order its writer puts them. Both readers decode into a
 * local value and copy it out only after the end of the message has been checked, so a refused
 * message leaves the caller's value as it was.
 */
#include "vehicles/VehicleWire.h"

#include <algorithm>
#include <cmath>

using namespace tw;
using namespace tw::net;

namespace vehiclewire {

namespace {
float Clamp1(float v) { return std::clamp(v, -1.0f, 1.0f); }

bool ReadVector(WireReader& r, Vector3& v, float limit) {
    if (!r.Float(v.x) || !r.Float(v.y) || !r.Float(v.z)) return false;
    // The limit holds per axis, so the vector's length may exceed it.
    if (std::abs(v.x) > limit || std::abs(v.y) > limit || std::abs(v.z) > limit) return r.Fail(Refusal::OutOfRange);
    return true;
}

void WriteVector(WireWriter& w, const Vector3& v) {
    w.Float(v.x);
    w.Float(v.y);
    w.Float(v.z);
}
} // namespace

bool WriteInputs(WireWriter& w, bool initialState, const Inputs& in) {
    if (initialState) {
        w.Float(in.steer);
        w.Float(in.throttle);
        return true;
    }
    // Other dirty bits are dropped because the reader accepts only these two. A change of throttle
    // alone is sent as the number 2 and one float.
    uint32_t bits = in.bits & (SteerBit | ThrottleBit);
    w.Packed(bits);
    if (bits & SteerBit) w.Float(in.steer);
    if (bits & ThrottleBit) w.Float(in.throttle);
    return bits != 0;
}

bool ReadInputs(WireReader& r, bool initialState, Inputs& out) {
    Inputs in;
    // The initial state has no bits on the wire; in.bits then keeps its default of both, so both
    // floats are read.
    if (!initialState && !r.DirtyBits(in.bits, SteerBit | ThrottleBit)) return false;
    // A float the message leaves out stays 0 in the result, so callers must look at bits before
    // using it.
    if ((in.bits & SteerBit) && !r.Float(in.steer)) return false;
    if ((in.bits & ThrottleBit) && !r.Float(in.throttle)) return false;
    if (!r.End()) return false;
    // A peer's inputs are only ever −1..1; anything wider is clamped, not trusted.
    in.steer = Clamp1(in.steer);
    in.throttle = Clamp1(in.throttle);
    out = in;
    return true;
}

void WritePose(WireWriter& w, const Pose& p) {
    w.U8(PoseVersion);
    WriteVector(w, p.position);
    w.Float(p.rotation.x);
    w.Float(p.rotation.y);
    w.Float(p.rotation.z);
    w.Float(p.rotation.w);
    WriteVector(w, p.velocity);
    WriteVector(w, p.angularVelocity);
}

bool ReadPose(WireReader& r, Pose& out) {
    uint8_t version = 0;
    if (!r.U8(version)) return false;
    if (version != PoseVersion) return r.Fail(Refusal::BadVersion);
    Pose p;
    Quaternion q;
    if (!ReadVector(r, p.position, MaxCoordinate)) return false;
    if (!r.Float(q.x) || !r.Float(q.y) || !r.Float(q.z) || !r.Float(q.w)) return false;
    // A unit quaternion arrives within rounding of length one; anything else is no rotation.
    float norm = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Written as a negated range so that a NaN length, for which both comparisons are false, is
    // refused too.
    if (!(norm > 0.9f && norm < 1.1f)) return r.Fail(Refusal::OutOfRange);
    p.rotation = Quaternion(q.x / norm, q.y / norm, q.z / norm, q.w / norm);
    if (!ReadVector(r, p.velocity, MaxSpeed) || !ReadVector(r, p.angularVelocity, MaxSpin)) return false;
    if (!r.End()) return false;
    out = p;
    return true;
}

} // namespace vehiclewire
