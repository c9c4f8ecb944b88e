// The CPU particle system on the real frame loop: emission over time, stopping,
// stepping by hand, repeatable randomness and simulation space.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/particles/ParticleSystem.h"

using namespace tw;

namespace {
// Steps one system by hand every frame, as a real-time effect does.
class HandStepper : public Behaviour {
public:
    // Null until a test assigns it, and Update then does nothing.
    Ref<ParticleSystem> system;
    void Update() override {
        // Neither children nor restart: a restart each frame would clear the particles before the
        // count could build up.
        if (system) system->Simulate(Time::unscaledDeltaTime(), false, false);
    }
};
} // namespace

TW_COMPONENT(HandStepper, Behaviour)

namespace {
class ParticleTest : public ::testing::Test {
protected:
    // Runs once per test, not once per case, so tests that loop over cases call Engine::Reset
    // themselves.
    void SetUp() override { Engine::Reset(); }

    // Creates an object named "Spray" unless one is passed in; the last test looks for that name
    // in the log.
    static ParticleSystem* Spray(float rate, float lifetime, GameObject* go = nullptr) {
        if (!go) go = GameObject::Create("Spray");
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->emissionRate = rate;
        ps->startLifetime = lifetime;
        return ps;
    }
};
} // namespace

TEST_F(ParticleTest, EmitsAtItsRateUpToItsCapAndParticlesDieOfAge) {
    struct Case {
        const char* name;
        float rate;     // (1/s)
        float lifetime; // (s)
        int maxParticles;
        int frames;
        // Rate times the shorter of run time and lifetime, cut off at maxParticles.
        int expected;
    };
    // Frames are 1/60 s here. In "short lives" particles come 0.1 s apart and live 0.55 s, so
    // those aged 0 to 0.5 s remain, which makes 6. The lifetime lies midway between two emissions,
    // so rounding in the frame times cannot change the count. "capped" would reach 100 but stops
    // at 30.
    const std::vector<Case> cases = {
        {"one second", 10, 5, 1000, 60, 10},
        {"two seconds", 10, 5, 1000, 120, 20},
        {"short lives", 10, 0.55f, 1000, 120, 6},
        {"capped", 100, 5, 30, 60, 30},
        {"no rate", 0, 5, 1000, 60, 0},
    };
    for (const Case& c : cases) {
        Engine::Reset();
        ParticleSystem* ps = Spray(c.rate, c.lifetime);
        ps->maxParticles = c.maxParticles;
        Engine::Get().RunFrames(c.frames);
        EXPECT_EQ(ps->particleCount(), c.expected) << c.name;
        EXPECT_TRUE(ps->isPlaying()) << c.name;
        for (const Particle& p : ps->particles()) {
            // Strictly less: a particle that reaches its lifetime must be gone from the list when
            // the frame ends.
            EXPECT_LT(p.age, p.lifetime) << c.name;
            EXPECT_FLOAT_EQ(p.size, 1.0f) << c.name;
        }
    }
}

TEST_F(ParticleTest, StopEndsEmissionAndLetsTheParticlesLiveOut) {
    ParticleSystem* ps = Spray(10, 1);
    Engine::Get().RunFrames(60);
    ASSERT_EQ(ps->particleCount(), 10);
    ps->Stop();
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying()) << "still has particles out";
    // A third of a second: particles from the first third of the run pass their 1 s lifetime, the
    // younger ones do not.
    Engine::Get().RunFrames(20);
    EXPECT_GT(ps->particleCount(), 0);
    EXPECT_LT(ps->particleCount(), 10) << "the oldest have died and none came after";
    // Now 65 frames after Stop, more than the 1 s that even the youngest particle can live.
    Engine::Get().RunFrames(45);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());

    ps->Play();
    // Half a second at 10 per second gives 5.
    Engine::Get().RunFrames(30);
    EXPECT_EQ(ps->particleCount(), 5) << "Play starts a new cycle";
}

TEST_F(ParticleTest, AOneShotCycleEmitsForItsDurationOnly) {
    ParticleSystem* ps = Spray(10, 5);
    ps->loop = false;
    ps->duration = 1;
    // One frame short of the 1 s duration, so the system must still be emitting.
    Engine::Get().RunFrames(59);
    EXPECT_TRUE(ps->isEmitting());
    // Two seconds in all. The 10 particles of the first second live for 5 s, so the count shows
    // that none were added in the second one.
    Engine::Get().RunFrames(61);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_EQ(ps->particleCount(), 10);
}

TEST_F(ParticleTest, EmissionFlagEmitAndClear) {
    ParticleSystem* ps = Spray(10, 5);
    // Unlike Stop, this leaves the system playing even with no particles out.
    ps->setEnableEmission(false);
    Engine::Get().RunFrames(60);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_FALSE(ps->isEmitting());
    ps->Emit(4);
    EXPECT_EQ(ps->particleCount(), 4) << "Emit works with emission off";
    ps->setEnableEmission(true);
    // Six frames are 0.1 s, time for one particle on top of the 4. Had the idle second been saved
    // up, 10 more would come out here.
    Engine::Get().RunFrames(6);
    EXPECT_EQ(ps->particleCount(), 5) << "no burst for the time emission was off";
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
    ps->Emit(-3);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleTest, SimulateStepsByHandWhilePausedWithOrWithoutChildren) {
    ParticleSystem* parent = Spray(10, 5);
    GameObject* child = GameObject::Create("Sparks");
    child->transform().SetParent(&parent->gameObject()->transform());
    ParticleSystem* sparks = Spray(20, 5, child);
    // With scaled time at rest, the counts below can come only from the Simulate calls.
    Time::setTimeScale(0);
    Engine::Get().RunFrames(60);
    EXPECT_EQ(parent->particleCount(), 0) << "its own steps use scaled time";

    // 0.5 s at 10 per second; the second argument decides whether children are stepped too.
    parent->Simulate(0.5f, false, false);
    EXPECT_EQ(parent->particleCount(), 5);
    EXPECT_EQ(sparks->particleCount(), 0);
    parent->Simulate(0.5f, true, false);
    EXPECT_EQ(parent->particleCount(), 10);
    EXPECT_EQ(sparks->particleCount(), 10);
    // Without the restart these would be 12 and 14 instead of 2 and 4.
    parent->Simulate(0.2f, true, true);
    EXPECT_EQ(parent->particleCount(), 2) << "restart clears first";
    EXPECT_EQ(sparks->particleCount(), 4);
}

