// The aeroplane flight model: what thrust, lift, drag, alignment and control torque do to a body.
#include <cmath>

#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "tests/aircraft/PlaneRig.h"

using namespace tw;
using namespace planerig;

// Checks a flight model by building a plane, setting its speed or inputs and comparing the
// resulting motion and readouts with hand-computed values. Inputs reach the model in two ways:
// through the fields of a FixedPilot, which act while frames run, or through a direct call to
// Move, whose results are read back straight afterwards. Table-driven tests call SetUp at the top
// of the loop, so a case does not inherit the plane of the one before. A first frame usually runs
// before speeds and fields are set; one test calls Move ahead of that frame on purpose.
TW_COMPONENT(FixedPilot, Behaviour)

namespace {
class FlylayTest : public ::testing::Test {
protected:
    // Googletest runs this once per test, and the loops over cases call it again by hand. Pointers
    // obtained before such a call belong to the previous case, so the loops fetch the plane, pilot
    // and model anew.
    void SetUp() override { Engine::Reset(); }
    // Every frame lasts Dt, 0.02 s, so frame counts convert directly to time: 50 frames are one
    // second.
    static void Frames(int n) { Engine::Get().RunFrames(n, Dt); }
    static bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
};
} // namespace

// Full roll, pitch and yaw are held throughout, so any torque that leaks through below 1 m/s would
// show up as spin.
TEST_F(FlylayTest, ThrottleAloneGivesNoLiftOrControlTorqueUntilFasterThanOneMetrePerSecond) {
    GameObject* go = Plane({0, 100, 0}, false);
    auto* pilot = go->AddComponent<FixedPilot>();
    pilot->roll = 1;
    pilot->pitch = 1;
    pilot->yaw = 1;
    pilot->throttle = 0.005f; // 0.2 of thrust: 100 N on 250 kg, 0.4 m/s² along the nose
    Frames(1);
    Rigidbody& rb = BodyOf(go);
    Flylay& f = FlightOf(go);
    int slow = 0;
    // At 0.4 m/s² the plane needs about 2.5 s, or 125 steps, to pass 1 m/s, and a little longer
    // with drag. The cap of 500 ends the loop if it never gets there, and the check on the upper
    // bound then fails.
    while (rb.velocity().magnitude() <= 1 && slow < 500) {
        EXPECT_FLOAT_EQ(f.m_AeroFactor, 0) << "step " << slow;
        EXPECT_NEAR(rb.angularVelocity().magnitude(), 0, 1e-5f) << "no control torque, step " << slow;
        EXPECT_NEAR(rb.velocity().y, 0, 1e-5f) << "no lift, step " << slow;
        EXPECT_NEAR(rb.velocity().x, 0, 1e-5f);
        Frames(1);
        ++slow;
    }
    EXPECT_GT(slow, 100) << "thrust alone took it past 1 m/s";
    EXPECT_LT(slow, 500);
    // The loop ends on the step that carried the speed past 1 m/s, so further steps are needed for
    // the model to act on that speed.
    Frames(2);
    // The plane has only been pushed along its nose, so velocity and nose point the same way and
    // the factor comes out at its full value of 1.
    EXPECT_NEAR(f.m_AeroFactor, 1, 1e-3f) << "past 1 m/s the nose is aligned with the flight path";
    EXPECT_GT(rb.angularVelocity().magnitude(), 1e-3f) << "and the controls bite";
}

TEST_F(FlylayTest, ReadoutsFollowTheClampedInputsThrottleAndImmobiliser) {
    // The first five fields are what the case does; the last five are what the model must show
    // after one Move.
    struct Case {
        float roll, pitch, yaw, throttle;
        bool immobilized;
        float rollIn, pitchIn, yawIn, throttleIn, power;
    };
    // Power is the throttle in use times 40: -0.01 gives -0.4, and the immobilised -0.5 gives -20
    // although the pilot sends 1.
    Case cases[] = {
        {0, 0, 0, -1, false, 0, 0, 0, -1, -40},           // reverse thrust with the defaults
        {2, -3, 5, 7, false, 1, -1, 1, 1, 40},            // clamped before use and shown clamped
        {0.25f, 0, 0, 1, true, 0.25f, 0, 0, -0.5f, -20},  // immobilised: -0.5 whatever the pilot sends
        {0, 0, 0, -0.01f, false, 0, 0, 0, -0.01f, -0.4f},
    };
    for (const Case& c : cases) {
        SetUp();
        GameObject* go = Plane({0, 100, 0}, false);
        Frames(1);
        Flylay& f = FlightOf(go);
        // Immobilize has to come before Move, because the override is applied while Move takes in
        // the throttle.
        if (c.immobilized) f.Immobilize();
        f.Move(c.roll, c.pitch, c.yaw, c.throttle, false);
        EXPECT_FLOAT_EQ(f.RollInput, c.rollIn) << c.roll;
        EXPECT_FLOAT_EQ(f.PitchInput, c.pitchIn) << c.pitch;
        EXPECT_FLOAT_EQ(f.YawInput, c.yawIn) << c.yaw;
        EXPECT_FLOAT_EQ(f.ThrottleInput, c.throttleIn) << c.throttle;
        EXPECT_FLOAT_EQ(f.Throttle, c.throttleIn) << c.throttle;
        EXPECT_FLOAT_EQ(f.EnginePower, c.power) << c.throttle;
        // Runs for every case, so it also shows that Reset does no harm to a plane that was never
        // immobilised. In the immobilised case the throttle would otherwise stay at -0.5 instead
        // of 0.3.
        f.Reset();
        f.Move(0, 0, 0, 0.3f, false);
        EXPECT_FLOAT_EQ(f.Throttle, 0.3f) << "Reset lets the pilot's throttle through again";
    }
}

