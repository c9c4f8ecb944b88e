/*
 * Detaches parts, either the whole list on request or the ones touched in a collision. Both ways
 * end in CrashObj, which skips what is already gone.
 */
#include "damage/Crash.h"

#include "damage/Breakable.h"
#include "damage/DestroyCollision.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

TW_COMPONENT(Crash, tw::Behaviour)

void Crash::Crashit() {
    for (const tw::Ref<tw::GameObject>& g : parts) {
        if (g) CrashObj(g.get());
    }
}

void Crash::CrashObj(tw::GameObject* g) {
    if (!g || !g->alive()) return;
    Breakable::BreakLoose(*g);
}

void Crash::OnCollisionEnter(const tw::Collision& collision) {
    const bool hard = collision.impulse.magnitude() > BreakImpulse;
    for (const tw::ContactPoint& contact : collision.contacts) {
        if (!contact.thisCollider) continue;
        tw::GameObject* part = contact.thisCollider->gameObject();
        // One part can appear in several contacts, and an earlier one may have destroyed it.
        if (!part || !part->alive()) continue;
        if (part->GetComponent<DestroyCollision>()) tw::Destroy(part);
        if (!hard) continue;
        if (Breakable* b = part->GetComponent<Breakable>()) {
            b->Crash();
            // Crash does nothing for a part already marked broken; this call detaches it even
            // then.
            CrashObj(part);
        }
    }
}
