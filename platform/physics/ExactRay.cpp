/*
 * Finds where a segment meets collision objects, cutting boxes and convex hulls by direct
 * arithmetic and leaving other simple shapes to Bullet. RayVisit receives candidates from the
 * broadphase and passes those the callback's filter accepts to Single, which picks the method by
 * shape type and calls itself for the children of a compound. Hits are fractions of the segment, 0
 * at its start and 1 at its end. The callback's m_closestHitFraction is the state shared by the
 * whole walk: it lets farther candidates be dropped.
 */
#include "platform/physics/ExactRay.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>
#include <LinearMath/btAabbUtil2.h>

#include "platform/physics/BulletConvert.h"

namespace tw {
namespace {
// Where the segment from..to (local to a box of half extents h) enters the box, as a fraction of it,
// with the outward normal of the face it enters by. A segment that starts inside finds nothing.
bool EnterBox(const btVector3& from, const btVector3& to, const btVector3& h, btScalar& fraction, btVector3& normal) {
    btVector3 d = to - from;
    btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces: outside them the segment can never enter, between them
        // they set no limit. Skipping also avoids dividing by zero.
        if (d[i] == 0) {
            if (std::abs(from[i]) > h[i]) return false;
            continue;
        }
        btScalar a = (-h[i] - from[i]) / d[i], b = (h[i] - from[i]) / d[i];
        // Moving toward the negative side meets the +h face first, so the two crossings trade
        // places.
        if (a > b) std::swap(a, b);
        // The box is entered only when the last slab is. With h.x = 1 and x going from -3 to 1, a
        // = 0.5 and b = 1, so the hit is halfway, with normal -x.
        if (a > enter) {
            enter = a;
            axis = i;
        }
        leave = std::min(leave, b);
    }
    // In order: a segment without length, a miss, a start inside (or a box behind the start), and
    // a box beyond the end.
    if (axis < 0 || enter > leave || enter < 0 || enter > 1) return false;
    fraction = enter;
    normal.setZero();
    normal[axis] = d[axis] > 0 ? -1 : 1;
    return true;
}

// The same for a convex polyhedron, by its faces' planes (n·x + d = 0, n outward), each pushed out by
// the margin.
bool EnterPolyhedron(const btVector3& from, const btVector3& to, const btConvexPolyhedron& p, btScalar margin,
                     btScalar& fraction, btVector3& normal) {
    btVector3 d = to - from;
    btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
    int face = -1;
    for (int i = 0; i < p.m_faces.size(); ++i) {
        const btScalar* plane = p.m_faces[i].m_plane;
        btVector3 n(plane[0], plane[1], plane[2]);
        // Height is the start's distance above the pushed-out plane. For n = +x, d = -1 and margin
        // 0.1, a start at x = 3.1 has height 2; moving by -4 along x gives t = 0.5.
        btScalar height = n.dot(from) + plane[3] - margin, along = n.dot(d);
        if (along == 0) {
            if (height > 0) return false;
            continue;
        }
        btScalar t = -height / along;
        // Moving against the normal goes in through this plane, moving with it goes out. The
        // latest way in and the earliest way out bound the part inside.
        if (along < 0) {
            if (t > enter) {
                enter = t;
                face = i;
            }
        } else {
            leave = std::min(leave, t);
        }
    }
    if (face < 0 || enter > leave || enter < 0 || enter > 1) return false;
    const btScalar* plane = p.m_faces[face].m_plane;
    fraction = enter;
    normal = btVector3(plane[0], plane[1], plane[2]);
    return true;
}

// Passes a compound child's hits on as the compound's, with the child's index.
struct ChildHits : btCollisionWorld::RayResultCallback {
    btCollisionWorld::RayResultCallback& outer;
    btCollisionWorld::LocalShapeInfo info;
    ChildHits(btCollisionWorld::RayResultCallback& o, int child) : outer(o) {
        // Starting from the outer fraction lets hits found earlier in other children prune this
        // one; the flags choose how Bullet casts its own rays.
        m_closestHitFraction = o.m_closestHitFraction;
        m_flags = o.m_flags;
        info.m_shapePart = -1;
        info.m_triangleIndex = child;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // The shape info is replaced, so a triangle index from inside the child is lost, and with
        // nested compounds the outermost child's index is what arrives.
        btCollisionWorld::LocalRayResult mine(r.m_collisionObject, &info, r.m_hitNormalLocal, r.m_hitFraction);
        btScalar f = outer.addSingleResult(mine, normalInWorldSpace);
        // The outer callback decides whether a hit narrows the search, so its fraction is copied
        // back after each one.
        m_closestHitFraction = outer.m_closestHitFraction;
        return f;
    }
};

void Single(const btVector3& from, const btVector3& to, btCollisionObject* object,
            const btCollisionShape* shape, const btTransform& pose, btCollisionWorld::RayResultCallback& result,
            btCollisionWorld::LocalShapeInfo* info) {
    // A hull has a polyhedron only after initializePolyhedralFeatures; without it the pointer is
    // null and the hull falls through to Bullet's ray.
    const btConvexPolyhedron* hull = shape->getShapeType() == CONVEX_HULL_SHAPE_PROXYTYPE
                                         ? static_cast<const btConvexHullShape*>(shape)->getConvexPolyhedron()
                                         : nullptr;
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE || hull) {
        btTransform toLocal = pose.inverse();
        btScalar fraction;
        btVector3 normal;
        bool entered = hull ? EnterPolyhedron(toLocal * from, toLocal * to, *hull, shape->getMargin(), fraction, normal)
                            : EnterBox(toLocal * from, toLocal * to,
                                       static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), fraction, normal);
        if (!entered || fraction >= result.m_closestHitFraction) return;
        // The pose is rigid, so a fraction measured in local space holds in world space too; only
        // the normal has to be turned.
        btCollisionWorld::LocalRayResult hit(object, info, pose.getBasis() * normal, fraction);
        result.addSingleResult(hit, true);
        return;
    }
    if (shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i) {
            const btCollisionShape* child = compound->getChildShape(i);
            btTransform childPose = pose * compound->getChildTransform(i);
            btVector3 lo, hi;
            child->getAabb(childPose, lo, hi);
            btScalar lambda = 1;
            btVector3 n;
            // A cheap rejection: a child is skipped only when the segment misses its bounding box
            // and does not start in it.
            if (!btRayAabb(from, to, lo, hi, lambda, n) && !TestPointAgainstAabb2(lo, hi, from)) continue;
            ChildHits hits(result, i);
            Single(from, to, object, child, childPose, hits, &hits.info);
        }
        return;
    }
    btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
    btCollisionWorld::rayTestSingle(a, b, object, shape, pose, result);
}

