/*
 * Connects a collider component to the physics world and answers queries about its shape.
 * ShapeFrame turns the transform into a finite pose and a scale without signs; queries take a
 * point into that frame and leave the geometry to the subclass. The Bullet shape is cached along
 * with the key, scale and dynamic flag it was built from, and a difference in any of them leads to
 * a rebuild. Registration follows enabling and disabling, and the destructor unregisters as well.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <btBulletDynamicsCommon.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/ExactRay.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace tw {

TW_COMPONENT(Collider, Behaviour)

Collider::Collider() = default;

Collider::~Collider() {
    // Never reach the engine from here: it may be tearing down.
    if (world_) world_->Unregister(this);
}

void Collider::OnEnable() { PhysicsWorld::Get().Register(this); }

void Collider::OnDisable() {
    if (world_) world_->Unregister(this);
}

Rigidbody* Collider::attachedRigidbody() const {
    // body_ is used only while registered and after SyncStructure. Otherwise the parents are
    // searched on each call, and a collider without an object gives null.
    if (world_) {
        world_->SyncStructure();
        return body_;
    }
    return gameObject() ? gameObject()->GetComponentInParent<Rigidbody>() : nullptr;
}

Collider::Frame Collider::ShapeFrame() const {
    const Transform* t = transform();
    Vector3 s = t->lossyScale();
    // The sign is dropped, so a mirrored object gets an unmirrored shape; a non-finite scale
    // counts as 1.
    auto axis = [](float v) { return std::isfinite(v) ? std::abs(v) : 1.0f; };
    Frame f;
    f.scale = {axis(s.x), axis(s.y), axis(s.z)};
    // Includes the local centre, so the frame's origin is the middle of the shape, not the
    // object's pivot.
    f.position = Sane(t->TransformPoint(localCenter()));
    f.rotation = Sane(t->rotation());
    return f;
}

bool Collider::KeyChanged() const {
    // Without directly readable fields the whole key is built and compared; otherwise the floats
    // are read in place, in the order Key lists them.
    if (keyCount_ == 0) return Key() != builtKey_;
    for (int i = 0; i < keyCount_; ++i) {
        float v;
        std::memcpy(&v, keyFields_ + sizeof(float) * static_cast<size_t>(i), sizeof v);
        // Written as a negated equality so that a NaN on either side counts as a change, which
        // ShapeChanged relies on.
        if (!(v == builtKey_[static_cast<size_t>(i)])) return true;
    }
    return false;
}

bool Collider::ShapeOutdated() const {
    if (!shape_ || Key() != builtKey_) return true;
    Vector3 s = transform()->lossyScale();
    // Must treat the scale just as ShapeFrame does, where builtScale_ came from. A scale of -2 is
    // stored as 2, and compared raw it would look changed every time.
    auto axis = [](float v) { return std::isfinite(v) ? std::abs(v) : 1.0f; };
    return Vector3(axis(s.x), axis(s.y), axis(s.z)) != builtScale_;
}

void Collider::BuildIfNeeded(bool dynamic) {
    if (shape_ && !ShapeOutdated() && builtDynamic_ == dynamic) return;
    Frame f = ShapeFrame();
    // Replacing shape_ destroys the old shape, so a Bullet object that used it needs the new
    // pointer before it is used again.
    shape_ = BuildShape(f.scale, dynamic);
    builtKey_ = Key();
    builtScale_ = f.scale;
    builtDynamic_ = dynamic;
}

// Outside a world the shape can be dropped at once. Inside one it stays alive, and the NaN, equal
// to nothing, makes the key differ.
void Collider::ShapeChanged() {
    if (!world_) {
        shape_.reset();
        return;
    }
    // Marks it outdated; the world rebuilds the shape where it is used.
    builtKey_[0] = std::nanf("");
    world_->ScanNext(this);
}

void Collider::PlaceObject() {
    if (!object_) return;
    Frame f = ShapeFrame();
    object_->setWorldTransform(ToBt(f.position, f.rotation));
}

// Bullet takes one friction value per object, so the larger wins: 0.4 dynamic and 0.6 static give
// 0.6.
float Collider::Friction() const { return std::max(material.dynamicFriction, material.staticFriction); }

void Collider::ApplySurface() {
    if (!object_) return;
    float friction = Friction();
    // Skips the Bullet calls when nothing changed; appliedSurface_ is what lets the first call
    // through.
    if (appliedSurface_ && friction == appliedFriction_ && material.bounciness == appliedBounciness_) return;
    object_->setFriction(friction);
    object_->setRestitution(material.bounciness);
    appliedFriction_ = friction;
    appliedBounciness_ = material.bounciness;
    appliedSurface_ = true;
}

ColliderBounds Collider::bounds() const {
    Frame f = ShapeFrame();
    ColliderBounds b = LocalBounds(f.rotation, f.scale);
    return {b.min + f.position, b.max + f.position};
}

bool Collider::Contains(const Vector3& position) const {
    Frame f = ShapeFrame();
    // Only position and rotation are undone. The scale goes along separately, so the local point
    // stays in world-sized metres.
    return ContainsLocal(Quaternion::Inverse(f.rotation) * (position - f.position), f.scale);
}

Vector3 Collider::ClosestPoint(const Vector3& position) const {
    Frame f = ShapeFrame();
    Vector3 local = Quaternion::Inverse(f.rotation) * (position - f.position);
    // A point inside is its own closest point; only outside points reach ClosestLocal.
    if (ContainsLocal(local, f.scale)) return position;
    return f.position + f.rotation * ClosestLocal(local, f.scale);
}

bool Collider::FacesRay(int, const Vector3&) const { return true; }

bool Collider::FrontFacing(int triangle, const Vector3& direction) const {
    return FacesRay(triangle, Quaternion::Inverse(ShapeFrame().rotation) * direction);
}

namespace {
struct SingleRay : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    int triangle = -1;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // Remembered next to the base class's closest hit; a shape that reports no triangle gives
        // -1.
        triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};
} // namespace

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    if (!hasShape() || !Finite(ray.origin) || !Finite(ray.direction)) return false;
    Vector3 dir = ray.direction.normalized();
    // Written as a negation so that a NaN distance is refused too.
    if (dir == Vector3::zero() || !(maxDistance > 0)) return false;
    // Keeps the end point finite when the caller passes infinity.
    maxDistance = std::min(maxDistance, 1e4f);
    // A ray that starts inside the collider does not hit it.
    if (Contains(ray.origin)) return false;
    Frame f = ShapeFrame();
    std::unique_ptr<btCollisionShape> temp;
    const btCollisionShape* shape = shape_.get();
    // A missing or outdated shape is replaced by a temporary for this query alone; the cached one
    // stays as it is, since the world may still be using it.
    if (!shape || ShapeOutdated()) {
        temp = const_cast<Collider*>(this)->BuildShape(f.scale, false);
        shape = temp.get();
    }
    btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + dir * maxDistance);
    SingleRay cb(from, to);
    cb.m_flags = RayFlags;
    // A throwaway object carries the current pose, so the answer does not depend on where the
    // world last placed the collider.
    btCollisionObject probe;
    probe.setCollisionShape(const_cast<btCollisionShape*>(shape));
    btTransform pose = ToBt(f.position, f.rotation);
    probe.setWorldTransform(pose);
    ExactRayTestSingle(from, to, &probe, shape, pose, cb);
    if (!cb.hasHit()) return false;
    // The fraction is of the capped distance: 0.25 of a 200 m ray is 50 m.
    hit.distance = cb.m_closestHitFraction * maxDistance;
    hit.point = ray.origin + dir * hit.distance;
    hit.normal = FromBt(cb.m_hitNormalWorld).normalized();
    hit.triangleIndex = cb.triangle;
    hit.collider = const_cast<Collider*>(this);
    return true;
}

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }

} // namespace tw
