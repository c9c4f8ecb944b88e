/*
 * Runs a wheel that is a ray instead of a Bullet shape. Each step casts the ray down the
 * suspension, turns the hit into a spring load, turns the slip at the contact into tyre forces
 * scaled by that load, and pushes the body and a movable ground with them. The load uses the mass
 * share stored by ComputeSprungMasses, so shares have to be computed before the step. Spin, roll
 * angle and extension carry over between steps; the pose and ground-hit getters report what the
 * last step left.
 */
#include "platform/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/math/Mathf.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/ExactRay.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace tw {

TW_COMPONENT(WheelCollider, Collider)

namespace {
// Below this speed slips are measured against it, so a wheel at rest has finite, gentle slips.
constexpr float SlipSpeedFloor = 1.0f; // (m/s)
// On a contact's first step the ground's approach is divided by the cosine between its normal and
// the wheel's axis; a ground nearly along the axis counts as this steep.
constexpr float MinAxisCosine = 0.1f;

// Applied to settings before they enter the arithmetic: a NaN that reached spin_ would stay there,
// since each step builds on the last.
float Finite0(float v) { return std::isfinite(v) ? v : 0.0f; }

// Keeps the closest hit that is not a trigger, not on the wheel's own body and on a layer that
// collides with the wheel's.
struct WheelRay : btCollisionWorld::ClosestRayResultCallback {
    WheelRay(const btVector3& from, const btVector3& to, const PhysicsWorld* w, const Rigidbody* self, int layer)
        : ClosestRayResultCallback(from, to), world(w), body(self), layer(layer) {
        m_flags = RayFlags;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
        if (world->BodyOf(o) == body) return false;
        return world->LayersCollide(layer, o->getUserIndex());
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // Bullet passes a compound's child index in m_triangleIndex. It is overwritten together
        // with the hit the base class stores, so both come from the same result.
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    const PhysicsWorld* world;
    const Rigidbody* body;
    int layer;
    int child = -1;
};
} // namespace

float WheelFrictionCurve::Evaluate(float slip) const {
    float s = std::abs(slip);
    // The floors here and on the asymptote keep both divisions finite for a curve with zero or
    // swapped slips.
    float eS = std::max(extremumSlip, 1e-4f);
    if (s <= eS) {
        // With the default curve, slip 0.2 gives t = 0.5 and grip 0.75 on the way up; slip 0.6
        // gives u = 0.5, a blend of 0.5 and grip 0.75 on the way down.
        float t = s / eS;
        return extremumValue * t * (2 - t);
    }
    float aS = std::max(asymptoteSlip, eS + 1e-4f);
    if (s < aS) {
        float u = (s - eS) / (aS - eS);
        return extremumValue + (asymptoteValue - extremumValue) * u * u * (3 - 2 * u);
    }
    return asymptoteValue;
}

std::unique_ptr<btCollisionShape> WheelCollider::BuildShape(const Vector3&, bool) { return nullptr; }

float WheelCollider::rpm() const { return spin_ * 60.0f / (2 * Mathf::PI); }

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    // The flag decides, not hit_: a step with a kinematic body clears only grounded_ and leaves
    // the old hit in place. The caller's hit is untouched when this returns false.
    if (!grounded_) return false;
    hit = hit_;
    if (hit.collider) hit.collider->HandOut();
    return true;
}

Vector3 WheelCollider::Top() const { return transform()->TransformPoint(Sane(center)); }

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
    Transform* t = transform();
    position = Top() - t->up() * extension_;
    // Steering is applied outside the roll, so the axle turns with the steering and the wheel
    // rolls about the turned axle.
    rotation = t->rotation() * Quaternion::AngleAxis(Finite0(steerAngle), Vector3::up()) *
               Quaternion::AngleAxis(angle_, Vector3::right());
}

ColliderBounds WheelCollider::LocalBounds(const Quaternion&, const Vector3&) const {
    float r = std::abs(Finite0(radius));
    return {{-r, -r, -r}, {r, r, r}};
}

