/*
 * Length, angle, blending and easing arithmetic for float vectors of two, three and four
 * components. The functions keep no state between calls; SmoothDamp carries its motion in a
 * velocity the caller owns and must pass back unchanged on the next step. The two-component
 * SmoothDamp runs through the three-component one, and the clamped blends limit t before handing
 * over to the unclamped ones. Inputs too short to have a direction mostly yield a plain fallback,
 * such as a zero vector or a zero angle, rather than a division by almost nothing.
 */
#include "platform/math/Vector.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/math/Mathf.h"

namespace tw {

namespace {

// Length at or below which normalized() gives zero; SlerpUnclamped also uses it to decide that an
// input has no direction.
constexpr float kNormalizeEpsilon = 1e-5f;

// Being noreturn lets the operator[] switches end in a default without a return value. Index 3 on
// a Vector3 reads "Vector3[3]: index out of range 0..2".
[[noreturn]] void BadIndex(const char* type, int i, int size) {
    throw std::out_of_range(std::string(type) + "[" + std::to_string(i) + "]: index out of range 0.." +
                            std::to_string(size - 1));
}

} // namespace

// ---- Vector2 ----

float Vector2::operator[](int i) const {
    switch (i) {
    case 0: return x;
    case 1: return y;
    default: BadIndex("Vector2", i, 2);
    }
}

float& Vector2::operator[](int i) {
    switch (i) {
    case 0: return x;
    case 1: return y;
    default: BadIndex("Vector2", i, 2);
    }
}

float Vector2::magnitude() const { return std::sqrt(sqrMagnitude()); }

Vector2 Vector2::normalized() const {
    const float m = magnitude();
    // A NaN length fails this comparison too, so it gives zero.
    return m > kNormalizeEpsilon ? *this / m : zero();
}

// Compares per component with the bound included; a NaN in either vector makes the result false.
bool Vector2::ApproxEqual(const Vector2& o, float eps) const {
    return std::fabs(x - o.x) <= eps && std::fabs(y - o.y) <= eps;
}

float Vector2::Distance(const Vector2& a, const Vector2& b) { return (a - b).magnitude(); }

Vector2 Vector2::Lerp(const Vector2& a, const Vector2& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Vector2 Vector2::MoveTowards(const Vector2& current, const Vector2& target, float maxDelta) {
    const Vector2 diff = target - current;
    const float dist = diff.magnitude();
    // The zero test matters when maxDelta is negative: equal points would otherwise reach 0 / 0
    // below. From (0, 0) to (3, 4) with maxDelta 1, dist is 5 and the result is (0.6, 0.8).
    if (dist <= maxDelta || dist == 0.0f) {
        return target;
    }
    return current + diff / dist * maxDelta;
}

Vector2 Vector2::ClampMagnitude(const Vector2& v, float maxLength) {
    // Comparing squares saves a root for vectors already short enough, but loses the sign of
    // maxLength, which should not be negative.
    if (v.sqrMagnitude() > maxLength * maxLength) {
        return v.normalized() * maxLength;
    }
    return v;
}

Vector2 Vector2::Min(const Vector2& a, const Vector2& b) { return {std::min(a.x, b.x), std::min(a.y, b.y)}; }
Vector2 Vector2::Max(const Vector2& a, const Vector2& b) { return {std::max(a.x, b.x), std::max(a.y, b.y)}; }

Vector2 Vector2::Reflect(const Vector2& direction, const Vector2& normal) {
    // Needs a unit normal. (1, -1) against (0, 1) has dot -1, giving (1, 1).
    return direction - 2.0f * Dot(normal, direction) * normal;
}

float Vector2::Angle(const Vector2& from, const Vector2& to) {
    return std::fabs(SignedAngle(from, to));
}

float Vector2::SignedAngle(const Vector2& from, const Vector2& to) {
    if (from.sqrMagnitude() < 1e-20f || to.sqrMagnitude() < 1e-20f) {
        return 0.0f;
    }
    // Positive when the turn goes from +X toward +Y: (1, 0) to (0, 1) has cross 1 and dot 0, so
    // +90.
    const float cross = from.x * to.y - from.y * to.x;
    return std::atan2(cross, Dot(from, to)) * Mathf::Rad2Deg;
}

Vector2 Vector2::SmoothDamp(const Vector2& current, const Vector2& target, Vector2& velocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
    Vector3 v3(velocity);
    const Vector3 out = Vector3::SmoothDamp(Vector3(current), Vector3(target), v3, smoothTime, maxSpeed, deltaTime);
    velocity = Vector2(v3);
    return Vector2(out);
}

// ---- Vector3 ----

float Vector3::operator[](int i) const {
    switch (i) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    default: BadIndex("Vector3", i, 3);
    }
}

float& Vector3::operator[](int i) {
    switch (i) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    default: BadIndex("Vector3", i, 3);
    }
}

float Vector3::magnitude() const { return std::sqrt(sqrMagnitude()); }

Vector3 Vector3::normalized() const {
    const float m = magnitude();
    return m > kNormalizeEpsilon ? *this / m : zero();
}

bool Vector3::ApproxEqual(const Vector3& o, float eps) const {
    return std::fabs(x - o.x) <= eps && std::fabs(y - o.y) <= eps && std::fabs(z - o.z) <= eps;
}

