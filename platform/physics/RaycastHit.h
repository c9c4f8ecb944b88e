#pragma once
#include "platform/math/Vector.h"

namespace tw {

class Collider;
class Rigidbody;
class Transform;

struct Ray {
    Vector3 origin;    // (m)
    Vector3 direction; // any length; normalised by the query
};

// Whether a query sees trigger colliders.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Vector3 point;              // (m) world
    Vector3 normal;             // world, unit, facing the ray
    float distance = 0;         // (m) from the origin along the direction
    int triangleIndex = -1;     // mesh hits only
    Collider* collider = nullptr;

    Rigidbody* rigidbody() const;
    Transform* transform() const;
};

} // namespace tw
