#pragma once
#include "platform/engine/Component.h"
#include "platform/particles/ParticleSystem.h"

// Runs the particle system on its object in real time, so a screen's effect keeps
// moving while the game is paused.
class UnscaledTimeParticle : public tw::Behaviour {
public:
    tw::Ref<tw::ParticleSystem> particleSystem; // the one on this object, found on creation

    void Awake() override;
    void OnEnable() override;

    // Switches emission off; particles already out live their lives.
    void DisableEmit();
};
