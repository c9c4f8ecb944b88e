// The player's pilot and the autopilot flying the aeroplane model.
#include <cmath>

#include <gtest/gtest.h>

#include "aircraft/FlylayControl.h"
#include "aircraft/Flylayai.h"
#include "core/GameGUI.h"
#include "core/GameManager.h"
#include "input/CrossInput.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/particles/ParticleSystem.h"
#include "tests/aircraft/PlaneRig.h"
#include "tests/support/TestFolder.h"

using namespace tw;
using namespace planerig;

namespace {
// These tests fly an aeroplane under the player's pilot or the autopilot and compare the control
// inputs, the flight model's state, the readouts and the log with worked numbers. Most build a
// plane, run one frame, set the body's velocity by hand and then step on. Input axes, readouts and
// the engine are shared static state, so SetUp clears them, and tests that loop over cases call
// SetUp again for a fresh world. Steer is also called directly where the raw result matters,
// before the flight model limits it.
class PilotTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        GameGUI::Clear();
        CrossInput::axisn = {};
        CrossInput::axis.clear();
    }
    static void Frames(int n) { Engine::Get().RunFrames(n, Dt); }
    static float Deg(float rad) { return rad * Mathf::Rad2Deg; }
};
} // namespace

// Steer is called directly on an object with no flight model, so each row checks plain arithmetic.
// Pitch loses 0.2 times the size of the roll input: stick 0.3 with roll 0.5 gives 0.3 - 0.1 = 0.2.
// In easy mode the stick asks for an attitude, and the inputs are the error between that and the
// plane's own angles.
TEST_F(PilotTest, StickMapsToFlightInputsInNormalAndEasyMode) {
    struct Case {
        bool easy;
        float r, p, t;            // stick and throttle
        float rollAngle, pitchAngle; // (rad) the plane's attitude
        float roll, pitch, throttle;
        bool airBrakes;
    };
    // Full stick in easy mode asks for an 80 degree bank, so a plane already at this angle has
    // zero roll error.
    const float b80 = 80 * Mathf::Deg2Rad;
    // The last row fixes the order of the steps. The roll error of 1.5 becomes 1 and the pitch
    // error of -1.2 becomes -1, and the 0.2 for the bank comes off afterwards, so pitch ends at
    // -1.2, outside the clamped range.
    Case cases[] = {
        {false, 0.5f, 0.3f, 1, 0.7f, 0.2f, 0.5f, 0.2f, 1, false},     // the attitude is not read
        {false, 1, 0, 0, 0, 0, 1, -0.2f, 0, false},                   // every bank pulls the nose up
        {false, -1, 1, 0, 0, 0, -1, 0.8f, 0, false},
        {false, 0, 0, -0.01f, 0, 0, 0, 0, -0.01f, true},              // any reverse opens the air brakes
        {true, 0, 0, 0.5f, 0.3f, -0.2f, -0.3f, 0.2f - 0.2f * 0.3f, 0.5f, false}, // centred: level flight
        {true, 1, 0, 0, b80, 0, 0, 0, 0, false},                     // full stick at 80 degrees: no error
        {true, 0, 0, 0, -1.5f, 1.2f, 1, -1 - 0.2f, 0, false},        // errors clamped to ±1 first
    };
    GameObject* go = GameObject::Create("Pilot");
    auto* pilot = go->AddComponent<FlylayControl>();
    for (const Case& c : cases) {
        pilot->easymode = c.easy;
        FlylayControl::Inputs in = pilot->Steer(c.r, c.p, c.t, c.rollAngle, c.pitchAngle);
        EXPECT_NEAR(in.roll, c.roll, 1e-5f) << c.easy << " " << c.r << " " << c.rollAngle;
        EXPECT_NEAR(in.yaw, c.roll, 1e-5f) << "the roll input also drives yaw";
        EXPECT_NEAR(in.pitch, c.pitch, 1e-5f) << c.easy << " " << c.p << " " << c.pitchAngle;
        EXPECT_FLOAT_EQ(in.throttle, c.throttle);
        EXPECT_EQ(in.airBrakes, c.airBrakes);
    }
}

