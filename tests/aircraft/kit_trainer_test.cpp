// The kit trainer flown headless on a long runway: the engine's start sequence, the take-off
// run and climb, the full-throttle level speed and the clean stall speed, against the
// published figures of a light single-engine trainer.
#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

#include "aircraft/Aircraft.h"
#include "aircraft/CockpitInstruments.h"
#include "aircraft/Engine.h"
#include "input/CrossInput.h"
#include "platform/audio/AudioDevice.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/flight/Wing.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Rigidbody.h"

using namespace tw;

namespace {

constexpr float kKnots = 1.9438444f; // per m/s

// Fixture that flies the trainer from a scene file through the same axes and buttons a player
// uses. A test starts the engine, may place the aircraft in the air, then alternates Pilot, which
// writes the axes, with Frame, which steps the simulation and the audio. The loops count time at
// 60 frames a second.
class KitTrainerTest : public ::testing::Test {
protected:
    // One test also calls this halfway through to get a fresh aircraft for a second flight, so it
    // must not rely on running once.
    void SetUp() override {
        tw::Engine::Reset();
        Time::setTimeScale(1);
        CrossInput::axis.clear();
        CrossInput::button.clear();
        CrossInput::axisn = {};
        tw::Engine::Get().LoadSceneNow(std::string(TW_SOURCE_DIR) + "/tests/aircraft/fixtures/kit_trainer_field.json");
        ASSERT_EQ(tw::Engine::Get().loadError(), "");
        tw::Engine::Get().RunFrames(1);
        // The static helpers dereference what Find returns, so a scene without the trainer has to
        // stop the test here.
        ASSERT_NE(GameObject::Find("KitTrainer"), nullptr);
    }
    void TearDown() override {
        CrossInput::axis.clear();
        CrossInput::button.clear();
        CrossInput::axisn = {};
    }
    // The helpers look the aircraft up by name at each call, so they stay valid after a scene is
    // reloaded. Motor also needs the engine object to be switched on.
    static Rigidbody& Body() { return *GameObject::Find("KitTrainer")->GetComponent<Rigidbody>(); }
    static aircraft::Engine& Motor() { return *GameObject::Find("KitTrainer/Engine")->GetComponent<aircraft::Engine>(); }
    static Transform& Pose() { return GameObject::Find("KitTrainer")->transform(); }
    static float Knots() { return Body().velocity().magnitude() * kKnots; }
    static float Height() { return Body().position().y; }
    // Nose above the horizon (deg).
    static float PitchUp() { return std::asin(Mathf::Clamp(Pose().forward().y, -1.0f, 1.0f)) * Mathf::Rad2Deg; }
    // Right wing down (deg).
    static float BankRight() { return -std::asin(Mathf::Clamp(Pose().right().y, -1.0f, 1.0f)) * Mathf::Rad2Deg; }
    static void Frame() {
        tw::Engine::Get().RunFrames(1);
        AudioDevice::Update(1.0 / 60.0);
    }
    // Holds the starter until the engine runs; returns the states seen in order.
    std::vector<aircraft::Engine::EngineState> StartEngine() {
        // The list opens with the state before the button is pressed, so it is never empty and
        // callers may use back().
        std::vector<aircraft::Engine::EngineState> seen{Motor().CurrentEngineState};
        CrossInput::SetButtonDown("enginestart");
        // Gives up after 600 frames, or 10 s. The states seen so far are returned in that case, so
        // the caller has to check for Running itself.
        for (int i = 0; i < 600 && Motor().CurrentEngineState != aircraft::Engine::EngineState::Running; ++i) {
            Frame();
            // Changes are sampled once per frame, so a state that came and went within one frame
            // would not be listed.
            if (Motor().CurrentEngineState != seen.back()) seen.push_back(Motor().CurrentEngineState);
        }
        CrossInput::SetButtonUp("enginestart");
        // One more frame lets the release of the starter take effect before the test goes on.
        Frame();
        return seen;
    }

    // Puts the running aircraft in level flight at `height` and `knots`, along +Z.
    static void Airborne(float height, float knots) {
        // The identity rotation faces +Z, in line with the velocity set next. Clearing the spin as
        // well keeps motion left from the ground out of the flight.
        Pose().SetPositionAndRotation({0, height, 0}, Quaternion::identity());
        Body().setVelocity({0, 0, knots / kKnots});
        Body().setAngularVelocity(Vector3::zero());
    }
    // Lift coefficient of the main wing in the last step.
    static float WingCL() {
        const Wing& w = *GameObject::Find("KitTrainer/Wing")->GetComponent<Wing>();
        const float v = Body().velocity().magnitude();
        // The lift formula solved for its coefficient: lift over half the density times speed
        // squared times area. At a standstill the divisor is 0, and the result is given as 0
        // instead of dividing.
        const float q = 0.5f * Wing::AirDensity * v * v * w.Area();
        return q > 0 ? Vector3::Dot(w.TotalLift(), Vector3::up()) / q : 0;
    }

