/*
 * Moves the body along an axis at constant speed, turning it round beyond either end of its range.
 */
#include "weapons/CrossingTarget.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/Rigidbody.h"

using namespace tw;

TW_COMPONENT(CrossingTarget, Behaviour)

void CrossingTarget::Start() { start_ = transform()->position(); }

void CrossingTarget::FixedUpdate() {
    Rigidbody* rb = GetComponent<Rigidbody>();
    if (!rb) return;
    const Vector3 dir = axis.normalized();
    const float along = Vector3::Dot(transform()->position() - start_, dir);
    // The sign is set, not flipped, so a target still outside the range keeps heading back.
    if (along > halfRange) sign_ = -1;
    if (along < -halfRange) sign_ = 1;
    rb->setVelocity(dir * (speed * sign_));
}
