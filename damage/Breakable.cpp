/*
 * Turns a part and the breakable parts under it into free bodies. Crash marks them all as broken,
 * then runs Crash1 on the lower ones first and on its own part last. Crash1 detaches the part
 * through BreakLoose, sets its mass, plays the sound and tells the listeners.
 */
#include "damage/Breakable.h"

#include "core/AssetManager.h"
#include "damage/BreakListener.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/physics/Rigidbody.h"
#include "vehicles/Buoyancy.h"

TW_COMPONENT(Breakable, tw::Behaviour)

void Breakable::Crash() {
    if (crash || !alive()) return;
    // Marked first, so a listener or a contact that breaks one of these again does nothing.
    std::vector<Breakable*> parts = gameObject()->GetComponentsInChildren<Breakable>(false);
    crash = true;
    std::vector<Breakable*> loose;
    for (Breakable* b : parts) {
        if (b == this || b->crash) continue;
        b->crash = true;
        loose.push_back(b);
    }
    for (Breakable* b : loose) {
        // A listener called for an earlier part may have destroyed this one.
        if (b->alive()) b->Crash1();
    }
    Crash1();
}

tw::Rigidbody* Breakable::BreakLoose(tw::GameObject& part) {
    tw::Rigidbody* own = part.GetComponent<tw::Rigidbody>();
    tw::Rigidbody* carrier = own ? nullptr : part.GetComponentInParent<tw::Rigidbody>();
    tw::Vector3 velocity, spin; // (m/s), (rad/s)
    if (carrier) {
        // Read while still attached, since the carrier sets the motion at this point: at 10 m/s
        // with a spin of 2 rad/s, a pivot 1.5 m to the side moves at 13 or 7 m/s.
        velocity = carrier->GetPointVelocity(part.transform().position());
        spin = carrier->angularVelocity();
    }
    part.transform().SetParent(nullptr, true);
    if (own) return own;
    own = part.AddComponent<tw::Rigidbody>();
    own->setVelocity(velocity);
    own->setAngularVelocity(spin);
    return own;
}

void Breakable::Crash1() {
    tw::GameObject* go = gameObject();
    tw::Destroy(this);
    tw::Rigidbody* rb = BreakLoose(*go);
    if (mass < 0) {
        tw::Log::Warning("Breakable on " + go->path() + ": field \"mass\" is " + std::to_string(mass) +
                         "; the broken part gets " + std::to_string(LooseMass) + " kg");
    }
    // A mass of 40 is used as it is, while 0 and -5 both give LooseMass.
    rb->mass = mass > 0 ? static_cast<float>(mass) : LooseMass;
    if (Buoyancy* b = go->GetComponent<Buoyancy>()) b->Resample();
    AssetManager::playSound("Crack", tw::Vector3::zero(), false);
    for (BreakListener* l : go->GetComponents<BreakListener>()) l->OnBreak();
}
