/*
 * Detects the player's car at the stop, freezes it, plays the passenger's animation and then lets
 * TaxiTask move on. OnTriggerEnter starts the clock, and OnTriggerStay acts at most once per Tick
 * while the car is slow enough. Release must follow every hold, since it alone restores the car's
 * constraints.
 */
#include "missions/TaxiTaskHelper.h"

#include "cameras/NewCamera.h"
#include "missions/TaxiTask.h"
#include "platform/animation/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

using namespace tw;

TW_COMPONENT(TaxiTaskHelper, Behaviour)

Rigidbody* TaxiTaskHelper::PlayerBody(Collider& other) {
    Rigidbody* body = other.attachedRigidbody();
    return body && body->gameObject()->CompareTag("Player") ? body : nullptr;
}

void TaxiTaskHelper::OnTriggerEnter(Collider& other) {
    if (PlayerBody(other)) staytime = Time::time();
}

void TaxiTaskHelper::OnTriggerStay(Collider& other) {
    Rigidbody* body = PlayerBody(other);
    if (!body || !task || task->debug || !task->ready()) return;
    float now = Time::time();
    if (body->velocity().magnitude() >= StillSpeed || now - ltime < Tick) return;
    ltime = now;
    // Constraints are saved only on the first action for a body; saving again on a later tick
    // would store FreezeAll and leave the car frozen after Release.
    if (held_.get() != body) {
        Release();
        held_ = body;
        heldConstraints_ = body->constraints;
    }
    body->constraints = RigidbodyConstraints::FreezeAll;
    GameObject* passenger = task->adam.get();
    if (NewCamera::instance) NewCamera::instance->t_target = passenger ? &passenger->transform() : nullptr;
    if (passenger) {
        // True means the passenger is waiting to board; otherwise the hidden one is set down above
        // the car.
        if (task->inside) {
            if (Animator* a = passenger->GetComponentInChildren<Animator>()) a->SetTrigger("JumpIn");
            Vector3 car = body->position();
            car.y = passenger->transform().position().y; // face the car, standing upright
            passenger->transform().LookAt(car);
        } else {
            passenger->SetActive(true);
            passenger->transform().setPosition(body->position() + Vector3::up());
            passenger->transform().setRotation(Quaternion::identity());
            if (Animator* a = passenger->GetComponentInChildren<Animator>()) a->SetTrigger("JumpOut");
        }
    }
    // Counted from entry, not from standstill. Entering at 10 s and first held at 11 s, the car is
    // acted on at about 11.5 and 12 s, and the change comes near 12.5 s.
    if (now - staytime > HoldTime) {
        // Frees the car first, because SetWaypoint moves the marker away from it.
        Release();
        if (NewCamera::instance) NewCamera::instance->t_target = nullptr;
        task->SetWaypoint();
    }
}

void TaxiTaskHelper::OnDisable() { Release(); }

void TaxiTaskHelper::Release() {
    if (held_) held_->constraints = heldConstraints_;
    held_.reset();
}