// Drag is (0.05 + 0.001 · speed), times 3 with the air brakes: at 100 m/s 0.15, braked 0.45.
// Angular drag is 0.6 times the forward speed, so 40 m/s gives 24.
TEST_F(FlylayTest, DragGrowsWithSpeedAndAirBrakesAndAngularDragWithForwardSpeed) {
    struct Case {
        // For {30, 0, 40} the two speeds differ: drag uses the full 50 m/s, giving 0.05 + 0.05 =
        // 0.1, while angular drag uses the 40 m/s along the nose.
        Vector3 velocity;  // (m/s) world, the plane facing +Z
        bool airBrakes;
        float drag, angularDrag, forwardSpeed;
    };
    // Base drag 0.05 and angular drag 0.6; 0.001 per m/s more drag.
    Case cases[] = {
        {{0, 0, 100}, false, 0.15f, 60, 100},
        {{0, 0, 100}, true, 0.45f, 60, 100},
        {{0, 0, -50}, false, 0.1f, 0, 0},  // flying backwards: no forward speed, no angular drag
        {{30, 0, 40}, false, 0.1f, 24, 40},
    };
    for (const Case& c : cases) {
        SetUp();
        GameObject* go = Plane({0, 100, 0}, false);
        Frames(1);
        BodyOf(go).setVelocity(c.velocity);
        // Move writes the drag to the body itself, so the values are read without running another
        // frame.
        FlightOf(go).Move(0, 0, 0, 0, c.airBrakes);
        EXPECT_NEAR(BodyOf(go).drag, c.drag, 1e-4f) << c.velocity.x << " " << c.velocity.z;
        EXPECT_NEAR(BodyOf(go).angularDrag, c.angularDrag, 1e-3f);
        EXPECT_NEAR(FlightOf(go).ForwardSpeed, c.forwardSpeed, 1e-3f);
    }
}

TEST_F(FlylayTest, LiftRisesWithSpeedThenFallsToNothingAtTheZeroLiftSpeed) {
    struct Case {
        float speed;   // (m/s) along the nose
        float climb;   // (m/s) vertical speed gained in one step, gravity off
    };
    // lift = 500 · v² · 0.002 · (1 - v / 300); Δv = lift / 250 kg · 0.02 s, less drag's share.
    Case cases[] = {{0.5f, 0}, {60, 0.2304f}, {150, 0.9f}, {300, 0}, {400, 0}};
    for (const Case& c : cases) {
        SetUp();
        // The last two arguments set the base drag and angular drag to zero, leaving just the part
        // of the drag that grows with speed.
        GameObject* go = Plane({0, 100, 0}, false, 0, 0);
        auto* pilot = go->AddComponent<FixedPilot>();
        Frames(1);
        BodyOf(go).setVelocity({0, 0, c.speed});
        Frames(1);
        (void)pilot;
        // The tolerance covers that remaining drag: at 150 m/s it is 0.15 per second, which takes
        // about 0.003 of the 0.9 m/s gained.
        EXPECT_NEAR(BodyOf(go).velocity().y, c.climb, 3e-3f) << c.speed << " m/s";
    }
}

// The slip closes from both sides: the velocity is bent towards the nose and the nose swings
// towards the velocity. The two checks at the end look at the joint result and at the nose's own
// share.
TEST_F(FlylayTest, AlignmentTurnsTheVelocityAndTheNoseTowardsEachOther) {
    GameObject* go = Plane({0, 100, 0}, false, 0, 0);
    go->AddComponent<FixedPilot>();
    Frames(1);
    // Slipping 20 degrees to the right of the nose.
    Vector3 v = Quaternion::Euler(0, 20, 0) * Vector3(0, 0, 80);
    // The nose still points along +Z while the velocity has a rightward part of about 27 m/s, so
    // any later positive nose.x comes from the model.
    BodyOf(go).setVelocity(v);
    Frames(50);
    Vector3 nose = go->transform().forward();
    Vector3 path = BodyOf(go).velocity().normalized();
    EXPECT_LT(Vector3::Angle(nose, path), 10) << "one second of alignment halves the slip";
    EXPECT_GT(nose.x, 0) << "the nose swung a little towards the flight path";
}