    // Engine idle, the height held by raising the nose from 80 kt: the airspeed at which the main
    // wing's lift coefficient peaked, once it has fallen 5 % below that peak (the stall), else 0.
    struct Stall {
        // The zeros stand for no stall found, which the lower speed limits in the tests reject.
        float knots = 0, cl = 0;
        float warnedAt = 0; // (kt) where the stall warning first sounded, 0 if never
    };
    Stall SlowToTheStall(float flaps);

    // A simple autopilot on the enumerated axes: the elevator chases a pitch attitude, the
    // ailerons keep the wings level.
    struct Pilot {
        // Holds state between frames, so one Pilot serves one flight and is called once before
        // each Frame with that frame's length.
        float pitchTarget = 0; // (deg)
        // Elevator input built up over time, in axis units. It supplies the steady deflection an
        // attitude needs once the error is gone.
        float integral = 0;
        float hold = 0;        // (deg) learnt pitch for level flight
        // Chases the pitch that keeps `height`.
        void HoldHeight(float height, float dt) {
            const float h = Height(), vs = Body().velocity().y;
            // Slowly learns the attitude that keeps the height: 10 m too low with no vertical
            // speed raises it by 0.2 degrees a second. As the aircraft slows it keeps growing, up
            // to 20, which is what raises the nose towards the stall.
            hold = Mathf::Clamp(hold + (0.02f * (height - h) - 0.2f * vs) * dt, -5.0f, 20.0f);
            // The quick part on top of the learnt pitch: 10 m too low adds 1 degree, and each 1
            // m/s of climb takes 1 degree off, which damps the swing around the height.
            pitchTarget = Mathf::Clamp(hold + 0.1f * (height - h) - vs, -10.0f, 25.0f);
            Fly(dt);
        }
        void Fly(float dt) {
            const float error = pitchTarget - PitchUp();
            integral = Mathf::Clamp(integral + error * dt * 0.02f, -1.0f, 1.0f);
            const Vector3 w = Body().angularVelocity();
            const float pitchRate = -Vector3::Dot(w, Pose().right()) * Mathf::Rad2Deg; // nose up positive
            // With the nose 5 degrees low, the error gives 0.4 of full elevator at once and the
            // integral adds 0.1 a second. The pitch rate term eases off as the nose comes up.
            CrossInput::SetAxis(CrossInput::Axis::Pitch, Mathf::Clamp(0.08f * error + integral - 0.03f * pitchRate, -1.0f, 1.0f));
            const float rollRate = -Vector3::Dot(w, Pose().forward()) * Mathf::Rad2Deg;
            // A 10 degree bank to the right gives -0.5, which rolls left. The roll rate has the
            // same sign sense as BankRight, so it opposes the motion and stops an overshoot.
            CrossInput::SetAxis(CrossInput::Axis::Horizontal, Mathf::Clamp(-0.05f * BankRight() - 0.02f * rollRate, -1.0f, 1.0f));
        }
    };
};

// Closes the throttle and lets the pilot trade speed for height hold until the wing gives way. The
// flight lasts at most 90 simulated seconds.
KitTrainerTest::Stall KitTrainerTest::SlowToTheStall(float flaps) {
    StartEngine();
    CrossInput::SetAxis(CrossInput::Axis::Vertical, 0);
    CrossInput::SetAxis("Flaps", flaps);
    Airborne(800, 80);
    Pilot p;
    Stall peak;
    const StallWarner& warner = *GameObject::Find("KitTrainer/Wing")->GetComponent<StallWarner>();
    // Kept apart from `peak`, because each new peak replaces the whole struct and would set its
    // warnedAt back to 0.
    float warnedAt = 0;
    for (int i = 0; i < 60 * 90; ++i) {
        p.HoldHeight(800, 1.0f / 60);
        Frame();
        // Taken before the speed filter below, so a warning above 65 kt is recorded too. The test
        // against 0 keeps the first one.
        if (warnedAt == 0 && warner.warning()) warnedAt = Knots();
        if (Knots() > 65) continue; // past the transient of setting up, well above any stall
        const float cl = WingCL();
        if (cl > peak.cl) peak = {Knots(), cl};
        // The drop has to reach 5 % so that small ripples do not end the search: a peak of 1.5
        // counts once the value is under 1.425. The speed returned is the one at the peak, not the
        // lower one at this point.
        if (peak.cl > 0.5f && cl < peak.cl * 0.95f) {
            peak.warnedAt = warnedAt;
            return peak;
        }
    }
    return {};
}

} // namespace