TEST_F(PilotTest, CentredStickInEasyModeLevelsTheWingsFromAThirtyDegreeBank) {
    struct Case {
        bool easy;
        // The bound changes direction with the mode: an upper limit of 3 degrees in easy mode, a
        // lower limit of 20 in normal mode.
        float bankAfter; // (deg) at most (easy) or at least (normal) after four seconds
    };
    for (Case c : {Case{true, 3}, Case{false, 20}}) {
        // A fresh world for the second mode, so that the first plane and its input are gone.
        SetUp();
        GameObject* go = Trainer({0, 500, 0});
        go->transform().setRotation(Quaternion::Euler(0, 0, -30)); // right wing down
        auto* pilot = go->AddComponent<FlylayControl>();
        pilot->easymode = c.easy;
        CrossInput::SetAxis(CrossInput::Axis::Vertical, 0.5f);
        Frames(1);
        // The speed is given along the plane's own nose, after one frame has run with the
        // components in place.
        BodyOf(go).setVelocity(go->transform().forward() * 60);
        Frames(1);
        // A right wing down reads as a positive RollAngle, although the rotation about z was -30.
        EXPECT_NEAR(Deg(FlightOf(go).RollAngle), 30, 1);
        Frames(200);
        // The size of the bank is compared, so a small overshoot to the other side counts as level
        // too.
        float bank = std::abs(Deg(FlightOf(go).RollAngle));
        if (c.easy) {
            EXPECT_LT(bank, c.bankAfter) << "easy mode levels the wings";
        } else {
            EXPECT_GT(bank, c.bankAfter) << "no automatic levelling without easy mode";
        }
    }
}

TEST_F(PilotTest, TrailsAndBoostFollowTheSpeedAboveTenMetresPerSecond) {
    struct Case {
        float speed;  // (m/s) along the nose
        bool shown;
        float emission; // (particles/s) of the boost afterwards; 5 is its value as set
    };
    Case cases[] = {{10, false, 5}, {10.5f, true, 10.5f}, {80, true, 60}, {3, false, 5}};
    for (const Case& c : cases) {
        SetUp();
        GameObject* go = Plane({0, 500, 0}, false, 0, 0);
        // The emission is compared to within 0.05 of the speed, so the growth of drag with speed
        // is switched off.
        go->GetComponent<Flylay>()->m_DragIncreaseFactor = 0;
        GameObject* trail = GameObject::Create("Trail");
        trail->transform().SetParent(&go->transform(), false);
        // The trail starts hidden, so finding it active shows that the pilot switched it on.
        trail->SetActive(false);
        GameObject* boost = GameObject::Create("Boost");
        auto* ps = boost->AddComponent<ParticleSystem>();
        ps->emissionRate = 5;
        auto* pilot = go->AddComponent<FlylayControl>();
        pilot->trails = {trail};
        pilot->nitro = ps;
        Frames(1);
        BodyOf(go).setVelocity({0, 0, c.speed});
        Frames(1);
        EXPECT_EQ(trail->activeSelf(), c.shown) << c.speed;
        EXPECT_EQ(pilot->act, c.shown) << c.speed;
        EXPECT_NEAR(ps->emissionRate, c.emission, 0.05f) << c.speed;
        // No frame runs between this and the checks, so the trails must be hidden by the disabling
        // itself and not by a later update.
        pilot->setEnabled(false);
        EXPECT_FALSE(trail->activeSelf()) << "disabling hides the trails";
        EXPECT_FALSE(pilot->act);
    }
}

