#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {
class AudioSource;
class Rigidbody;
} // namespace tw

// The player's motor boat: a push at the propeller from the "Vertical" and "Horizontal" axes, and
// a torque that keeps it upright. Floating is the buoyancy's job.
class bot : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<bot>& f);

    // Tunables.
    tw::Ref<tw::Transform> motor;     // thrust point; its forward and right orient the push
    float acceleration = 150;         // (m/s² per unit axis) thrust scale
    tw::Ref<tw::AudioSource> engine;  // optional engine sound
    float stability = 0.3f;           // (s) look-ahead of the upright stabiliser
    float speed = 2;                  // stabiliser gain

    static constexpr float TurnShare = 0.1f; // of the thrust the steering axis pushes sideways

    // Run-time state.
    tw::Ref<tw::Rigidbody> rigid;
    float sp = 0; // (m/s) forward speed, measured every physics step

    // Engine pitch for a forward speed (m/s): a rising saw per gear of 20 m/s.
    static float EnginePitch(float sp);

    // It answers the controls while it is the player vehicle, or while no player is set.
    bool Driven() const;

    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnSceneLoaded(const tw::Scene& scene) override;
};
