#pragma once
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"

namespace tw {

// Our left-handed Y-up numbers go to Bullet unchanged: its dynamics never depend on handedness, and
// both sides use the same numeric cross product and quaternion product.
inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform ToBt(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q.normalized()), ToBt(p)); }

inline bool Finite(float f) { return std::isfinite(f); }
// What reaches Bullet: non-finite input becomes zero (or identity), never NaN.
inline Vector3 Sane(const Vector3& v) { return Finite(v) ? v : Vector3::zero(); }
inline Quaternion Sane(const Quaternion& q) {
    return Finite(q) && (q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w) > 1e-12f ? q.normalized()
                                                                                : Quaternion::identity();
}

// Flags of every ray query (see ExactRay for the shapes that Bullet's rays do not cut). Bullet's default
// ray against a convex shape stops short of large ones (centimetres above a 600 m ground, and no hit
// at all from within 0.2 m of it); its GJK cast is exact where it hits.
constexpr unsigned RayFlags =
    btTriangleRaycastCallback::kF_FilterBackfaces | btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;

} // namespace tw
