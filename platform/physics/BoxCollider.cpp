/*
 * Builds the Bullet shape of a box and answers volume, containment, closest-point and bounds
 * queries. All of them start from the same scaled half extents, so shape and queries agree on the
 * size. Points are relative to the box's centre, along its own axes.
 */
#include "platform/physics/BoxCollider.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/BulletConvert.h"

namespace tw {

TW_COMPONENT(BoxCollider, Collider)

Vector3 BoxCollider::HalfExtents(const Vector3& scale) const {
    // An edge of -2 at scale 3 gives 3. Zero or non-finite edges fall back to half of MinSize, so
    // the box is never flat.
    auto h = [](float v, float s) { return std::max(MinSize * 0.5f, std::isfinite(v) ? std::abs(v) * s * 0.5f : 0.0f); };
    return {h(size.x, scale.x), h(size.y, scale.y), h(size.z, scale.z)};
}

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(const Vector3& scale, bool) {
    Vector3 h = HalfExtents(scale);
    auto shape = std::make_unique<btBoxShape>(ToBt(h));
    // The margin sits inside the box; thin boxes get a thinner one.
    shape->setMargin(std::min(0.04f, 0.5f * std::min({h.x, h.y, h.z})));
    return shape;
}

float BoxCollider::Volume(const Vector3& scale) const {
    Vector3 h = HalfExtents(scale);
    return 8 * h.x * h.y * h.z;
}

bool BoxCollider::ContainsLocal(const Vector3& p, const Vector3& scale) const {
    Vector3 h = HalfExtents(scale);
    return std::abs(p.x) <= h.x && std::abs(p.y) <= h.y && std::abs(p.z) <= h.z;
}

Vector3 BoxCollider::ClosestLocal(const Vector3& p, const Vector3& scale) const {
    Vector3 h = HalfExtents(scale);
    return {std::clamp(p.x, -h.x, h.x), std::clamp(p.y, -h.y, h.y), std::clamp(p.z, -h.z, h.z)};
}

ColliderBounds BoxCollider::LocalBounds(const Quaternion& rotation, const Vector3& scale) const {
    Vector3 h = HalfExtents(scale);
    // Adding the absolute parts of the three turned half edges gives the reach along each world
    // axis: a half extent of 1 on each side, turned 45 degrees about Y, reaches 1.414 along X.
    Vector3 ax = rotation * Vector3(h.x, 0, 0), ay = rotation * Vector3(0, h.y, 0), az = rotation * Vector3(0, 0, h.z);
    Vector3 e{std::abs(ax.x) + std::abs(ay.x) + std::abs(az.x), std::abs(ax.y) + std::abs(ay.y) + std::abs(az.y),
              std::abs(ax.z) + std::abs(ay.z) + std::abs(az.z)};
    return {-e, e};
}

} // namespace tw