float Vector3::Distance(const Vector3& a, const Vector3& b) { return (a - b).magnitude(); }

Vector3 Vector3::Lerp(const Vector3& a, const Vector3& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
    const Vector3 diff = target - current;
    const float dist = diff.magnitude();
    if (dist <= maxDelta || dist == 0.0f) {
        return target;
    }
    return current + diff / dist * maxDelta;
}

Vector3 Vector3::SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
    // With no time elapsed, velocity is left as it was.
    if (deltaTime <= 0.0f) {
        return current;
    }
    // The floor keeps omega finite, at most 20000.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Cheap, accurate stand-in for exp(-x) over the range a frame step covers.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const Vector3 originalTarget = target;
    // Limits speed by limiting the distance the spring sees. With current 0, target 100, maxSpeed
    // 10 and smoothTime 0.5, the limit is 5, so goal becomes 5 instead of 100.
    const float maxChange = std::max(0.0f, maxSpeed) * smoothTime;
    const Vector3 change = ClampMagnitude(current - target, maxChange);
    const Vector3 goal = current - change;
    // One step of a critically damped spring. This must be taken before velocity is overwritten,
    // since the new position also depends on the old velocity.
    const Vector3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    Vector3 output = goal + (change + temp) * decay;
    // Never step past the goal: land on it and stop.
    if (Dot(originalTarget - current, output - originalTarget) > 0.0f) {
        // Reached when output lies beyond the real target as seen from current, not merely beyond
        // the speed-limited goal.
        output = originalTarget;
        velocity = zero();
    }
    return output;
}

float Vector3::Angle(const Vector3& from, const Vector3& to) {
    if (from.sqrMagnitude() < 1e-20f || to.sqrMagnitude() < 1e-20f) {
        return 0.0f;
    }
    // atan2 stays accurate near 0 and 180 where acos of the dot does not.
    return std::atan2(Cross(from, to).magnitude(), Dot(from, to)) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    // Angle supplies 0 to 180 and axis only the side: +X to +Y is +90 about +Z and -90 about -Z.
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::Project(const Vector3& v, const Vector3& onNormal) {
    const float sqr = onNormal.sqrMagnitude();
    if (sqr < 1e-20f) {
        return zero();
    }
    // Dividing by the squared length means onNormal need not be unit: (3, 4, 0) onto (2, 0, 0) is
    // 6 / 4 = 1.5 times it, or (3, 0, 0).
    return onNormal * (Dot(v, onNormal) / sqr);
}

// A zero planeNormal projects to zero, so v comes back unchanged.
Vector3 Vector3::ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) { return v - Project(v, planeNormal); }

Vector3 Vector3::Reflect(const Vector3& direction, const Vector3& normal) {
    return direction - 2.0f * Dot(normal, direction) * normal;
}

Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength) {
    if (v.sqrMagnitude() > maxLength * maxLength) {
        return v.normalized() * maxLength;
    }
    return v;
}

Vector3 Vector3::Min(const Vector3& a, const Vector3& b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

Vector3 Vector3::Max(const Vector3& a, const Vector3& b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

Vector3 Vector3::Slerp(const Vector3& a, const Vector3& b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

// Turns the direction at a constant rate and blends the length separately. Halfway from (2, 0, 0)
// to (0, 4, 0) is a 45 degree turn at length 3, about (2.12, 2.12, 0).
Vector3 Vector3::SlerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    const float ma = a.magnitude();
    const float mb = b.magnitude();
    if (ma < kNormalizeEpsilon || mb < kNormalizeEpsilon) {
        return LerpUnclamped(a, b, t);
    }
    const Vector3 da = a / ma;
    const Vector3 db = b / mb;
    const float angle = std::atan2(Cross(da, db).magnitude(), Dot(da, db)); // (rad)
    if (angle < 1e-5f) {
        return LerpUnclamped(a, b, t);
    }
    Vector3 axis = Cross(da, db);
    // Nearly parallel inputs have already returned above, so a tiny cross product here means
    // nearly opposite ones.
    if (axis.sqrMagnitude() < 1e-12f) {
        // Opposite directions: any perpendicular axis turns one into the other.
        axis = Cross(da, std::fabs(da.y) < 0.9f ? up() : right());
    }
    axis.Normalize();
    // Rodrigues with the axis perpendicular to da.
    const float phi = angle * t;
    const Vector3 dir = da * std::cos(phi) + Cross(axis, da) * std::sin(phi);
    return dir * (ma + (mb - ma) * t);
}

// ---- Vector4 ----

float Vector4::operator[](int i) const {
    switch (i) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    case 3: return w;
    default: BadIndex("Vector4", i, 4);
    }
}

float& Vector4::operator[](int i) {
    switch (i) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    case 3: return w;
    default: BadIndex("Vector4", i, 4);
    }
}

float Vector4::magnitude() const { return std::sqrt(sqrMagnitude()); }

bool Vector4::ApproxEqual(const Vector4& o, float eps) const {
    return std::fabs(x - o.x) <= eps && std::fabs(y - o.y) <= eps && std::fabs(z - o.z) <= eps &&
           std::fabs(w - o.w) <= eps;
}

} // namespace tw
