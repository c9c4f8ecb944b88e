#pragma once
#include <btBulletDynamicsCommon.h>

namespace tw {

// Ray tests as btCollisionWorld's, with the same callbacks, that are exact on colliders of any size.
// Bullet's convex ray stops short of large boxes (centimetres above a 600 m ground) and its GJK ray,
// though exact where it hits, now and then misses one outright. So a box (most colliders, every
// ground) is cut by its slabs and a convex mesh by its faces' planes; spheres, capsules and triangle
// meshes take Bullet's GJK and triangle rays (RayFlags). Compounds report the child index as the
// triangle index of the local shape info, as Bullet's do. A ray that starts inside a box or hull
// does not report it.
void ExactRayTest(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                  btCollisionWorld::RayResultCallback& result);
void ExactRayTestSingle(const btVector3& from, const btVector3& to, btCollisionObject* object,
                        const btCollisionShape* shape, const btTransform& pose,
                        btCollisionWorld::RayResultCallback& result);

} // namespace tw