TEST_F(FlylayTest, ControlTorqueRollsPitchesAndYawsTheWayTheInputsSay) {
    struct Case {
        float roll, pitch, yaw;
        Vector3 spin; // expected sign of the angular velocity in the plane's axes (x right, y up, z forward)
    };
    Case cases[] = {
        {1, 0, 0, {0, 0, -1}},  // right wing goes down
        {0, 1, 0, {1, 0, 0}},   // nose goes down
        {0, 0, 1, {0, 1, 0}},   // nose goes right
    };
    for (const Case& c : cases) {
        SetUp();
        GameObject* go = Plane({0, 100, 0}, false);
        auto* pilot = go->AddComponent<FixedPilot>();
        pilot->roll = c.roll;
        pilot->pitch = c.pitch;
        pilot->yaw = c.yaw;
        Frames(1);
        // The controls have no effect at or below 1 m/s, so the plane needs flying speed before
        // the inputs can turn it.
        BodyOf(go).setVelocity({0, 0, 60});
        Frames(10);
        // Angular velocity is held in world axes; turning it into the plane's axes keeps the
        // comparison right after the plane has started to rotate.
        Vector3 w = go->transform().InverseTransformDirection(BodyOf(go).angularVelocity());
        for (int i = 0; i < 3; ++i) {
            float expected = c.spin[i], got = w[i];
            // A zero in the table means the axis must stay nearly still, which catches
            // cross-coupling between controls. Otherwise the product is positive when the signs
            // agree: a spin of -0.02 against an expected -1 gives 0.02.
            if (expected == 0) {
                EXPECT_LT(std::abs(got), 0.05f) << "axis " << i << " for " << c.roll << c.pitch << c.yaw;
            } else {
                EXPECT_GT(got * expected, 0.01f) << "axis " << i << " for " << c.roll << c.pitch << c.yaw;
            }
        }
    }
}

TEST_F(FlylayTest, AShrunkenRightWingRollsThePlaneWithoutRollInput) {
    for (float rkanat : {1.0f, 0.9f}) {
        SetUp();
        GameObject* go = Plane({0, 300, 0}, false);
        auto* pilot = go->AddComponent<FixedPilot>();
        pilot->throttle = 1;
        Frames(1);
        // Both wings count equally at 1, the control case; at 0.9 the right side carries less lift
        // and the plane must roll with no input at all.
        FlightOf(go).rkanat = rkanat;
        BodyOf(go).setVelocity({0, 0, 60});
        Frames(25);
        Vector3 w = go->transform().InverseTransformDirection(BodyOf(go).angularVelocity());
        if (rkanat == 1) {
            EXPECT_LT(std::abs(w.z), 1e-3f) << "equal wing points: no rolling moment";
        } else {
            EXPECT_LT(w.z, -0.005f) << "the damaged right side drops";
        }
    }
}

// RollAngle is positive with the right wing down, the opposite sign to the Euler z angle, while
// PitchAngle is positive with the nose down, the same sign as Euler x. The heading of 70 degrees
// in the last case must not disturb either.
TEST_F(FlylayTest, AttitudeReadsBankAndPitchAndKeepsItsLastValuesWithTheNoseVertical) {
    struct Case {
        Vector3 euler;     // (deg) the plane's rotation
        float roll, pitch; // (rad) expected readouts
    };
    Case cases[] = {
        {{0, 0, -30}, 30 * Mathf::Deg2Rad, 0},   // right wing down
        {{0, 0, 30}, -30 * Mathf::Deg2Rad, 0},
        {{20, 0, 0}, 0, 20 * Mathf::Deg2Rad},    // nose below the horizon
        {{-15, 70, 0}, 0, -15 * Mathf::Deg2Rad},
    };
    for (const Case& c : cases) {
        SetUp();
        GameObject* go = Plane({0, 100, 0}, false);
        go->transform().setRotation(Quaternion::Euler(c.euler));
        Frames(1);
        FlightOf(go).Move(0, 0, 0, 0, false);
        EXPECT_NEAR(FlightOf(go).RollAngle, c.roll, 1e-3f) << c.euler.x << " " << c.euler.z;
        EXPECT_NEAR(FlightOf(go).PitchAngle, c.pitch, 1e-3f) << c.euler.x << " " << c.euler.z;
    }
}

