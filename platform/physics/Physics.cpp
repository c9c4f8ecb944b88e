/*
 * Answers ray, sphere-sweep and overlap queries against the Bullet world, and passes gravity,
 * trigger and collision-ignore settings on to PhysicsWorld. A query checks its input, runs
 * SyncStructure so that moved or newly attached colliders are in place, then gives Bullet a
 * callback object. The callback filters twice: MayAccept on the whole object before the costly
 * test, Accepts on the exact collider once a hit names it. Reported colliders are marked with
 * HandOut, so the world's scan before a step reads back fields the caller may have changed.
 */
#include "platform/physics/Physics.h"

#include <algorithm>
#include <set>

#include <btBulletDynamicsCommon.h>

#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ExactRay.h"
#include "platform/physics/PhysicsWorld.h"

namespace tw {
namespace {

bool SeesTriggers(QueryTriggerInteraction q) {
    if (q == QueryTriggerInteraction::Ignore) return false;
    if (q == QueryTriggerInteraction::Collide) return true;
    return PhysicsWorld::Get().queriesHitTriggers;
}

// Whether a query may report this collider at all.
bool Accepts(const Collider* c, int layerMask, bool triggers) {
    if (!c || !c->isActiveAndEnabled()) return false;
    if (c->isTrigger && !triggers) return false;
    // Layer 5 tests bit 32. The comparison is with zero, not for greater than zero, because layer
    // 31 is the int's sign bit.
    return (layerMask & (1 << c->gameObject()->layer())) != 0;
}

// Objects whose colliders might pass: a body's compound is checked child by child later.
bool MayAccept(const PhysicsWorld& w, const btCollisionObject* o, int layerMask, bool triggers) {
    // Without a child index ColliderOf returns null for a body with several colliders, so asking
    // Accepts here would hide such bodies.
    if (o->getUserIndex2() == PhysicsWorld::KindBody) return true;
    return Accepts(w.ColliderOf(o, -1), layerMask, triggers);
}

struct Query {
    Vector3 origin;
    Vector3 dir;
    float length = 0;
    int mask = 0;
    bool triggers = true;
    // Checks and prepares at once: on success dir has unit length and length is finite (the
    // default infinity becomes 10000), which the casts and their fraction-to-distance sums rely
    // on. Non-finite vectors and bad radii are logged under `what`; a zero direction just finds
    // nothing.
    bool Valid(const char* what, float radius = 0) {
        if (!Finite(origin) || !Finite(dir) || !std::isfinite(radius) || radius < 0) {
            Log::Error(std::string("Physics.") + what + ": origin, direction and radius must be finite");
            return false;
        }
        dir = dir.normalized();
        if (dir == Vector3::zero()) return false;
        if (!(length > 0)) return false; // NaN and non-positive lengths find nothing
        length = std::min(length, Physics::MaxRayLength);
        return true;
    }
};

// Gathers hits in whatever order Bullet finds them; Cast sorts and thins them out. As
// m_closestHitFraction is never lowered, a near hit does not make Bullet skip what lies behind it.
struct Collect : btCollisionWorld::RayResultCallback {
    const PhysicsWorld& world;
    Query q;
    std::vector<RaycastHit> hits;
    Collect(const PhysicsWorld& w, const Query& query) : world(w), q(query) {
        m_flags = RayFlags;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return MayAccept(world, static_cast<const btCollisionObject*>(proxy->m_clientObject), q.mask, q.triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound Bullet puts the child's number in m_triangleIndex, for a mesh the
        // triangle's. So a body's index picks the collider and is not passed on as a triangle.
        int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        bool compound = r.m_collisionObject->getUserIndex2() == PhysicsWorld::KindBody;
        Collider* c = world.ColliderOf(r.m_collisionObject, compound ? index : -1);
        if (!Accepts(c, q.mask, q.triggers) || c->Contains(q.origin)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RaycastHit h;
        // A fraction of 0.25 on a 40 m ray gives a distance of 10 and a point 10 m along dir.
        h.distance = r.m_hitFraction * q.length;
        h.point = q.origin + q.dir * h.distance;
        h.normal = FromBt(n).normalized();
        h.triangleIndex = compound ? -1 : index;
        h.collider = c;
        c->HandOut();
        hits.push_back(h);
        m_collisionObject = r.m_collisionObject;
        return m_closestHitFraction; // keep going: every hit is wanted
    }
};

std::vector<RaycastHit> Cast(const Query& q) {
    PhysicsWorld& w = PhysicsWorld::Get();
    w.SyncStructure();
    Collect cb(w, q);
    btVector3 from = ToBt(q.origin), to = ToBt(q.origin + q.dir * q.length);
    ExactRayTest(w.dynamics(), from, to, cb);
    std::sort(cb.hits.begin(), cb.hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    // One hit per collider: its nearest.
    std::vector<RaycastHit> out;
    // Sorted hits A at 2, B at 3 and A at 5 come out as A at 2 and B at 3. The set only tells
    // whether a collider was seen, so its pointer order does not affect the result.
    std::set<const Collider*> seen;
    for (const RaycastHit& h : cb.hits) {
        if (seen.insert(h.collider).second) out.push_back(h);
    }
    return out;
}

// Keeps the nearest hit only. Unlike Collect it lowers m_closestHitFraction, so Bullet can skip
// anything farther; the rejecting checks must therefore come first, or a refused collider would
// hide an acceptable one behind it.
struct Sweep : btCollisionWorld::ConvexResultCallback {
    const PhysicsWorld& world;
    Query q;
    bool found = false;
    RaycastHit best;
    Sweep(const PhysicsWorld& w, const Query& query) : world(w), q(query) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return MayAccept(world, static_cast<const btCollisionObject*>(proxy->m_clientObject), q.mask, q.triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        bool compound = r.m_hitCollisionObject->getUserIndex2() == PhysicsWorld::KindBody;
        Collider* c = world.ColliderOf(r.m_hitCollisionObject, compound ? index : -1);
        if (!Accepts(c, q.mask, q.triggers)) return m_closestHitFraction;
        // Starting inside, or already touching it, is not a hit.
        if (r.m_hitFraction <= 0 || c->Contains(q.origin)) return m_closestHitFraction;
        // Not asked of a body, whose index names a child and not a triangle.
        if (!compound && !c->FrontFacing(index, q.dir)) return m_closestHitFraction;
        if (found && r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        found = true;
        m_closestHitFraction = r.m_hitFraction;
        // This is how far the sphere's centre travels, not how far away the point is: radius 0.5
        // against a wall 10 m ahead gives 9.5.
        best.distance = r.m_hitFraction * q.length;
        // Despite its name, Bullet fills m_hitPointLocal in world space for a sweep, so no
        // transform is applied.
        best.point = FromBt(r.m_hitPointLocal);
        best.normal = FromBt(n).normalized();
        best.triangleIndex = compound ? -1 : index;
        best.collider = c;
        c->HandOut();
        return r.m_hitFraction;
    }
};

// Lists the colliders that touch the probe, in the order Bullet reports them. One collider can
// yield many contact points, hence the search before adding it.
struct Overlap : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld& world;
    int mask;
    bool triggers;
    const btCollisionObject* probe;
    std::vector<Collider*> found;
    Overlap(const PhysicsWorld& w, int m, bool t, const btCollisionObject* p) : world(w), mask(m), triggers(t), probe(p) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return MayAccept(world, static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet also reports points that are close but still apart; a positive distance is such a
        // gap.
        if (cp.getDistance() > 0) return 0;
        // The probe can be on either side of a contact. The child index must come from the same
        // side as the scene's object, or the wrong collider would be named.
        bool first = w0->getCollisionObject() != probe;
        const btCollisionObject* o = first ? w0->getCollisionObject() : w1->getCollisionObject();
        bool compound = o->getUserIndex2() == PhysicsWorld::KindBody;
        Collider* c = world.ColliderOf(o, compound ? (first ? index0 : index1) : -1);
        if (Accepts(c, mask, triggers) && std::find(found.begin(), found.end(), c) == found.end()) {
            c->HandOut();
            found.push_back(c);
        }
        return 0;
    }
};

std::vector<Collider*> OverlapShape(btConvexShape& shape, const Vector3& center, const Quaternion& rotation,
                                    int layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld& w = PhysicsWorld::Get();
    w.SyncStructure();
    // Never added to the world: contactTest needs it only for this call, so it and the caller's
    // shape can live on the stack.
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(ToBt(center, rotation));
    Overlap cb(w, layerMask, SeesTriggers(triggers), &probe);
    w.dynamics().contactTest(&probe, cb);
    return cb.found;
}

} // namespace

Vector3 Physics::gravity() { return PhysicsWorld::Get().gravity; }

void Physics::setGravity(const Vector3& g) {
    if (!Finite(g)) {
        Log::Error("Physics.gravity must be finite; ignored");
        return;
    }
    // Step passes this value to each body's BeforeStep; Bullet's own gravity stays at zero.
    PhysicsWorld::Get().gravity = g;
}

bool Physics::queriesHitTriggers() { return PhysicsWorld::Get().queriesHitTriggers; }

void Physics::setQueriesHitTriggers(bool hit) { PhysicsWorld::Get().queriesHitTriggers = hit; }

// Layers outside 0..31 are logged and change nothing; GetIgnoreLayerCollision returns false for
// them.
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) { PhysicsWorld::Get().IgnoreLayerCollision(a, b, ignore); }

bool Physics::GetIgnoreLayerCollision(int a, int b) { return PhysicsWorld::Get().GetIgnoreLayerCollision(a, b); }

void Physics::IgnoreCollision(Rigidbody& a, Rigidbody& b, bool ignore) { PhysicsWorld::Get().IgnoreCollision(a, b, ignore); }

// Takes the front of Cast's sorted list. `hit` is written only on success, so the caller's value
// survives a miss.
bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
    Query q{origin, direction, maxDistance, layerMask, SeesTriggers(triggers)};
    if (!q.Valid("Raycast")) return false;
    std::vector<RaycastHit> hits = Cast(q);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction triggers) {
    Query q{origin, direction, maxDistance, layerMask, SeesTriggers(triggers)};
    if (!q.Valid("RaycastAll")) return {};
    return Cast(q);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    Query q{origin, direction, maxDistance, layerMask, SeesTriggers(triggers)};
    if (!q.Valid("SphereCast", radius)) return false;
    PhysicsWorld& w = PhysicsWorld::Get();
    w.SyncStructure();
    // A zero radius is allowed and becomes 0.0001, which keeps the shape from shrinking to a
    // point.
    btSphereShape sphere(std::max(radius, 1e-4f));
    Sweep cb(w, q);
    btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    // Uses q.dir, which Valid has normalised; the raw direction would stretch the sweep by its own
    // length.
    btTransform to(btQuaternion::getIdentity(), ToBt(origin + q.dir * q.length));
    w.dynamics().convexSweepTest(&sphere, from, to, cb);
    if (!cb.found) return false;
    hit = cb.best;
    return true;
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
    if (!Finite(center) || !std::isfinite(radius) || radius < 0) {
        Log::Error("Physics.OverlapSphere: centre and radius must be finite, the radius not negative");
        return {};
    }
    btSphereShape sphere(std::max(radius, 1e-4f));
    return OverlapShape(sphere, center, Quaternion::identity(), layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& orientation, int layerMask,
                                           QueryTriggerInteraction triggers) {
    if (!Finite(center) || !Finite(halfExtents) || !Finite(orientation)) {
        Log::Error("Physics.OverlapBox: centre, half extents and orientation must be finite");
        return {};
    }
    // Signs are dropped and flat sides given a little thickness: (-0.5, 0, 2) becomes (0.5,
    // 0.0001, 2).
    Vector3 h{std::max(std::abs(halfExtents.x), 1e-4f), std::max(std::abs(halfExtents.y), 1e-4f),
              std::max(std::abs(halfExtents.z), 1e-4f)};
    btBoxShape box(ToBt(h));
    // The margin must stay smaller than the thinnest half extent: 0.02 gives a margin of 0.01,
    // while 0.08 or more gives the full 0.04.
    box.setMargin(std::min(0.04f, 0.5f * std::min({h.x, h.y, h.z})));
    return OverlapShape(box, center, Sane(orientation), layerMask, triggers);
}

} // namespace tw