// Each piece multiplies its own side's factor by 0.9 and both lift and aerodynamic effect by 0.6.
// Two right pieces give 0.9 × 0.9 = 0.81 and 0.6 × 0.6 = 0.36, and a third piece, on the left,
// brings the lift to 0.216 of its start.
TEST_F(PilotTest, EachBrokenWingPieceWeakensItsSideAndTheLift) {
    GameObject* go = Plane({0, 500, 0}, false);
    auto* pilot = go->AddComponent<FlylayControl>();
    Frames(1);
    GameObject* right = GameObject::Create("RightTip");
    // The pieces are not children of the plane. At x 4 and -4 they lie on either side of it, as it
    // stands at x 0.
    right->transform().setPosition({4, 500, 0});
    GameObject* left = GameObject::Create("LeftTip");
    left->transform().setPosition({-4, 500, 0});
    Log::StartCapture();
    pilot->effectwing(&right->transform());
    pilot->effectwing(&right->transform());
    std::string log = Log::StopCapture();
    Flylay& f = FlightOf(go);
    EXPECT_NEAR(f.rkanat, 0.81f, 1e-6f);
    // The left factor is negative, starting at -1, and a broken piece moves it towards zero, to
    // -0.9.
    EXPECT_FLOAT_EQ(f.lkanat, -1);
    EXPECT_NEAR(f.m_Lift, 0.002f * 0.36f, 1e-7f);
    EXPECT_NEAR(f.m_AerodynamicEffect, 0.02f * 0.36f, 1e-7f);
    EXPECT_NE(log.find("0.81 -1"), std::string::npos) << log;
    pilot->effectwing(&left->transform());
    EXPECT_NEAR(f.lkanat, -0.9f, 1e-6f);
    pilot->effectwing(nullptr);
    EXPECT_NEAR(f.m_Lift, 0.002f * 0.216f, 1e-7f) << "a piece already gone changes nothing";
}

TEST_F(PilotTest, APilotWithoutFlightModelOrBodyLogsOnceAndDoesNothing) {
    struct Case {
        bool flylay, body, autopilot;
        const char* says;
    };
    Case cases[] = {{false, true, false, "no Flylay"}, {true, false, false, "no Rigidbody"},
                    {false, true, true, "no Flylay"},  {true, false, true, "no Rigidbody"}};
    for (const Case& c : cases) {
        SetUp();
        GameObject* go = GameObject::Create("Plane");
        go->transform().setPosition({0, 100, 0});
        // Without gravity the body has no reason to move, so the exact zero velocity below shows
        // that the pilot applied nothing.
        if (c.body) go->AddComponent<Rigidbody>()->useGravity = false;
        if (c.flylay) go->AddComponent<Flylay>();
        GameObject* target = GameObject::Create("Target");
        if (c.autopilot) {
            go->AddComponent<Flylayai>()->SetTarget(&target->transform());
        } else {
            go->AddComponent<FlylayControl>();
        }
        CrossInput::SetAxis(CrossInput::Axis::Vertical, 1);
        Log::StartCapture();
        Frames(5);
        std::string log = Log::StopCapture();
        // Every line logged in the five frames is counted, so a message repeated each frame fails,
        // and so does a second one from another component.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find(c.says), std::string::npos) << log;
        if (auto* rb = go->GetComponent<Rigidbody>()) EXPECT_EQ(rb->velocity(), Vector3::zero());
        if (auto* f = go->GetComponent<Flylay>()) EXPECT_FLOAT_EQ(f->EnginePower, 0);
    }
}

TEST_F(PilotTest, ReadoutsFollowTheAeroplaneInPlayAcrossSceneLoads) {
    GameObject* go = Plane({0, 500, 0}, false, 0, 0);
    go->tag = "Player";
    go->GetComponent<Flylay>()->m_DragIncreaseFactor = 0;
    go->AddComponent<FlylayControl>();
    Frames(1);
    // 50.1 m/s is 180.36 km/h, which leaves room for a slight loss of speed before the readout
    // would drop below 180.
    BodyOf(go).setVelocity({0, 0, 50.1f});
    Frames(2);
    EXPECT_EQ(GameGUI::Get("speed").AsString(), "180 kmh");
    EXPECT_EQ(GameGUI::Get("altitude").AsString(), "500");
    // The aeroplane has to outlive the loads, since the level file holds nothing but a
    // GameManager.
    DontDestroyOnLoad(go);
    TestFolder dir("airfield");
    std::string level = dir.Write("level.json", R"({ "name": "level", "objects": [
        { "name": "GM", "components": [ { "type": "GameManager" } ] } ] })");
    // The second pass replaces the level with itself, so the new GameManager has to pick up the
    // surviving aeroplane again.
    for (int load = 0; load < 2; ++load) {
        Engine::Get().LoadScene(level);
        Frames(2);
        ASSERT_EQ(Engine::Get().activeScene().name(), "level");
        EXPECT_EQ(GameGUI::Get("speed").AsString(), "180 kmh") << "load " << load;
        EXPECT_EQ(GameGUI::Get("altitude").AsString(), "500") << "load " << load;
    }
}

