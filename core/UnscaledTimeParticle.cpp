/*
 * Plays the object's particle system on enable and puts it and the systems below it on unscaled
 * time. Awake finds the system the other two methods use; without one they do nothing.
 */
#include "core/UnscaledTimeParticle.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"
#include "platform/log/Log.h"

using namespace tw;

TW_COMPONENT(UnscaledTimeParticle, Behaviour)

void UnscaledTimeParticle::Awake() {
    particleSystem = gameObject()->GetComponent<ParticleSystem>();
    if (!particleSystem) Log::Warning("UnscaledTimeParticle on " + gameObject()->path() + ": no ParticleSystem on the object");
}

void UnscaledTimeParticle::OnEnable() {
    ParticleSystem* ps = particleSystem.get();
    if (!ps) return;
    ps->Play();
    // Needed on reopening, since DisableEmit may have left emission off.
    ps->setEnableEmission(true);
    // The systems step themselves on real time, children included.
    for (ParticleSystem* s : gameObject()->GetComponentsInChildren<ParticleSystem>(true)) s->useUnscaledTime = true;
}

void UnscaledTimeParticle::DisableEmit() {
    if (ParticleSystem* ps = particleSystem.get()) ps->setEnableEmission(false);
}