void WheelCollider::ComputeSprungMasses(Rigidbody& body, const std::vector<WheelCollider*>& wheels) {
    float m = body.effectiveMass();
    auto n = static_cast<float>(wheels.size());
    if (wheels.empty()) return;
    Vector3 com = body.worldCenterOfMass();
    Vector3 right = body.rotation() * Vector3::right(), forward = body.rotation() * Vector3::forward();
    std::vector<float> x, z;
    float sx = 0, sz = 0, sxx = 0, sxz = 0, szz = 0;
    for (WheelCollider* w : wheels) {
        // Only offsets along the body's right and forward axes matter, because the suspension
        // loads act along up.
        Vector3 d = w->Top() - com;
        x.push_back(Vector3::Dot(d, right));
        z.push_back(Vector3::Dot(d, forward));
        sx += x.back();
        sz += z.back();
        sxx += x.back() * x.back();
        sxz += x.back() * z.back();
        szz += z.back() * z.back();
    }
    // Shares m/n + l0 + l1·x + l2·z, as equal as possible while their moments about the centre cancel.
    double a[3][3] = {{n, sx, sz}, {sx, sxx, sxz}, {sz, sxz, szz}};
    // The first row makes the corrections sum to 0, the other two cancel the moments equal shares
    // would leave. For 1200 kg with wheels at x = ±1, two at z = 1 and two at z = -2, the front
    // ones get 400 kg each and the rear ones 200.
    double b[3] = {0, -(m / n) * sx, -(m / n) * sz};
    double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                 a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    double l[3] = {0, 0, 0};
    // Fewer than three wheels, or wheels in one line, leave the system singular; l then stays 0
    // and the shares are equal.
    if (std::abs(det) > 1e-9) {
        for (int k = 0; k < 3; ++k) {
            // Cramer's rule: c is the matrix with column k replaced by b, and l[k] is its
            // determinant over det.
            double c[3][3];
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j) c[i][j] = j == k ? b[i] : a[i][j];
            }
            l[k] = (c[0][0] * (c[1][1] * c[2][2] - c[1][2] * c[2][1]) - c[0][1] * (c[1][0] * c[2][2] - c[1][2] * c[2][0]) +
                    c[0][2] * (c[1][0] * c[2][1] - c[1][1] * c[2][0])) / det;
        }
    }
    float total = 0;
    for (size_t i = 0; i < wheels.size(); ++i) {
        auto share = static_cast<float>(m / n + l[0] + l[1] * x[i] + l[2] * z[i]);
        // A centre of mass outside the wheels' footprint can ask for a negative share, which a
        // wheel cannot carry.
        wheels[i]->sprungMass_ = std::isfinite(share) ? std::max(0.0f, share) : m / n;
        total += wheels[i]->sprungMass_;
    }
    // Clamping can push the sum above m, so the shares are scaled back to it: 900, 500 and -200 of
    // 1200 kg become about 771, 429 and 0.
    for (WheelCollider* w : wheels) w->sprungMass_ = total > 0 ? w->sprungMass_ * m / total : m / n;
}