TEST_F(PilotTest, AutopilotClimbsStraightOutPastTakeoffHeightThenTurnsAndCloses) {
    Ground();
    GameObject* go = Trainer({0, 6, 0});
    auto* ai = go->AddComponent<Flylayai>();
    GameObject* target = GameObject::Create("Target");
    // The target is 150 m to the right, so a turn begun too early would show as a roll input
    // during the climb.
    target->transform().setPosition({150, 80, 900});
    ai->SetTarget(&target->transform());
    Frames(1);
    BodyOf(go).setVelocity({0, 0, 55});
    Flylay& f = FlightOf(go);
    int climbSteps = 0;
    // The step limit ends the loop if the height is never reached. The step that sets m_TakenOff
    // is still checked for zero roll and yaw, so the turn may begin in the following step at the
    // earliest.
    while (!ai->m_TakenOff && climbSteps < 1000) {
        Frames(1);
        ++climbSteps;
        EXPECT_FLOAT_EQ(f.RollInput, 0) << "no turn during the climb-out, step " << climbSteps;
        EXPECT_FLOAT_EQ(f.YawInput, 0);
        EXPECT_FLOAT_EQ(f.ThrottleInput, 0.5f);
    }
    ASSERT_TRUE(ai->m_TakenOff);
    EXPECT_GT(f.Altitude, 20);
    EXPECT_LT(std::abs(go->transform().position().x), 3) << "straight out";
    float start = Vector3::Distance(go->transform().position(), target->transform().position());
    float closest = start;
    Frames(1);
    EXPECT_GT(f.RollInput, 0) << "the target lies to the right";
    for (int i = 0; i < 1500; ++i) {
        Frames(1);
        // The smallest distance is kept because the plane may fly past the target and be far away
        // again when the loop ends.
        closest = std::min(closest, Vector3::Distance(go->transform().position(), target->transform().position()));
    }
    EXPECT_LT(closest, start / 10) << "it closed on the target from " << start << " m";
    EXPECT_TRUE(ai->m_TakenOff) << "it never returns to the climb-out";
    ai->Reset();
    EXPECT_FALSE(ai->m_TakenOff);
}

TEST_F(PilotTest, AutopilotWithoutTargetCoastsAndOneBehindItGivesFullYaw) {
    GameObject* go = Plane({0, 500, 0});
    auto* ai = go->AddComponent<Flylayai>();
    Frames(1);
    BodyOf(go).setVelocity({0, 0, 50});
    Frames(1);
    Flylay& f = FlightOf(go);
    EXPECT_FLOAT_EQ(f.ThrottleInput, 0) << "idle: zero throttle";
    EXPECT_FLOAT_EQ(f.RollInput, 0);
    GameObject* target = GameObject::Create("Target");
    // Behind and 1 m to the side, the target lies at almost half a turn from the nose, about 3.14
    // rad. The sign depends on tiny sideways differences, so the sizes are compared.
    target->transform().setPosition({1, 500, -300});
    ai->SetTarget(&target->transform());
    // Skips the climb-out, which would hold the yaw at zero. With the wander distance at zero as
    // well, the plane steers at the target itself and not at a point beside it.
    ai->m_TakenOff = true;
    ai->m_LateralWanderDistance = 0;
    Frames(1);
    Flylayai::Inputs in = ai->Steer(target->transform().position());
    EXPECT_NEAR(std::abs(in.yaw), Mathf::PI, 0.05f) << "the yaw angle is not limited";
    EXPECT_FLOAT_EQ(std::abs(f.YawInput), 1) << "Move clamps it";
}
