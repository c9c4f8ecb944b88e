#pragma once

#include "platform/math/Vector.h"

namespace tw {

// A rotation. Left-handed, Y up, +Z forward: a positive turn about +Y takes +Z toward +X.
struct Quaternion {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

    // (deg) applied about Z, then X, then Y: AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward).
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(const Vector3& eulerDeg) { return Euler(eulerDeg.x, eulerDeg.y, eulerDeg.z); }
    // (deg) about axis; a zero or near-zero axis gives identity.
    static Quaternion AngleAxis(float angleDeg, const Vector3& axis);
    // +Z along forward, +Y as close to up as it can get. Zero forward gives identity; forward parallel to
    // up gives the least turn from +Z onto forward.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up());
    // Least turn taking from onto to; opposite vectors turn half way round a perpendicular axis.
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
    // Rotation whose matrix has these (orthonormal) columns.
    static Quaternion FromBasis(const Vector3& right, const Vector3& up, const Vector3& forward);
    static Quaternion Inverse(const Quaternion& q);
    static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // (deg) in [0, 180].
    static float Angle(const Quaternion& a, const Quaternion& b);
    // Short way round; t clamped to [0, 1].
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Normalised blend, short way round; t clamped to [0, 1].
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Turns at most maxDegreesDelta (deg) from from toward to, never past it.
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
    // A zero quaternion gives identity.
    static Quaternion Normalize(const Quaternion& q);

    // (deg) each in [0, 360), decomposed in the Z, X, Y order Euler uses. At a pitch of +-90 the roll is 0.
    Vector3 eulerAngles() const;
    void setEulerAngles(const Vector3& eulerDeg) { *this = Euler(eulerDeg); }
    Quaternion normalized() const { return Normalize(*this); }
    // angle (deg) in [0, 360]; identity gives 0 about +X.
    void ToAngleAxis(float& angle, Vector3& axis) const;
    void SetLookRotation(const Vector3& forward, const Vector3& up = Vector3::up()) {
        *this = LookRotation(forward, up);
    }
    void SetFromToRotation(const Vector3& from, const Vector3& to) { *this = FromToRotation(from, to); }
    bool ApproxEqual(const Quaternion& o, float eps = 1e-5f) const;
};

// Apply b first, then a.
Quaternion operator*(const Quaternion& a, const Quaternion& b);
// Rotates v by a unit quaternion.
Vector3 operator*(const Quaternion& q, const Vector3& v);
// Same rotation within rounding: |dot| > 1 - 1e-6 (q and -q are equal).
bool operator==(const Quaternion& a, const Quaternion& b);
inline bool operator!=(const Quaternion& a, const Quaternion& b) { return !(a == b); }

inline bool Finite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

} // namespace tw
