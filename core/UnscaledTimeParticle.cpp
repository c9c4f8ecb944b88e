#include "core/UnscaledTimeParticle.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Time.h"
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
    ps->setEnableEmission(true);
    // A zero step takes the clock over at once, so the system's own Update does not step it too.
    ps->Simulate(0, true, false);
}

void UnscaledTimeParticle::Update() {
    if (ParticleSystem* ps = particleSystem.get()) ps->Simulate(Time::unscaledDeltaTime(), true, false);
}

void UnscaledTimeParticle::DisableEmit() {
    if (ParticleSystem* ps = particleSystem.get()) ps->setEnableEmission(false);
}
