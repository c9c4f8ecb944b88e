/*
 * Steps particles on the CPU: each step moves and ages the live ones, removes the expired, then
 * emits what the rate owes. Update and Simulate both go through Advance, and the frame number
 * Simulate leaves behind holds Update back. Two flags carry the state: emitting_ drops first, and
 * playing_ follows once the last particle is gone.
 */
#include "platform/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"

namespace tw {

// The private emission_ is listed as "enableEmission"; the other names match their members.
void ParticleSystem::Reflect(FieldList<ParticleSystem>& f) {
    f.Field("duration", &ParticleSystem::duration)
        .Field("loop", &ParticleSystem::loop)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("emissionRate", &ParticleSystem::emissionRate)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("simulationSpace", &ParticleSystem::simulationSpace)
        .Field("useUnscaledTime", &ParticleSystem::useUnscaledTime)
        .Field("shapeAngle", &ParticleSystem::shapeAngle)
        .Field("randomSeed", &ParticleSystem::randomSeed)
        .Field("enableEmission", &ParticleSystem::emission_);
}

TW_COMPONENT(ParticleSystem, Behaviour)

namespace {
constexpr float kGravity = 9.81f; // (m/s^2)

// Reports a field a scene gave an unusable number and puts it back in range.
void Check(const Component& c, const char* field, float& v, float min, float max, float fallback) {
    // An infinity is refused even where max is infinite. A finite value is clamped, anything else
    // takes the fallback: a shapeAngle of 200 becomes 180, a NaN becomes 25.
    if (std::isfinite(v) && v >= min && v <= max) return;
    Log::Warning("ParticleSystem on " + c.gameObject()->path() + ": field \"" + field + "\" is " + std::to_string(v) +
                 "; using " + std::to_string(std::isfinite(v) ? Mathf::Clamp(v, min, max) : fallback));
    v = std::isfinite(v) ? Mathf::Clamp(v, min, max) : fallback;
}
} // namespace

void ParticleSystem::Awake() { Validate(); }

// Runs again before each step and each Emit, because the fields are public and may change at any
// time. A repaired field passes the next check, so one bad value warns once.
void ParticleSystem::Validate() {
    const float inf = Mathf::Infinity;
    Check(*this, "duration", duration, 0, inf, 5);
    Check(*this, "startLifetime", startLifetime, 0, inf, 5);
    Check(*this, "startSpeed", startSpeed, -inf, inf, 5);
    Check(*this, "startSize", startSize, 0, inf, 1);
    Check(*this, "emissionRate", emissionRate, 0, inf, 10);
    Check(*this, "gravityModifier", gravityModifier, -inf, inf, 0);
    Check(*this, "shapeAngle", shapeAngle, 0, 180, 25);
    if (maxParticles < 0) {
        Log::Warning("ParticleSystem on " + gameObject()->path() + ": field \"maxParticles\" is " +
                     std::to_string(maxParticles) + "; using 0");
        maxParticles = 0;
    }
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleSystem::Update() {
    // Whoever steps it by hand owns its clock.
    if (handFrame_ >= Time::frameCount() - 1) return;
    Advance(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

// Does nothing to a system that is already emitting. After a Stop it starts a new cycle but keeps
// the particles still alive.
void ParticleSystem::Play() {
    if (!playing_ || !emitting_) {
        time_ = 0;
        pending_ = 0;
    }
    playing_ = true;
    emitting_ = true;
}

void ParticleSystem::Stop() {
    emitting_ = false;
    // With particles left, playing_ stays true and Advance clears it when the last one dies.
    if (particles_.empty()) playing_ = false;
}

void ParticleSystem::Clear() {
    particles_.clear();
    // A system that is still emitting goes on playing and fills up again.
    if (!emitting_) playing_ = false;
}

// Particles emitted while stopped still move and die, since Advance moves them without looking at
// playing_.
void ParticleSystem::Emit(int n) {
    Validate();
    for (int i = 0; i < n && particleCount() < maxParticles; ++i) EmitOne();
}

void ParticleSystem::Simulate(float dt, bool withChildren, bool restart) {
    if (restart) {
        particles_.clear();
        Reseed();
        // Forces Play to take its reset branch even when the system was emitting.
        playing_ = false;
        Play();
    }
    handFrame_ = Time::frameCount();
    Advance(dt);
    if (!withChildren) return;
    for (ParticleSystem* child : gameObject()->GetComponentsInChildren<ParticleSystem>()) {
        // Passing false keeps a child from walking its own subtree in turn, which would step
        // deeper systems again.
        if (child != this) child->Simulate(dt, false, restart);
    }
}

void ParticleSystem::Advance(float dt) {
    // A dt of 0 changes nothing here, so Simulate with restart and 0 just rewinds.
    if (!std::isfinite(dt) || dt <= 0) return;
    Validate();
    Vector3 gravity = Vector3(0, -kGravity * gravityModifier, 0);
    // Gravity points down in the world, so local particles need it turned into their own axes.
    if (simulationSpace == SimulationSpace::Local) gravity = transform()->InverseTransformDirection(gravity);
    for (Particle& p : particles_) {
        // Velocity changes before position: at gravityModifier 1 and dt 0.1, a resting particle
        // gains 0.981 m/s and falls 0.0981 m in the same step.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        p.age += dt;
    }
    // Expired particles go before emission, so the room they leave under maxParticles can be used
    // in this step.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (playing_ && emitting_) {
        // Only the part of the step inside the cycle emits when the cycle does not loop.
        float emitDt = loop ? dt : std::min(dt, duration - time_);
        time_ += dt;
        // fmod by zero gives NaN, so a looping system of zero duration just lets time_ run on.
        if (loop && duration > 0) {
            time_ = std::fmod(time_, duration);
        } else if (!loop && time_ >= duration) {
            // With duration 5, time_ 4.9 and dt 0.25, emission covers the last 0.1 s, time_ stops
            // at 5 and emitting ends.
            time_ = duration;
            emitting_ = false;
        }
        if (emission_ && emitDt > 0) {
            pending_ += static_cast<double>(emissionRate) * emitDt;
            // A hair of slack so 60 steps of 1/60 s at 10/s make exactly 10 despite rounding.
            double owed = std::floor(pending_ + 1e-4);
            // The slack can round up: 0.99995 pending owes 1, and the remainder of -0.00005 is
            // held at 0.
            pending_ = std::max(0.0, pending_ - owed);
            // What does not fit under maxParticles is dropped, not saved up.
            int n = static_cast<int>(std::min(owed, static_cast<double>(maxParticles - particleCount())));
            // n is negative when maxParticles was lowered below the live count; the loop then does
            // nothing.
            for (int i = 0; i < n; ++i) EmitOne();
        }
    }
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::EmitOne() {
    // Once seeded, a new randomSeed takes effect only at the next Simulate with restart.
    if (!seeded_) Reseed();
    // Uniform over the cone's cap: cos of the angle off the axis is uniform.
    float cosMax = std::cos(shapeAngle * Mathf::Deg2Rad);
    // For a shapeAngle of 60 cosMax is 0.5, so a draw of 0.5 gives cosT 0.75, about 41 degrees off
    // the axis. Each particle takes two draws, this one first; changing their number or order
    // changes how every seeded system looks.
    float cosT = 1.0f - Random01() * (1.0f - cosMax);
    // Rounding could push the difference just below zero, and its root would be NaN.
    float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
    float phi = Random01() * 2.0f * Mathf::PI;
    Vector3 dir(sinT * std::cos(phi), sinT * std::sin(phi), cosT);
    Particle p;
    // A world-space particle takes the object's position and direction at birth and no longer
    // follows it; a local one stays in the object's frame.
    if (simulationSpace == SimulationSpace::World) {
        p.position = transform()->position();
        dir = transform()->TransformDirection(dir);
    }
    p.velocity = dir * startSpeed;
    p.size = startSize;
    p.color = startColor;
    p.lifetime = startLifetime;
    particles_.push_back(p);
}

// Keeps the top 24 of 32 bits, as many as a float holds exactly, and divides by 2^24. The largest
// result is 16777215/16777216, so 1 is never returned.
float ParticleSystem::Random01() { return static_cast<float>(rng_() >> 8) * (1.0f / 16777216.0f); }

void ParticleSystem::Reseed() {
    rng_.seed(randomSeed != 0 ? static_cast<std::mt19937::result_type>(randomSeed) : Random::Bits());
    seeded_ = true;
}

} // namespace tw