struct RayVisit : btBroadphaseRayCallback {
    btVector3 from, to;
    btCollisionWorld::RayResultCallback& result;
    RayVisit(const btVector3& f, const btVector3& t, btCollisionWorld::RayResultCallback& r) : from(f), to(t), result(r) {
        // The broadphase tree reads these inherited fields, so they must be set before rayTest. A
        // ray 4 m straight down gets an inverse y of -1, a sign of 1 on y and a length of 4.
        btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        // Nothing can be nearer than a hit at the very start.
        if (result.m_closestHitFraction == 0) return false;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (result.needsCollision(object->getBroadphaseHandle())) {
            Single(from, to, object, object->getCollisionShape(), object->getWorldTransform(), result, nullptr);
        }
        return true;
    }
};
} // namespace

// Candidates come from the boxes stored in the broadphase, so a moved object is found reliably
// only after its box there is updated.
void ExactRayTest(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                  btCollisionWorld::RayResultCallback& result) {
    RayVisit visit(from, to, result);
    world.getBroadphase()->rayTest(from, to, visit);
}

// Goes round the broadphase and the needsCollision filter, and uses the given pose instead of the
// object's own transform.
void ExactRayTestSingle(const btVector3& from, const btVector3& to, btCollisionObject* object,
                        const btCollisionShape* shape, const btTransform& pose,
                        btCollisionWorld::RayResultCallback& result) {
    Single(from, to, object, shape, pose, result, nullptr);
}

} // namespace tw
