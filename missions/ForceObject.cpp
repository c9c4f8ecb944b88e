/*
 * Turns the player car's collisions with one object into at most one report to the running
 * ForceTask: a hard first contact as a punch, or enough time in moving contact as a push. Both
 * paths share one flag, so whichever comes first shuts out the other.
 */
#include "missions/ForceObject.h"

#include "core/GameManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

using namespace tw;

TW_COMPONENT(ForceObject, Behaviour)

void ForceObject::Start() {
    body_ = GetComponent<Rigidbody>();
    if (!body_) Log::Error("ForceObject on \"" + gameObject()->path() + "\": no Rigidbody on the same object; the car cannot move it");
}

bool ForceObject::ByPlayer(const Collision& c) {
    GameObject* player = GameManager::GetPlayer();
    return player && c.rigidbody && c.rigidbody->gameObject() == player;
}

void ForceObject::OnCollisionEnter(const Collision& c) {
    if (counted || !punch || !ByPlayer(c)) return;
    if (c.relativeVelocity.magnitude() < punchspeed) return;
    counted = true;
    if (ForceTask* task = ForceTask::instance.get()) task->addpucnh();
    if (breakonpunch) Destroy(gameObject());
}

void ForceObject::OnCollisionStay(const Collision& c) {
    if (counted || !push || !body_ || !ByPlayer(c)) return;
    if (body_->velocity().magnitude() < movespeed) return;
    // Time adds up over separate contacts and is not reset when the object stops: with steps of
    // 0.02 s and the default 1 s, about 50 moving steps count as a push.
    pushed += Time::fixedDeltaTime();
    if (pushed < pushtime) return;
    counted = true;
    if (ForceTask* task = ForceTask::instance.get()) task->addforce();
}
