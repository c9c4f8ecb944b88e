#pragma once
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Color.h"
#include "platform/math/Vector.h"

namespace tw {

// One live particle, in the space its system simulates in.
struct Particle {
    Vector3 position; // (m)
    Vector3 velocity; // (m/s)
    float size = 1;   // (m)
    Color color = Color::white();
    float age = 0;      // (s)
    float lifetime = 1; // (s)
};

enum class SimulationSpace { Local, World };

template <>
struct EnumNames<SimulationSpace> {
    static constexpr std::array<const char*, 2> names{"Local", "World"};
};

// A CPU particle system: emits along its forward axis within a cone and moves its
// particles under gravity. It steps itself every frame, unless something stepped it
// by hand (Simulate) in this frame or the last one. Random numbers come from a stream of
// its own, so its look does not shift when the game draws more or fewer numbers elsewhere:
// seeded from randomSeed, or when that is 0 from the engine's random source, so systems
// made from one template differ and a seeded run still repeats exactly.
class ParticleSystem : public Behaviour {
public:
    static void Reflect(FieldList<ParticleSystem>& f);

    float duration = 5;            // (s) of one emission cycle
    bool loop = true;              // start the next cycle at the end of one
    bool playOnAwake = true;       // play whenever the object becomes active
    float startLifetime = 5;       // (s)
    float startSpeed = 5;          // (m/s)
    float startSize = 1;           // (m)
    Color startColor = Color::white();
    float emissionRate = 10;       // (particles/s)
    int maxParticles = 1000;       // further emission is dropped
    float gravityModifier = 0;     // times the standard 9.81 m/s^2, downwards in world space
    SimulationSpace simulationSpace = SimulationSpace::Local;
    bool useUnscaledTime = false;  // step with real time, so it runs while the game is paused
    float shapeAngle = 25;         // (deg) half-angle of the emission cone around forward
    int randomSeed = 0;            // 0: a seed drawn from the engine random source

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    // Starts emitting; a stopped or finished system starts a new cycle.
    void Play();
    // Stops emitting; the particles already out live their lives.
    void Stop();
    void Clear();
    // Emits n particles now, playing or not.
    void Emit(int n);
    // Steps by dt (s) by hand; `restart` clears and replays from the start first.
    void Simulate(float dt, bool withChildren = true, bool restart = false);

    // From Play until it has stopped emitting and its last particle has died.
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && emitting_ && emission_; }
    bool enableEmission() const { return emission_; }
    void setEnableEmission(bool on) { emission_ = on; }

    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    float time() const { return time_; } // (s) into the current cycle

private:
    // Reports fields holding unusable numbers and puts them back in range.
    void Validate();
    void Advance(float dt);
    void EmitOne();
    float Random01();
    void Reseed();

    std::vector<Particle> particles_;
    std::mt19937 rng_;
    bool seeded_ = false;     // seeded lazily: code sets randomSeed after Awake
    bool emission_ = true;
    bool playing_ = false;
    bool emitting_ = false;
    float time_ = 0;          // (s)
    double pending_ = 0;      // particles owed by the emission rate, below one
    int64_t handFrame_ = -2;  // frame of the last Simulate
};

} // namespace tw
