/*
 * Ties a component's mass, forces and pose to a Bullet body. Force calls only add to sums in
 * pending_; BeforeStep turns those sums, gravity and drag into velocities for the solver, and
 * AfterStep writes the solved pose back to the Transform. RebuildCompound makes the shape and the
 * body from the attached colliders, while ApplyFields compares the public fields with the applied
 * copies and passes on what changed. Bullet's frame sits at the centre of mass and the Transform
 * at the pivot, so BodyFrame converts one way and AfterStep the other. Body memory comes from a
 * pool shared by all instances.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>

#include <btBulletDynamicsCommon.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace tw {

TW_COMPONENT(Rigidbody, Component)

namespace {
// Bodies slower than these for two seconds fall asleep.
constexpr float SleepLinear = 0.1f;  // (m/s)
constexpr float SleepAngular = 0.1f; // (rad/s)

// Negative, NaN and infinite drag count as zero, so the divisor 1 + drag·dt in BeforeStep never
// falls below 1.
float Coefficient(float c) { return std::isfinite(c) && c > 0 ? c : 0.0f; }

// Storage for Bullet bodies in blocks, so the solver's walk over them stays in few cache lines
// and pages; scattered among the game's own objects, a thousand colliding bodies stepped a
// tenth slower. Slots are reused, blocks kept for the life of the program.
class BodyPool {
public:
    static BodyPool& Get() {
        static BodyPool* pool = new BodyPool; // never freed: bodies of static objects go after it
        return *pool;
    }
    // Returns raw storage for one body; the caller constructs it in place. A new block is
    // allocated only when no slot is free.
    void* Take() {
        if (free_.empty()) {
            auto* block = static_cast<std::byte*>(::operator new(Slot * PerBlock, std::align_val_t(Align)));
            blocks_.push_back(block);
            // Pushed from last to first, so that free_.back() is the block's lowest slot and
            // bodies made in a row lie at rising addresses.
            for (size_t i = PerBlock; i-- > 0;) free_.push_back(block + i * Slot);
        }
        void* slot = free_.back();
        free_.pop_back();
        return slot;
    }
    // Takes the slot back as raw memory, so the body in it must already be destroyed.
    void Give(void* slot) { free_.push_back(slot); }

private:
    static constexpr size_t Align = 16;
    // Rounded up to a multiple of Align so that every slot in a block starts aligned: a size of
    // 700 would give (700 + 15) / 16 * 16 = 704.
    static constexpr size_t Slot = (sizeof(btRigidBody) + Align - 1) / Align * Align; // (bytes)
    static constexpr size_t PerBlock = 64;
    std::vector<std::byte*> blocks_;
    std::vector<void*> free_;
};
} // namespace

// The body was built by placement new, so plain delete would be wrong: the destructor is run by
// hand and the slot handed back to the pool.
void Rigidbody::PooledBody::operator()(btRigidBody* body) const {
    body->~btRigidBody();
    BodyPool::Get().Give(body);
}

Rigidbody::Rigidbody() = default;

// Runs before the members are destroyed, so Unregister still finds body_ and colliders_ alive.
Rigidbody::~Rigidbody() {
    if (world_) world_->Unregister(this);
}

void Rigidbody::OnEnable() { PhysicsWorld::Get().Register(this); }

void Rigidbody::OnDisable() {
    if (world_) world_->Unregister(this);
}

// The mass used in every calculation here. Zero, negative, NaN and infinite values all give
// MinMass, so dividing by the result needs no check.
float Rigidbody::effectiveMass() const { return std::isfinite(mass) && mass > MinMass ? mass : MinMass; }

// Bullet puts a body's origin at its centre of mass, so the frame is that point in the world with
// the Transform's rotation. It carries no scale.
btTransform Rigidbody::BodyFrame() const {
    const Transform* t = transform();
    return ToBt(Sane(t->TransformPoint(Sane(centerOfMass))), Sane(t->rotation()));
}

Vector3 Rigidbody::position() const { return transform()->position(); }

Quaternion Rigidbody::rotation() const { return transform()->rotation(); }

Vector3 Rigidbody::worldCenterOfMass() const { return transform()->TransformPoint(Sane(centerOfMass)); }

// The Bullet body is the authority once it exists; the stored value answers only without one.
Vector3 Rigidbody::velocity() const { return body_ ? FromBt(body_->getLinearVelocity()) : storedVelocity_; }

Vector3 Rigidbody::angularVelocity() const {
    return body_ ? FromBt(body_->getAngularVelocity()) : storedAngularVelocity_;
}

void Rigidbody::setVelocity(const Vector3& v) {
    if (!Finite(v)) {
        Log::Error("Rigidbody on " + gameObject()->path() + ": velocity must be finite; ignored");
        return;
    }
    // Stored even when a body exists. RebuildCompound reads it when it creates a body, so a
    // velocity set before that is not lost.
    storedVelocity_ = v;
    if (body_) {
        body_->setLinearVelocity(ToBt(v));
        // Bullet does not wake a body when its velocity is set, so a sleeping one would ignore the
        // new value. Zero is left out: stopping a body is no reason to wake it.
        if (v != Vector3::zero()) body_->activate(true);
    }
}

void Rigidbody::setAngularVelocity(const Vector3& w) {
    if (!Finite(w)) {
        Log::Error("Rigidbody on " + gameObject()->path() + ": angular velocity must be finite; ignored");
        return;
    }
    storedAngularVelocity_ = w;
    if (body_) {
        body_->setAngularVelocity(ToBt(w));
        if (w != Vector3::zero()) body_->activate(true);
    }
}

Vector3 Rigidbody::inertiaTensor() const { return inertia_; }

void Rigidbody::setInertiaTensor(const Vector3& diagonal) {
    if (!Finite(diagonal) || diagonal.x <= 0 || diagonal.y <= 0 || diagonal.z <= 0) {
        Log::Error("Rigidbody on " + gameObject()->path() + ": inertia tensor must be positive and finite; ignored");
        return;
    }
    inertiaSet_ = true;
    inertia_ = diagonal;
    // effectiveMass() is never negative, so -1 can't match it and the next ApplyFields hands mass
    // and inertia to Bullet again.
    appliedMass_ = -1;
}

void Rigidbody::ResetInertiaTensor() {
    inertiaSet_ = false;
    // inertia_ keeps the overriding value until the next ApplyFields computes it from
    // unitInertia_.
    appliedMass_ = -1;
}

// ---- forces ----

void Rigidbody::Add(const Vector3& value, ForceMode mode, bool isTorque) {
    // A single NaN would stay in the sum and spoil every other force of the step, so it is turned
    // away here.
    if (!Finite(value)) {
        Log::Error("Rigidbody on " + gameObject()->path() + ": " + (isTorque ? "torque" : "force") +
                   " must be finite; ignored");
        return;
    }
    // A zero must not set pending_.any, which would wake a sleeping body in BeforeStep.
    if (value == Vector3::zero()) return;
    // Picks one of the eight sums by member pointer. Values are kept in their own units; mass,
    // inertia and dt come in later, in BeforeStep.
    Vector3 Pending::*slot = &Pending::force;
    if (!isTorque) {
        switch (mode) {
        case ForceMode::Force: slot = &Pending::force; break;
        case ForceMode::Acceleration: slot = &Pending::acceleration; break;
        case ForceMode::Impulse: slot = &Pending::impulse; break;
        case ForceMode::VelocityChange: slot = &Pending::velocity; break;
        }
    } else {
        switch (mode) {
        case ForceMode::Force: slot = &Pending::torque; break;
        case ForceMode::Acceleration: slot = &Pending::angularAccel; break;
        case ForceMode::Impulse: slot = &Pending::angularImpulse; break;
        case ForceMode::VelocityChange: slot = &Pending::angularVelocity; break;
        }
    }
    pending_.*slot += value;
    pending_.any = true;
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) { Add(force, mode, false); }

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) {
    // Turned to world axes at the time of the call, by rotation alone: scale does not change the
    // force, nor does a later turn of the body before the step.
    AddForce(transform()->rotation() * force, mode);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) { Add(torque, mode, true); }

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) {
    AddTorque(transform()->rotation() * torque, mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
    // Both are checked before anything is added, so a bad position can't leave the force applied
    // without its torque.
    if (!Finite(force) || !Finite(position)) {
        Log::Error("Rigidbody on " + gameObject()->path() + ": force and position must be finite; ignored");
        return;
    }
    // Mass-free modes act as the force or impulse that gives the same velocity change.
    Vector3 f = force;
    if (mode == ForceMode::Acceleration) {
        // With a mass of 2, an acceleration of 3 becomes a force of 6, which BeforeStep divides by
        // 2 again. The torque below needs the force form, because it is divided by inertia and not
        // by mass.
        f = force * effectiveMass();
        mode = ForceMode::Force;
    } else if (mode == ForceMode::VelocityChange) {
        f = force * effectiveMass();
        mode = ForceMode::Impulse;
    }
    AddForce(f, mode);
    // Force times lever arm about the centre of mass. A force whose line passes through that
    // centre gives no torque.
    AddTorque(Vector3::Cross(position - worldCenterOfMass(), f), mode);
}

void Rigidbody::AddExplosionForce(float explosionForce, const Vector3& position, float explosionRadius,
                                  float upwardsModifier, ForceMode mode) {
    if (!Finite(explosionForce) || !Finite(position) || !Finite(explosionRadius) || !Finite(upwardsModifier) ||
        explosionRadius < 0) {
        Log::Error("Rigidbody on " + gameObject()->path() +
                   ": explosion force, position, radius and upwards modifier must be finite, the radius not negative");
        return;
    }
    // Done before colliders_ is walked for the nearest point.
    if (world_) world_->SyncStructure();
    Vector3 com = worldCenterOfMass();
    Vector3 point = com;
    float distance = Vector3::Distance(position, com);
    bool inside = false;
    float best = std::numeric_limits<float>::infinity();
    for (Collider* c : colliders_) {
        if (c->Contains(position)) {
            inside = true;
            break;
        }
        Vector3 q = c->ClosestPoint(position);
        float d = Vector3::Distance(q, position);
        if (d < best) {
            best = d;
            point = q;
        }
    }
    if (inside) {
        // From inside there is no nearest surface point to push from: the centre of mass is used,
        // at full strength because the distance is zero.
        point = com;
        distance = 0;
    } else if (!colliders_.empty()) {
        distance = best;
    }
    if (explosionRadius > 0 && distance > explosionRadius) return;
    // Falls off linearly: a force of 100 with radius 5 and a nearest point 2 away gives 100 * (1 -
    // 2 / 5) = 60. The test above keeps the factor from going negative.
    float magnitude = explosionRadius > 0 ? explosionForce * (1 - distance / explosionRadius) : explosionForce;
    // The modifier lowers the source for the direction only, not for the distance. With the source
    // at the origin, a modifier of 1 and the point at (2, 0, 0), the push goes along (2, 1, 0), so
    // partly upwards.
    Vector3 dir = (point - (position - Vector3(0, upwardsModifier, 0))).normalized();
    if (dir == Vector3::zero()) return;
    AddForceAtPosition(dir * magnitude, point, mode);
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
    // Spin adds w × r to the linear velocity: at 1 rad/s about +Y, a point 2 m along +Z from the
    // centre of mass gains 2 m/s along +X.
    return velocity() + Vector3::Cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

float Rigidbody::EffectiveMassAt(const Vector3& worldPoint, const Vector3& direction) const {
    float m = effectiveMass();
    Vector3 d = direction.normalized();
    if (!body_ || isKinematic || d == Vector3::zero()) return m;
    btVector3 rd = ToBt(Vector3::Cross(worldPoint - worldCenterOfMass(), d));
    // Inverse masses add up: 1/m for the linear part, plus how readily the body turns about the
    // lever arm. With a mass of 2, a lever of 1 and an inverse inertia of 0.5, the sum is 1 and
    // the result 1 kg; through the centre of mass it stays 2 kg.
    float inverse = 1 / m + (body_->getInvInertiaTensorWorld() * rd).dot(rd);
    return inverse > 0 ? 1 / inverse : m;
}

Vector3 Rigidbody::GetRelativePointVelocity(const Vector3& localPoint) const {
    return GetPointVelocity(transform()->TransformPoint(localPoint));
}

// False without a body, and for a kinematic one, which ApplyFields keeps from being deactivated.
bool Rigidbody::IsSleeping() const { return body_ && !isKinematic && !body_->isActive(); }

// The velocities are cleared first so that the body does not resume its old motion on waking.
// Forces already gathered stay pending and wake it at the next BeforeStep.
void Rigidbody::Sleep() {
    if (!body_ || isKinematic) return;
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    body_->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (body_ && !isKinematic) body_->activate(true);
}

void Rigidbody::MovePosition(const Vector3& p) {
    if (!Finite(p)) {
        Log::Error("Rigidbody on " + gameObject()->path() + ": MovePosition needs a finite position; ignored");
        return;
    }
    // The first call of a step fills in the other half of the pose from the present one.
    // MovePosition alone therefore keeps the rotation, and with MoveRotation in either order both
    // targets hold.
    if (!hasMoveTarget_) moveRotation_ = rotation();
    hasMoveTarget_ = true;
    movePosition_ = p;
}

void Rigidbody::MoveRotation(const Quaternion& q) {
    if (!Finite(q)) {
        Log::Error("Rigidbody on " + gameObject()->path() + ": MoveRotation needs a finite rotation; ignored");
        return;
    }
    if (!hasMoveTarget_) movePosition_ = position();
    hasMoveTarget_ = true;
    moveRotation_ = Sane(q);
}

Vector3 Rigidbody::interpolatedPosition() const {
    Vector3 now = position();
    if (interpolation == RigidbodyInterpolation::None || !body_) return now;
    // The share of a fixed step that has passed since the last one. With a step of 0.02 s and
    // 0.005 s gone, a is 0.25: between positions 0 and 1, Interpolate draws at 0.25 and
    // Extrapolate at 1.25.
    float a = std::clamp((Time::time() - Time::fixedTime()) / Time::fixedDeltaTime(), 0.0f, 1.0f);
    if (interpolation == RigidbodyInterpolation::Extrapolate) return now + (now - prevPosition_) * a;
    return Vector3::LerpUnclamped(prevPosition_, now, a);
}

Quaternion Rigidbody::interpolatedRotation() const {
    Quaternion now = rotation();
    if (interpolation == RigidbodyInterpolation::None || !body_) return now;
    float a = std::clamp((Time::time() - Time::fixedTime()) / Time::fixedDeltaTime(), 0.0f, 1.0f);
    if (interpolation == RigidbodyInterpolation::Extrapolate) {
        // A factor above 1 carries the last step's turn on past the present rotation, matching the
        // extrapolated position.
        return Quaternion::SlerpUnclamped(prevRotation_, now, 1 + a);
    }
    return Quaternion::Slerp(prevRotation_, now, a);
}

// ---- keeping Bullet in step ----

Vector3 Rigidbody::FreezeLinear(const Vector3& v) const {
    return {constraints & RigidbodyConstraints::FreezePositionX ? 0 : v.x,
            constraints & RigidbodyConstraints::FreezePositionY ? 0 : v.y,
            constraints & RigidbodyConstraints::FreezePositionZ ? 0 : v.z};
}

Vector3 Rigidbody::FreezeAngular(const Vector3& w) const {
    return {constraints & RigidbodyConstraints::FreezeRotationX ? 0 : w.x,
            constraints & RigidbodyConstraints::FreezeRotationY ? 0 : w.y,
            constraints & RigidbodyConstraints::FreezeRotationZ ? 0 : w.z};
}

// Builds the shape, its inertia and, the first time, the body. The body leaves the world before
// its shape changes and goes back in at the end, so that no pair survives that was made for the
// old shape.
void Rigidbody::RebuildCompound() {
    if (!world_) return;
    compoundDirty_ = false;
    childPosesDirty_ = false;
    if (body_) world_->RemoveObject(body_.get());
    btTransform frame = BodyFrame();
    btTransform toBody = frame.inverse();
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(colliders_.size()));
    std::vector<float> volumes;
    float total = 0;
    for (size_t i = 0; i < colliders_.size(); ++i) {
        Collider* c = colliders_[i];
        c->childIndex_ = static_cast<int>(i);
        // Has to come before shape_ is read below.
        c->BuildIfNeeded(true);
        Collider::Frame f = c->ShapeFrame();
        // The compound holds a plain pointer: the collider goes on owning its shape, which must
        // not be freed while the compound uses it.
        compound->addChildShape(toBody * ToBt(f.position, f.rotation), c->shape_.get());
        // The lower bound keeps total above zero, so the shares can be divided even when the
        // volumes are zero.
        volumes.push_back(std::max(1e-9f, c->Volume(f.scale)));
        total += volumes.back();
    }
    // Inertia per kilogram: each child's share by volume, moved to the centre of mass.
    Vector3 unit = Vector3::one();
    if (!colliders_.empty()) {
        unit = Vector3::zero();
        for (size_t i = 0; i < colliders_.size(); ++i) {
            float share = volumes[i] / total;
            btVector3 local;
            colliders_[i]->shape_->calculateLocalInertia(share, local);
            const btTransform& child = compound->getChildTransform(static_cast<int>(i));
            btMatrix3x3 r = child.getBasis();
            // R · diag · Rᵀ turns the child's inertia into the body's axes. Only the diagonal is
            // used; the products of inertia are dropped.
            btMatrix3x3 rotated = r.scaled(local) * r.transpose();
            btVector3 o = child.getOrigin();
            // Parallel axis theorem: a child with half the volume, 2 m up the y axis, adds 0.5 * 4
            // = 2 to x and z and nothing to y.
            unit.x += rotated[0][0] + share * (o.y() * o.y() + o.z() * o.z());
            unit.y += rotated[1][1] + share * (o.x() * o.x() + o.z() * o.z());
            unit.z += rotated[2][2] + share * (o.x() * o.x() + o.y() * o.y());
        }
        // Bullet inverts these values, so zero, negative or non-finite ones are raised to a small
        // positive number.
        auto floor = [](float v) { return std::isfinite(v) && v > 1e-6f ? v : 1e-6f; };
        unit = {floor(unit.x), floor(unit.y), floor(unit.z)};
    }
    unitInertia_ = unit;
    // One collider whose frame is the body's own needs no compound: Bullet's compound algorithms
    // cost time and stack less well.
    btCollisionShape* shape = compound.get();
    if (colliders_.size() == 1 && colliders_[0]->gameObject() == gameObject() &&
        colliders_[0]->localCenter() == Sane(centerOfMass)) {
        shape = colliders_[0]->shape_.get();
        compound.reset();
    }
    if (!body_) {
        // The inertia given here is a placeholder; ApplyFields below sets the real mass and
        // inertia.
        btRigidBody::btRigidBodyConstructionInfo info(effectiveMass(), nullptr, shape, btVector3(1, 1, 1));
        info.m_friction = 0.6f;
        body_.reset(new (BodyPool::Get().Take()) btRigidBody(info));
        body_->setUserPointer(this);
        body_->setUserIndex2(PhysicsWorld::KindBody);
        body_->setSleepingThresholds(SleepLinear, SleepAngular);
        body_->setLinearVelocity(ToBt(storedVelocity_));
        body_->setAngularVelocity(ToBt(storedAngularVelocity_));
        // Both ends of the interpolation start at the present pose, so a new body is not drawn
        // sliding in from elsewhere.
        prevPosition_ = position();
        prevRotation_ = rotation();
    } else {
        body_->setCollisionShape(shape);
    }
    // The old compound is freed here, after setCollisionShape has moved the body off it.
    compound_ = std::move(compound);
    body_->setWorldTransform(frame);
    body_->setInterpolationWorldTransform(frame);
    appliedCenter_ = centerOfMass;
    // Values that no effective mass and no set of constraint bits can equal, so ApplyFields sends
    // everything. appliedCenter_ is set just before, which stops ApplyFields from calling back
    // into this method.
    appliedMass_ = -1;
    appliedConstraints_ = -1;
    layer_ = gameObject()->layer();
    ApplyFields();
    // Added after ApplyFields, because the kinematic flag has to be settled when pairs are
    // filtered.
    world_->AddObject(body_.get(), layer_, true);
}

void Rigidbody::LetGoOfShape() {
    if (!body_ || compound_) return;
    // A pair's algorithm was made for the old shape: out of the world until the rebuild.
    if (world_) world_->RemoveObject(body_.get());
    compound_ = std::make_unique<btCompoundShape>(true, 0);
    body_->setCollisionShape(compound_.get());
}

// Moves the children inside the existing compound, which costs less than a rebuild and leaves mass
// and inertia alone. Without a compound there is no child to move, so it rebuilds.
void Rigidbody::UpdateChildPoses() {
    childPosesDirty_ = false;
    if (!compound_ || compound_->getNumChildShapes() != static_cast<int>(colliders_.size())) {
        RebuildCompound();
        return;
    }
    btTransform toBody = BodyFrame().inverse();
    for (size_t i = 0; i < colliders_.size(); ++i) {
        Collider::Frame f = colliders_[i]->ShapeFrame();
        // The last argument puts off the bounds update, which is then done once for all children
        // below.
        compound_->updateChildTransform(static_cast<int>(i), toBody * ToBt(f.position, f.rotation), false);
    }
    compound_->recalculateLocalAabb();
    // A body without a broadphase handle is not in the world and has no bounds there to update.
    if (body_->getBroadphaseHandle()) world_->dynamics().updateSingleAabb(body_.get());
}

void Rigidbody::ApplyFields() {
    if (!body_) return;
    if (!Finite(centerOfMass)) {
        Log::Error("Rigidbody on " + gameObject()->path() + ": centerOfMass must be finite; using the pivot");
        centerOfMass = Vector3::zero();
    }
    if (centerOfMass != appliedCenter_) {
        // A new centre shifts every child and the inertia. The rebuild calls ApplyFields itself,
        // so the remaining fields are not skipped by returning.
        RebuildCompound();
        return;
    }
    float m = effectiveMass();
    if (m != appliedMass_ || isKinematic != appliedKinematic_) {
        if (!std::isfinite(mass)) {
            Log::Error("Rigidbody on " + gameObject()->path() + ": mass must be finite; using " + std::to_string(MinMass));
        }
        // A negative appliedMass_ means a rebuild or an inertia reset asked for this pass, not a
        // switch seen on an applied body.
        bool kinematicChanged = isKinematic != appliedKinematic_ && appliedMass_ >= 0;
        appliedMass_ = m;
        appliedKinematic_ = isKinematic;
        if (!inertiaSet_) inertia_ = unitInertia_ * m;
        int flags = body_->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (isKinematic) {
            body_->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            body_->setMassProps(0, btVector3(0, 0, 0));
            body_->setLinearVelocity(btVector3(0, 0, 0));
            body_->setAngularVelocity(btVector3(0, 0, 0));
            // Forced, because Bullet's plain setter does not leave DISABLE_DEACTIVATION again. A
            // kinematic body must stay active for its movement to be followed.
            body_->forceActivationState(DISABLE_DEACTIVATION);
        } else {
            body_->setCollisionFlags(flags);
            body_->setMassProps(m, ToBt(inertia_));
            body_->forceActivationState(ACTIVE_TAG);
            body_->activate(true);
        }
        // setMassProps stores only the local inverse inertia; this renews the world one, which
        // BeforeStep and EffectiveMassAt read.
        body_->updateInertiaTensor();
        // Static-or-kinematic pairs are filtered when added: find them again.
        if (kinematicChanged && world_ && body_->getBroadphaseHandle()) world_->AddObject(body_.get(), layer_, true);
    }
    if (constraints != appliedConstraints_) {
        appliedConstraints_ = constraints;
        Vector3 one = Vector3::one();
        // Freezing position Y gives the factor (1, 0, 1), so contacts can't push the body along Y
        // either. BeforeStep removes the frozen part of the velocity itself.
        body_->setLinearFactor(ToBt(FreezeLinear(one)));
        body_->setAngularFactor(ToBt(FreezeAngular(one)));
    }
}

void Rigidbody::ReadPoseFromTransform() {
    if (!body_) return;
    if (!Finite(transform()->position()) || !Finite(transform()->rotation())) {
        Log::Error("Rigidbody on " + gameObject()->path() + ": the transform holds a non-finite pose; the body stays");
        return;
    }
    // Counted only after the finite check, so a refused pose does not look like a teleport.
    ++poseWrites_;
    btTransform f = BodyFrame();
    body_->setWorldTransform(f);
    // Bullet takes a kinematic body's velocity from the difference between these two transforms.
    // Setting both makes the jump count as no movement.
    body_->setInterpolationWorldTransform(f);
    if (world_ && body_->getBroadphaseHandle()) world_->dynamics().updateSingleAabb(body_.get());
    // With both ends of the interpolation at the new pose, the body is drawn there at once.
    prevPosition_ = position();
    prevRotation_ = rotation();
    if (!isKinematic) body_->activate(true);
}

void Rigidbody::BeforeStep(float dt, const Vector3& gravity) {
    if (!body_) return;
    prevPosition_ = position();
    prevRotation_ = rotation();
    if (isKinematic) {
        preStepVelocity_ = Vector3::zero();
        if (hasMoveTarget_) {
            hasMoveTarget_ = false;
            // Bullet derives the kinematic velocity from the last pose to this one.
            preStepVelocity_ = (movePosition_ - position()) / dt;
            world_->writingPoses_ = true;
            transform()->SetPositionAndRotation(movePosition_, moveRotation_);
            world_->writingPoses_ = false;
            // Only the world transform is set: the interpolation transform still holds the last
            // pose, and the difference is the movement Bullet should see.
            body_->setWorldTransform(BodyFrame());
        }
        // Forces on a kinematic body are dropped, so they don't pile up and burst out when it
        // turns dynamic.
        pending_ = {};
        return;
    }
    if (hasMoveTarget_) {
        hasMoveTarget_ = false;
        transform()->SetPositionAndRotation(movePosition_, moveRotation_);
    }
    // A sleeping body gets no gravity, so it stays at rest until something wakes it.
    if (!body_->isActive() && !pending_.any) {
        preStepVelocity_ = Vector3::zero();
        return;
    }
    if (pending_.any) body_->activate(true);
    float m = effectiveMass();
    Vector3 v = FromBt(body_->getLinearVelocity());
    Vector3 w = FromBt(body_->getAngularVelocity());
    const Pending& p = pending_;
    // Velocity changes and impulses act once in full, forces and accelerations over dt: a force of
    // 10 on a mass of 2 for 0.02 s adds 0.1 m/s.
    Vector3 dv = p.velocity + p.impulse / m + (p.force / m + p.acceleration) * dt;
    if (useGravity) dv += gravity * dt;
    // Dividing, instead of subtracting a share, means that even huge drag only slows the body and
    // never reverses it: 10 m/s with drag 1 and dt 0.02 becomes about 9.8.
    v = FreezeLinear((v + dv) / (1 + Coefficient(drag) * dt));
    Vector3 angular = p.angularImpulse + p.torque * dt;
    Vector3 dw = p.angularVelocity + p.angularAccel * dt + FromBt(body_->getInvInertiaTensorWorld() * ToBt(angular));
    w = FreezeAngular((w + dw) / (1 + Coefficient(angularDrag) * dt));
    // A negative limit counts as zero, which stops all spin; a non-finite one falls back to 7.
    float cap = std::isfinite(maxAngularVelocity) ? std::max(0.0f, maxAngularVelocity) : 7.0f;
    if (w.sqrMagnitude() > cap * cap) w = w.normalized() * cap;
    // Finite inputs can still overflow when summed or scaled, and a non-finite velocity would
    // spread to whatever the body touches.
    if (!Finite(v) || !Finite(w)) {
        Log::Error("Rigidbody on " + gameObject()->path() + ": velocity became non-finite; stopped");
        v = w = Vector3::zero();
    }
    body_->setLinearVelocity(ToBt(v));
    body_->setAngularVelocity(ToBt(w));
    pending_ = {};
    preStepVelocity_ = v;
}

void Rigidbody::AfterStep() {
    // Sleeping bodies have not moved, and a kinematic body's pose comes from its Transform, so
    // neither is written back.
    if (!body_ || isKinematic || !body_->isActive()) return;
    const btTransform& t = body_->getWorldTransform();
    Quaternion r = FromBt(t.getRotation());
    Vector3 com = FromBt(t.getOrigin());
    Transform* tr = transform();
    Vector3 com0 = Sane(centerOfMass);
    // Undoes BodyFrame: the scaled, rotated centre offset leads from the pivot to Bullet's origin.
    // With a local centre of (0, 1, 0), scale 2 and no turn, an origin at height 5 puts the pivot
    // at 3.
    Vector3 offset = com0 == Vector3::zero() ? com0 : r * Vector3::Scale(tr->lossyScale(), com0);
    if (!Finite(com) || !Finite(r)) return;
    tr->SetPositionAndRotation(com - offset, r);
}

void Rigidbody::DumpState(nlohmann::json& object) const {
    WriteContext ctx;
    object["velocity"] = Codec<Vector3>::Write(velocity(), ctx);
    object["angularVelocity"] = Codec<Vector3>::Write(angularVelocity(), ctx);
}

} // namespace tw