TEST_F(KitTrainerTest, TheEngineGoesFromOffThroughStartingToRunning) {
    EXPECT_EQ(Motor().CurrentEngineState, aircraft::Engine::EngineState::Off);
    const auto seen = StartEngine();
    // The whole list is compared, so a skipped, repeated or extra state fails as well as a wrong
    // order.
    const std::vector<aircraft::Engine::EngineState> expected{aircraft::Engine::EngineState::Off, aircraft::Engine::EngineState::Starting,
                                                      aircraft::Engine::EngineState::Running};
    EXPECT_EQ(seen, expected);
    CrossInput::SetAxis(CrossInput::Axis::Vertical, 1);
    for (int i = 0; i < 300; ++i) Frame();
    EXPECT_GT(Motor().CurrentRPM, 2600);
    EXPECT_GT(Motor().Thrust.magnitude(), 2500) << "full static thrust";
}

TEST_F(KitTrainerTest, FromTheRunwayAtFullThrottleItLiftsOffAndClimbs) {
    StartEngine();
    CrossInput::SetAxis(CrossInput::Axis::Vertical, 1);
    // Height is measured at the body's position, which is above the runway even at rest, so later
    // heights are taken relative to this.
    const float ground = Height();
    Pilot p;
    float liftOffKnots = 0, liftOffMetres = 0;
    for (int i = 0; i < 60 * 90; ++i) {
        p.pitchTarget = Knots() > 55 ? 8.0f : 0.0f; // rotate at 55 kt
        p.Fly(1.0f / 60);
        Frame();
        // Lift-off counts from 1 m above the resting height, slightly after the wheels leave the
        // ground. The check for 0 keeps the first crossing. The distance is the z coordinate
        // itself, counted from the world origin.
        if (liftOffKnots == 0 && Height() > ground + 1) {
            liftOffKnots = Knots();
            liftOffMetres = Body().position().z;
        }
    }
    std::printf("lift-off at %.1f kt after %.0f m; after 90 s %.0f m up, climbing %.1f m/s at %.1f kt\n", liftOffKnots,
                liftOffMetres, Height() - ground, Body().velocity().y, Knots());
    EXPECT_GT(liftOffKnots, 50);
    EXPECT_LT(liftOffKnots, 80);
    EXPECT_LT(liftOffMetres, 700) << "within the runway";
    EXPECT_GT(Height() - ground, 100);
    EXPECT_GT(Body().velocity().y, 2) << "still climbing";
    EXPECT_LT(std::abs(Body().position().x), 10) << "straight ahead";
}

TEST_F(KitTrainerTest, LevelAtFullThrottleItSettlesBetween110And130Knots) {
    StartEngine();
    CrossInput::SetAxis(CrossInput::Axis::Vertical, 1);
    Airborne(500, 95);
    Pilot p;
    float last = 0;
    for (int s = 0; s < 150; ++s) {
        // Overwritten at the start of each simulated second, so after the loop it holds the speed
        // one second before the end, and the check below measures the change over that last
        // second.
        last = Knots();
        for (int f = 0; f < 60; ++f) {
            p.HoldHeight(500, 1.0f / 60);
            Frame();
        }
    }
    std::printf("level at full throttle: %.1f kt at %.0f m\n", Knots(), Height());
    // A climb or descent would trade height for speed, so the speed limits below mean level flight
    // only if this holds.
    EXPECT_NEAR(Height(), 500, 5) << "the pilot held the height";
    EXPECT_LT(std::abs(Knots() - last), 0.2f) << "settled";
    EXPECT_GE(Knots(), 110);
    EXPECT_LE(Knots(), 130);
}

TEST_F(KitTrainerTest, SlowedWithTheNoseHeldUpItStallsBetween45And55KnotsClean) {
    const Stall clean = SlowToTheStall(0);
    std::printf("clean stall at %.1f kt, wing CL %.2f\n", clean.knots, clean.cl);
    EXPECT_GE(clean.knots, 45);
    EXPECT_LE(clean.knots, 55);
    // Speed is falling, so an earlier warning has a higher figure. A warning that never sounded is
    // 0 and fails here too.
    EXPECT_GT(clean.warnedAt, clean.knots + 2) << "the stall warning sounds a few knots before";
}

