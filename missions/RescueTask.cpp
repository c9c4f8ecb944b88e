/*
 * Moves a passenger through two trigger contacts: the first body named "Rescue" becomes the
 * carrier, and a collider named "Drop" finishes the task. Both contacts end in SnapTo, which
 * reparents this object to whatever it touched.
 */
#include "missions/RescueTask.h"

#include "platform/animation/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

using namespace tw;

TW_COMPONENT(RescueTask, LevelTask)

void RescueTask::OnTriggerEnter(Collider& other) {
    Log::Info("Trigger Enterr");
    Rigidbody* body = other.attachedRigidbody();
    // An empty `targ` means nobody has picked the passenger up yet, so later carriers are ignored.
    if (!targ && body && body->gameObject()->name == "Rescue") {
        targ = body->transform();
        if (Animator* animator = gameObject()->GetComponentInChildren<Animator>()) {
            animator->SetTrigger("Hold");
            for (Transform* child : transform()->children()) {
                if (child->gameObject()->name == "Quad") {
                    child->gameObject()->SetActive(false);
                    break;
                }
            }
        }
        SnapTo(*targ);
        // A contact used for the pick-up is not tested as a drop as well.
        return;
    }
    if (other.gameObject()->name == "Drop") {
        TaskFinished();
        targ = other.transform();
        SnapTo(*targ);
    }
}

void RescueTask::SnapTo(Transform& to) {
    transform()->setPosition(to.position());
    transform()->setRotation(Quaternion::FromToRotation(Vector3::up(), -to.forward()));
    transform()->SetParent(&to, true);
}
