/*
 * Builds the Bullet shape of a capsule and answers the geometric queries about it. The capsule is
 * treated as a segment through the centre with a radius around it: a query finds the nearest point
 * of the segment, then works with the distance from there.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "platform/log/Log.h"
#include "platform/physics/BulletConvert.h"

namespace tw {

TW_COMPONENT(CapsuleCollider, Collider)

int CapsuleCollider::Axis() const { return std::clamp(direction, 0, 2); }

float CapsuleCollider::Radius(const Vector3& scale) const {
    int a = Axis();
    // The larger scale across the axis counts; the one along it is left out. With direction 1,
    // scale (2, 5, 3) and radius 0.5 the result is 1.5.
    float s = std::max(a == 0 ? 0.0f : scale.x, std::max(a == 1 ? 0.0f : scale.y, a == 2 ? 0.0f : scale.z));
    float r = std::isfinite(radius) ? std::abs(radius) : 0.0f;
    return std::max(MinSize * 0.5f, r * s);
}

float CapsuleCollider::HalfSegment(const Vector3& scale) const {
    float h = std::isfinite(height) ? std::abs(height) * scale[Axis()] : 0.0f;
    // Height 2 and radius 0.5 at scale 1 leave 0.5. A height below the diameter leaves 0, which
    // makes a sphere.
    return std::max(0.0f, h * 0.5f - Radius(scale));
}

Vector3 CapsuleCollider::Segment(const Vector3& scale) const {
    Vector3 s;
    s[Axis()] = HalfSegment(scale);
    return s;
}

std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(const Vector3& scale, bool) {
    // Only reports: Axis clamps the value, so a shape is still built.
    if (direction < 0 || direction > 2) {
        Log::Error("CapsuleCollider on " + gameObject()->path() + ": direction must be 0, 1 or 2, got " +
                   std::to_string(direction));
    }
    // Bullet's height runs between the cap centres, without the caps.
    float r = Radius(scale), h = 2 * HalfSegment(scale);
    switch (Axis()) {
    case 0: return std::make_unique<btCapsuleShapeX>(r, h);
    case 2: return std::make_unique<btCapsuleShapeZ>(r, h);
    default: return std::make_unique<btCapsuleShape>(r, h);
    }
}

float CapsuleCollider::Volume(const Vector3& scale) const {
    float r = Radius(scale);
    // A sphere for the two caps (4/3 pi r^3) plus the cylinder between them.
    return 4.18879f * r * r * r + 3.14159f * r * r * 2 * HalfSegment(scale);
}

namespace {
Vector3 OnSegment(const Vector3& p, const Vector3& half) {
    float len2 = half.sqrMagnitude();
    // A sphere has no segment, and the division below would be by zero.
    if (len2 < 1e-12f) return Vector3::zero();
    float t = std::clamp(Vector3::Dot(p, half) / len2, -1.0f, 1.0f);
    return half * t;
}
} // namespace

bool CapsuleCollider::ContainsLocal(const Vector3& p, const Vector3& scale) const {
    float r = Radius(scale);
    return (p - OnSegment(p, Segment(scale))).sqrMagnitude() <= r * r;
}

Vector3 CapsuleCollider::ClosestLocal(const Vector3& p, const Vector3& scale) const {
    Vector3 s = OnSegment(p, Segment(scale));
    // On the segment itself there is no direction to go outwards; ClosestPoint answers contained
    // points before it calls this.
    return s + (p - s).normalized() * Radius(scale);
}

ColliderBounds CapsuleCollider::LocalBounds(const Quaternion& rotation, const Vector3& scale) const {
    Vector3 a = rotation * Segment(scale);
    float r = Radius(scale);
    // The caps are spheres, so turning the capsule moves only their centres and r adds the same on
    // each axis.
    Vector3 e{std::abs(a.x) + r, std::abs(a.y) + r, std::abs(a.z) + r};
    return {-e, e};
}

} // namespace tw