TEST_F(KitTrainerTest, OnTheGroundTheNoseWheelSteersAndTheBrakesStopIt) {
    StartEngine();
    CrossInput::SetAxis(CrossInput::Axis::Vertical, 0.5f);
    for (int i = 0; i < 60 * 12; ++i) Frame();
    const float taxi = Knots();
    EXPECT_GT(taxi, 15) << "taxies at half throttle";
    EXPECT_LT(Height(), 1.5f) << "still on its wheels";

    // Full right pedal turns it right (heading grows from 0).
    CrossInput::SetAxis(CrossInput::Axis::Yaw, 1);
    for (int i = 0; i < 60 * 3; ++i) Frame();
    const float heading = Pose().eulerAngles().y;
    EXPECT_GT(heading, 10);
    // The angle runs from 0 to 360, so a turn to the left would show as something like 350. The
    // upper limit rejects it.
    EXPECT_LT(heading, 180);
    EXPECT_LT(std::abs(BankRight()), 10) << "does not tip over";
    CrossInput::SetAxis(CrossInput::Axis::Yaw, 0);

    // Throttle closed: rolling on, then braking.
    CrossInput::SetAxis(CrossInput::Axis::Vertical, 0);
    for (int i = 0; i < 60 * 2; ++i) Frame();
    const float rolling = Knots();
    EXPECT_GT(rolling, 5) << "free wheels roll on";
    CrossInput::SetButtonDown("brake");
    for (int i = 0; i < 60 * 3; ++i) Frame();
    // 2 m/s² over 3 s takes off 6 m/s, or about 11.7 kt: from 20 kt the aircraft must be below
    // about 8.3 kt by now.
    EXPECT_LT(Knots(), rolling - 3 * 2 * kKnots) << "brakes at 2 m/s² or more";
    for (int i = 0; i < 60 * 5; ++i) Frame();
    EXPECT_LT(Knots(), 2) << "braked nearly to a stop from " << rolling << " kt";
    CrossInput::SetButtonUp("brake");
}

TEST_F(KitTrainerTest, TheAirfieldsTrainerWaitsSwitchedOffOnItsWheelsUntilSwitchedOn) {
    // Throws away the field that SetUp loaded, since this test needs the airfield scene instead.
    tw::Engine::Reset();
    tw::Engine::Get().LoadSceneNow(std::string(TW_SOURCE_DIR) + "/assets/scenes/airfield.json");
    ASSERT_EQ(tw::Engine::Get().loadError(), "");
    tw::Engine::Get().RunFrames(120);
    GameObject* trainer = GameObject::Find("ParkedTrainer");
    ASSERT_NE(trainer, nullptr);
    // The rename has to come before Body and Height, which look for this name.
    trainer->name = "KitTrainer"; // as the fixture's, for the helpers
    Aircraft& a = *trainer->GetComponent<Aircraft>();
    EXPECT_FALSE(a.AircraftEnabled);
    EXPECT_EQ(GameObject::Find("KitTrainer/Wing"), nullptr) << "its parts are switched off";
    EXPECT_LT(Body().velocity().magnitude(), 0.05f) << "parked";
    EXPECT_GT(Height(), 0.9f);
    EXPECT_LT(Height(), 1.4f);
    EXPECT_NE(GameObject::FindWithTag("Player"), trainer) << "the airfield's player is its own aeroplane";

    // Until this call the parts cannot be found by path, so StartEngine, which reaches for the
    // engine object, has to come after it.
    a.EnableAircraft();
    EXPECT_NE(GameObject::Find("KitTrainer/Wing"), nullptr);
    EXPECT_EQ(StartEngine().back(), aircraft::Engine::EngineState::Running);
}

TEST_F(KitTrainerTest, WithFullFlapsItStallsSlowerThanClean) {
    const Stall clean = SlowToTheStall(0);
    // Reloads the scene and clears the axes, so the second flight starts with the engine off and
    // nothing carried over from the first.
    SetUp();
    const Stall flapped = SlowToTheStall(1);
    std::printf("stall clean %.1f kt, full flaps %.1f kt (wing CL %.2f)\n", clean.knots, flapped.knots, flapped.cl);
    EXPECT_GT(flapped.cl, clean.cl + 0.2f);
    // At the same weight the stall speed falls with the square root of the lift coefficient: going
    // from 1.5 to 2.0 would bring 50 kt down to about 43.
    EXPECT_LT(flapped.knots, clean.knots - 3);
    // Also catches a run in which no stall was found, whose 0 kt would pass the comparison above.
    EXPECT_GT(flapped.knots, 35);
}
