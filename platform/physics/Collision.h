#pragma once
#include <vector>

#include "platform/math/Vector.h"

namespace tw {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// One point of a contact, seen from the object that receives it.
struct ContactPoint {
    Vector3 point;                    // (m) world
    Vector3 normal;                   // world, unit, from the other collider toward this one
    float separation = 0;             // (m) negative when the shapes overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// A contact between two colliders during one fixed step, seen from one side. Pointers are valid
// during the hook that receives it only.
struct Collision {
    Collider* collider = nullptr;     // the other collider
    Rigidbody* rigidbody = nullptr;   // the other collider's body, null for a static one
    GameObject* gameObject = nullptr; // the other collider's object
    Transform* transform = nullptr;
    std::vector<ContactPoint> contacts;
    Vector3 impulse;          // (N·s) pushing this side, over the step
    Vector3 relativeVelocity; // (m/s) other's velocity minus this side's, from before the solver

    int contactCount() const { return static_cast<int>(contacts.size()); }
};

} // namespace tw
