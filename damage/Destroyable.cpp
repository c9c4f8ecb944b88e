/*
 * Turns running out of hit points into a wreck swapped in at the same pose, or into the object
 * itself left to fall.
 */
#include "damage/Destroyable.h"

#include "platform/engine/Engine.h"
#include "platform/physics/Rigidbody.h"

TW_COMPONENT(Destroyable, Hitable)

void Destroyable::OnDead() {
    Hitable::OnDead();
    Destroyit();
}

void Destroyable::Destroyit() {
    if (done_ || !alive()) return;
    done_ = true;
    tw::GameObject* go = gameObject();
    tw::Transform& t = go->transform();
    if (destroyed) {
        tw::GameObject* wreck = tw::Instantiate(*destroyed, t.position(), t.rotation(), t.parent());
        // Instantiate was given only position, rotation and parent, so the scale is carried over
        // separately.
        wreck->transform().setLocalScale(t.localScale());
        tw::Destroy(go);
        return;
    }
    tw::Rigidbody* rb = go->GetComponent<tw::Rigidbody>();
    // An existing body is reused; only its mass is overwritten.
    if (!rb) rb = go->AddComponent<tw::Rigidbody>();
    rb->mass = static_cast<float>(mass);
    tw::Destroy(go, FallTime);
    // Later contacts must not find a Destroyable here any more.
    tw::Destroy(this);
}