TEST_F(ParticleTest, ASystemSteppedByHandIsNotSteppedTwice) {
    auto* hand = GameObject::Create("Hand")->AddComponent<HandStepper>();
    ParticleSystem* ps = Spray(10, 5);
    hand->system = ps;
    // Two seconds at 10 per second make 20; stepping by hand and by itself would make 40.
    Engine::Get().RunFrames(120);
    EXPECT_EQ(ps->particleCount(), 20);
    hand->setEnabled(false);
    Engine::Get().RunFrames(60);
    EXPECT_NEAR(ps->particleCount(), 30, 1) << "once nobody steps it, it steps itself again";
}

TEST_F(ParticleTest, UnscaledSystemsRunWhilePaused) {
    ParticleSystem* ps = Spray(10, 5);
    ps->useUnscaledTime = true;
    Time::setTimeScale(0);
    Engine::Get().RunFrames(60);
    EXPECT_EQ(ps->particleCount(), 10);
}

TEST_F(ParticleTest, RandomnessRepeatsPerSeedAndStaysInTheCone) {
    // Builds everything anew, so two runs differ only in the seed. The velocities are copied out
    // because the next call resets the engine.
    auto velocities = [](int seed) {
        Engine::Reset();
        ParticleSystem* ps = Spray(30, 5);
        ps->randomSeed = seed;
        ps->shapeAngle = 30;
        Engine::Get().RunFrames(60);
        std::vector<Vector3> out;
        for (const Particle& p : ps->particles()) out.push_back(p.velocity);
        return out;
    };
    std::vector<Vector3> a = velocities(7);
    // One second at 30 per second, with none dead yet; this also keeps the comparisons below from
    // passing on empty lists.
    ASSERT_EQ(a.size(), 30u);
    EXPECT_EQ(a, velocities(7));
    EXPECT_NE(a, velocities(8));
    bool spread = false;
    for (const Vector3& v : a) {
        EXPECT_NEAR(v.magnitude(), 5.0f, 1e-4f);
        EXPECT_LE(Vector3::Angle(Vector3::forward(), v), 30.0f + 1e-3f);
        // Particles that all flew straight ahead would also pass the cone check, so at least one
        // must leave the axis by more than a degree.
        if (Vector3::Angle(Vector3::forward(), v) > 1.0f) spread = true;
    }
    EXPECT_TRUE(spread);
}

TEST_F(ParticleTest, GravityAndSimulationSpace) {
    struct Case {
        SimulationSpace space;
        Vector3 firstPosition; // (m) where the first particle sits after one emitted frame
    };
    for (const Case& c : std::vector<Case>{{SimulationSpace::Local, Vector3(0, 0, 0)},
                                           {SimulationSpace::World, Vector3(5, 0, 0)}}) {
        Engine::Reset();
        GameObject* go = GameObject::Create("Fountain");
        go->transform().setPosition(Vector3(5, 0, 0));
        // With a rate of 0, the particle from Emit is the only one.
        ParticleSystem* ps = Spray(0, 5, go);
        ps->startSpeed = 0;
        ps->gravityModifier = 1;
        ps->simulationSpace = c.space;
        ps->Emit(1);
        // The object stands at x = 5: local space stores the position relative to it, world space
        // stores the 5.
        EXPECT_EQ(ps->particles()[0].position, c.firstPosition);
        Engine::Get().RunFrames(60);
        EXPECT_NEAR(ps->particles()[0].velocity.y, -9.81f, 1e-3f);
        // A second of falling from rest covers about 4.9 m.
        EXPECT_LT(ps->particles()[0].position.y, -4.0f);
    }
}

TEST_F(ParticleTest, UnusableNumbersAreReportedNotPropagated) {
    ParticleSystem* ps = Spray(10, 5);
    ps->emissionRate = std::numeric_limits<float>::quiet_NaN();
    ps->startLifetime = std::numeric_limits<float>::infinity();
    Log::SetQuiet(true);
    Log::StartCapture();
    Engine::Get().RunFrames(60);
    std::string logged = Log::StopCapture();
    EXPECT_NE(logged.find("Spray"), std::string::npos) << logged;
    // The report has to name both the object and each bad field.
    EXPECT_NE(logged.find("\"emissionRate\""), std::string::npos) << logged;
    EXPECT_NE(logged.find("\"startLifetime\""), std::string::npos) << logged;
    EXPECT_EQ(ps->particleCount(), 10) << "the rate fell back to its default";
    for (const Particle& p : ps->particles()) EXPECT_FLOAT_EQ(p.lifetime, 5.0f);
}