// Covers attitudes and speeds for which a direction has zero length or no horizontal part, where a
// careless normalisation would spread NaN into the body.
TEST_F(FlylayTest, DegenerateDirectionsGiveZeroAndTheStepGoesOn) {
    struct Case {
        const char* what;
        Vector3 euler;    // (deg)
        Vector3 velocity; // (m/s) world
    };
    Case cases[] = {
        {"nose straight up", {-90, 0, 0}, {0, 0, 0}},
        {"nose straight down and diving", {90, 0, 0}, {0, -40, 0}},
        {"at rest", {0, 0, 0}, {0, 0, 0}},
        {"flying along the right wing", {0, 0, 0}, {40, 0, 0}},
    };
    for (const Case& c : cases) {
        SetUp();
        GameObject* go = Plane({0, 100, 0}, false, 0.05f, 0.6f);
        go->transform().setRotation(Quaternion::Euler(c.euler));
        auto* pilot = go->AddComponent<FixedPilot>();
        pilot->throttle = 1;
        pilot->roll = 0.5f;
        Frames(1);
        Flylay& f = FlightOf(go);
        // Marker values that a level or vertical plane would not produce by itself, so a readout
        // that was kept can be told from one that was recomputed.
        f.RollAngle = 0.25f;
        f.PitchAngle = -0.5f;
        BodyOf(go).setVelocity(c.velocity);
        Frames(1);
        Rigidbody& rb = BodyOf(go);
        EXPECT_TRUE(Finite(rb.velocity())) << c.what;
        EXPECT_TRUE(Finite(rb.angularVelocity())) << c.what;
        EXPECT_TRUE(Finite(go->transform().position())) << c.what;
        EXPECT_TRUE(std::isfinite(f.RollAngle) && std::isfinite(f.PitchAngle)) << c.what;
        // Full throttle is worth 40 · 500 = 20000 N, or 1.6 m/s in one step on 250 kg. The bound
        // of 0.1 leaves ample room for drag and still fails if the step is abandoned early.
        EXPECT_GT(Vector3::Dot(rb.velocity() - c.velocity, go->transform().forward()), 0.1f)
            << c.what << ": the thrust of the step was applied";
        if (std::abs(c.euler.x) == 90) {
            EXPECT_FLOAT_EQ(f.RollAngle, 0.25f) << c.what << ": no horizon, the last bank stands";
            EXPECT_FLOAT_EQ(f.PitchAngle, -0.5f) << c.what;
        }
    }
}

TEST_F(FlylayTest, AltitudeIsTheHeightAboveGroundAndTheWorldHeightWithinTenMetres) {
    struct Case {
        float y, altitude; // (m)
    };
    // At 16 m the ground is 11 m below, so 11 is shown. At 8 m it is just 3 m below, within ten
    // metres, so the world height of 8 is shown instead.
    Case cases[] = {{50, 45}, {16, 11}, {8, 8}, {2, 2}}; // ground top at 5 m
    for (const Case& c : cases) {
        SetUp();
        // The ground is laid after SetUp, since resetting the engine would discard it.
        Ground(5);
        GameObject* go = Plane({0, c.y, 0}, false);
        Frames(1);
        FlightOf(go).Move(0, 0, 0, 0, false);
        EXPECT_NEAR(FlightOf(go).Altitude, c.altitude, 1e-3f) << "at " << c.y;
    }
}

TEST_F(FlylayTest, WithoutARigidbodyMoveLogsOnceAndDoesNothing) {
    GameObject* go = GameObject::Create("Plane");
    auto* f = go->AddComponent<Flylay>();
    // The first frame runs before the capture starts, so start-up messages do not enter the count.
    Frames(1);
    Log::StartCapture();
    for (int i = 0; i < 3; ++i) f->Move(1, 1, 1, 1, false);
    std::string log = Log::StopCapture();
    // Counts every captured line, not just the expected message, so three calls must leave one
    // line in total.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("no Rigidbody"), std::string::npos) << log;
    EXPECT_FLOAT_EQ(f->EnginePower, 0);
}

TEST_F(FlylayTest, AMoveBeforeTheFirstFrameKeepsTheScenesDragAsTheBase) {
    GameObject* go = Plane({0, 100, 0}, false);
    BodyOf(go).setVelocity({0, 0, 100});
    FlightOf(go).Move(0, 0, 0, 0, true); // drag 0.15, times 3 for the air brakes
    EXPECT_NEAR(BodyOf(go).drag, 0.45f, 1e-4f);
    // The body carries the braked drag of 0.45 when this frame runs. Taking the base from the body
    // now would store 0.45 and let the drag build on itself at later Moves.
    Frames(1);
    EXPECT_FLOAT_EQ(FlightOf(go).m_OriginalDrag, 0.05f) << "the first frame does not take the braked drag as the base";
    EXPECT_FLOAT_EQ(FlightOf(go).m_OriginalAngularDrag, 0.6f);
}
