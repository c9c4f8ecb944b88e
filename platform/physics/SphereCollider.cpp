/*
 * Gives the collider base class its sphere: the Bullet shape, volume, containment test, closest
 * point and bounds here all start from one scaled radius, so they agree on the size.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

namespace tw {

TW_COMPONENT(SphereCollider, Collider)

float SphereCollider::Radius(const Vector3& scale) const {
    // A non-finite radius counts as 0 and a negative one by its magnitude. Radius 0.5 at scale (1,
    // 3, 2) gives 1.5.
    float r = std::isfinite(radius) ? std::abs(radius) : 0.0f;
    return std::max(MinSize * 0.5f, r * std::max({scale.x, scale.y, scale.z}));
}

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(const Vector3& scale, bool) {
    return std::make_unique<btSphereShape>(Radius(scale));
}

float SphereCollider::Volume(const Vector3& scale) const {
    float r = Radius(scale);
    return 4.18879f * r * r * r;
}

bool SphereCollider::ContainsLocal(const Vector3& p, const Vector3& scale) const {
    float r = Radius(scale);
    return p.sqrMagnitude() <= r * r;
}

Vector3 SphereCollider::ClosestLocal(const Vector3& p, const Vector3& scale) const {
    return p.normalized() * Radius(scale);
}

ColliderBounds SphereCollider::LocalBounds(const Quaternion&, const Vector3& scale) const {
    float r = Radius(scale);
    return {{-r, -r, -r}, {r, r, r}};
}

} // namespace tw
