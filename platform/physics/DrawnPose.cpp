#include "platform/physics/DrawnPose.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Rigidbody.h"

namespace tw {
namespace {
// The rigid motion that takes a body from its simulated pose to its drawn one.
struct Motion {
    Vector3 from; // (m) the body's simulated pivot
    Quaternion turn;
    Vector3 to;   // (m) its drawn pivot
    Vector3 Apply(const Vector3& p) const { return to + turn * (p - from); }
};

// The motion of the nearest body on t or above it; false when t hangs on no body.
bool Carrier(const Transform& t, Motion& m) {
    for (const Transform* cur = &t; cur; cur = cur->parent()) {
        const Rigidbody* rb = cur->gameObject()->GetComponent<Rigidbody>();
        if (!rb) continue;
        m = {cur->position(), rb->interpolatedRotation() * Quaternion::Inverse(cur->rotation()),
             rb->interpolatedPosition()};
        return true;
    }
    return false;
}
} // namespace

Matrix4x4 DrawnPose::WorldMatrix(const Transform& t) {
    Motion m;
    if (!Carrier(t, m)) return t.localToWorldMatrix();
    Matrix4x4 motion = Matrix4x4::Translate(m.to) * Matrix4x4::Rotate(m.turn) * Matrix4x4::Translate(-m.from);
    return motion * t.localToWorldMatrix();
}

Vector3 DrawnPose::Position(const Transform& t) {
    Motion m;
    return Carrier(t, m) ? m.Apply(t.position()) : t.position();
}

Quaternion DrawnPose::Rotation(const Transform& t) {
    Motion m;
    return Carrier(t, m) ? m.turn * t.rotation() : t.rotation();
}

} // namespace tw