void WheelCollider::Simulate(float dt) {
    Rigidbody* rb = body();
    PhysicsWorld* world = this->world();
    float r = std::max(MinSize, std::abs(Finite0(radius)));
    float travel = std::max(0.0f, Finite0(suspensionDistance));
    // Inertia of a solid disc: 20 kg at radius 0.5 gives 2.5. The floor keeps the divisions by it
    // finite.
    float inertia = std::max(1e-4f, 0.5f * std::abs(Finite0(mass)) * r * r); // (kg·m²)
    float motor = Finite0(motorTorque);
    float brake = std::max(0.0f, Finite0(brakeTorque));
    // The last extension counts only if it was measured on the ground in the step just before, and
    // the body has not been put somewhere else since.
    bool lastOnGround = grounded_ && rb && rb->poseWrites() == bodyPoseWrites_ &&
                        measuredAt_ >= Time::fixedTime() - 1.5f * dt;
    // The check above and this copy must come before the lines below overwrite the old state. The
    // 1.5 dt window absorbs rounding in the clock yet rejects a measurement two steps old.
    float lastExtension = extension_;
    if (rb) bodyPoseWrites_ = rb->poseWrites();
    measuredAt_ = Time::fixedTime();
    grounded_ = false;
    spin_ += motor / inertia * dt;

    auto slowDown = [&] {
        // Has to run once per step on each path, since it also advances the roll angle. With
        // inertia 2.5, brake 100, damping 0.25 and dt 0.02, a spin of 0.5 would lose about 0.8, so
        // it stops at 0 instead of reversing.
        float dec = (brake + std::max(0.0f, Finite0(wheelDampingRate)) * std::abs(spin_)) / inertia * dt;
        spin_ = std::abs(spin_) <= dec ? 0.0f : spin_ - std::copysign(dec, spin_);
        angle_ = std::fmod(angle_ + spin_ * dt * Mathf::Rad2Deg, 360.0f);
    };
    if (!rb || !world || rb->isKinematic) {
        extension_ = travel;
        slowDown();
        return;
    }
    Transform* t = transform();
    Vector3 up = t->up().normalized();
    Vector3 top = Top();
    btVector3 from = ToBt(top), to = ToBt(top - up * (travel + r));
    WheelRay ray(from, to, world, rb, rb->gameObject()->layer());
    ExactRayTest(world->dynamics(), from, to, ray);
    if (!ray.hasHit()) {
        extension_ = travel;
        hit_ = {};
        slowDown();
        return;
    }
    grounded_ = true;
    const btCollisionObject* groundObject = ray.m_collisionObject;
    Vector3 point = FromBt(ray.m_hitPointWorld);
    Vector3 normal = FromBt(ray.m_hitNormalWorld).normalized();
    // The fraction times the ray's length is the distance to the ground, and the wheel's centre
    // sits one radius above that. With travel 0.3 and radius 0.5, a hit at 0.8125 is 0.65 m down
    // and gives 0.15. Ground nearer than the radius counts as full compression.
    extension_ = std::clamp(ray.m_closestHitFraction * (travel + r) - r, 0.0f, travel);
    Rigidbody* ground = world->BodyOf(groundObject);
    Vector3 vel = rb->GetPointVelocity(point);
    if (ground && ground != rb) vel -= ground->GetPointVelocity(point);

    float target = travel * (1 - std::clamp(Finite0(suspensionSpring.targetPosition), 0.0f, 1.0f));
    float gAlong = rb->useGravity ? std::max(0.0f, -Vector3::Dot(world->gravity, up)) : 0.0f;
    float compressing = lastOnGround ? (lastExtension - extension_) / dt
                                     : -Vector3::Dot(vel, normal) / std::max(Vector3::Dot(normal, up), MinAxisCosine);
    // The first term alone carries the static weight, so the spring term is 0 at the target
    // extension.
    float load = sprungMass_ * gAlong + Finite0(suspensionSpring.spring) * (target - extension_) +
                 Finite0(suspensionSpring.damper) * compressing;
    // The ground can push but not pull, even when the damper resists a fast rebound.
    load = std::max(0.0f, load);

    Vector3 forward = Quaternion::AngleAxis(Finite0(steerAngle), up) * t->forward();
    forward = Vector3::ProjectOnPlane(forward, normal).normalized();
    Vector3 side = Vector3::Cross(normal, forward).normalized(); // right, in our left-handed frame
    float vx = Vector3::Dot(vel, forward), vy = Vector3::Dot(vel, side);
    float den = std::max(std::abs(vx), SlipSpeedFloor);
    float slipVelocity = spin_ * r - vx;
    float sx = slipVelocity / den;
    float sy = std::atan(vy / den);
    // This wheel's part of what the body offers at the contact, rotation included.
    float part = std::max(sprungMass_, 1e-3f) / rb->effectiveMass();
    float shareX = std::max(rb->EffectiveMassAt(point, forward) * part, 1e-3f);
    float shareY = std::max(rb->EffectiveMassAt(point, side) * part, 1e-3f);

    float fx = std::copysign(forwardFriction.Evaluate(sx) * Finite0(forwardFriction.stiffness) * load, sx);
    // A force F changes the slip velocity by F·dt·(r²/I + 1/m), through the spin and the body
    // together, so this cap brings it just to 0. Slip 1 m/s, r 0.5, inertia 2.5, share 300 kg and
    // dt 0.02 give about 484 N.
    float capX = std::abs(slipVelocity) / (dt * (r * r / inertia + 1 / shareX));
    // A brake holds its wheel against up to its torque: that much force goes into the body alone,
    // so a braked wheel stops the body instead of letting it creep on ever more slowly.
    capX = std::max(capX, std::min(std::abs(slipVelocity) * shareX / dt, brake / r));
    // In the same example a brake of 500 N·m raises the cap to 1000 N; without a brake the first
    // cap stands.
    fx = std::clamp(fx, -capX, capX);
    float fy = -std::copysign(sidewaysFriction.Evaluate(sy) * Finite0(sidewaysFriction.stiffness) * load, sy);
    // Sideways there is no spin to absorb the force, so only the body's mass counts.
    float capY = std::abs(vy) * shareY / dt;
    fy = std::clamp(fy, -capY, capY);

    // The tyre's reaction goes into the spin before the brake does, so the brake acts on what the
    // ground left.
    spin_ -= fx * r / inertia * dt;
    slowDown();

    Vector3 total = up * load + forward * fx + side * fy;
    rb->AddForceAtPosition(total, point + up * Finite0(forceAppPointDistance));
    if (ground && ground != rb && !ground->isKinematic) ground->AddForceAtPosition(-total, point);
    // The values follow the order in which WheelHit declares its fields.
    hit_ = {point, normal, forward, side, load, sx, sy, world->ColliderOf(groundObject, ray.child)};
}

} // namespace tw
