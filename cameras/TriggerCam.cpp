/*
 * Lends the camera rig a marker as its temporary target when the player's body enters, and
 * withdraws it on exit.
 */
#include "cameras/TriggerCam.h"

#include "cameras/NewCamera.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

using namespace tw;

TW_COMPONENT(TriggerCam, Behaviour)

namespace {
// Colliders without a body (static scenery) are never the player.
bool IsPlayer(const Collider& other) {
    const Rigidbody* body = other.attachedRigidbody();
    return body && body->gameObject()->CompareTag("Player");
}
} // namespace

void TriggerCam::OnTriggerEnter(Collider& other) {
    NewCamera* rig = NewCamera::instance.get();
    Transform* marker = targ.get();
    if (!IsPlayer(other) || !rig || !marker) return;
    // Sets the rotation at once, which the follow modes would only ease towards.
    rig->transform()->SetPositionAndRotation(marker->position(), marker->rotation());
    rig->t_target = marker;
}

void TriggerCam::OnTriggerExit(Collider& other) {
    NewCamera* rig = NewCamera::instance.get();
    if (!IsPlayer(other) || !rig) return;
    // The rig's target() then falls back to the vehicle by itself.
    rig->t_target.reset();
}
