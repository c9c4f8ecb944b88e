// The driving kit on the real frame loop and real Bullet: inputs, speed, engine and gearbox,
// differential, brakes, anti-roll bars, drag, the upright reset, the wheel fold and its hooks.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/KitCar.h"
#include "tests/support/TestFolder.h"

using namespace tw;

namespace {
using namespace kitcar;

// Drives the vehicle controller through the engine's frame loop and checks what comes out at the
// wheels, the body and the visuals. A typical test builds a car, sets its tuning or inputs, runs
// frames so the controller and physics act on them, then reads results back by wheel index in the
// order FL, FR, RL, RR. SetUp resets the engine before each test. Table-driven tests that need a
// fresh world call it again per case, so a car pointer from an earlier case must not be used after
// that.
class DriveKitTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
};
} // namespace

TEST_F(DriveKitTest, InputsAreClampedAndNonFiniteReadsAsZero) {
    // Columns are steer, throttle, brake, handbrake. The first two clamp to -1..1 and the last two
    // to 0..1, so a brake of -1 becomes 0. Infinity reads as 0, not as the nearest limit.
    struct Case {
        float in[4];
        float out[4];
    };
    const float nan = std::nanf(""), inf = INFINITY;
    std::vector<Case> cases = {
        {{0.5f, -0.25f, 0.75f, 1}, {0.5f, -0.25f, 0.75f, 1}},
        {{2, -3, 5, 9}, {1, -1, 1, 1}},
        {{-2, 3, -1, -0.5f}, {-1, 1, 0, 0}},
        {{nan, inf, -inf, nan}, {0, 0, 0, 0}},
    };
    VehicleController* car = Car({0, 50, 0}, 'F', false);
    for (const Case& c : cases) {
        car->SetInput(c.in[0], c.in[1], c.in[2], c.in[3]);
        // Exact comparison works because the fractions used are exact in binary. No frame runs in
        // between, so the getters must already give the clamped values right after SetInput.
        EXPECT_EQ(car->steerInput(), c.out[0]);
        EXPECT_EQ(car->throttleInput(), c.out[1]);
        EXPECT_EQ(car->brakeInput(), c.out[2]);
        EXPECT_EQ(car->handbrakeInput(), c.out[3]);
    }
}

TEST_F(DriveKitTest, SpeedIsSignedAlongTheCarsForwardAxis) {
    // Speed is the velocity projected on the car's forward axis, not its length: {3, 5, 4} at yaw
    // 0 gives 4, though the vector is about 7.07 long. At yaw 180 forward is -Z, so moving along
    // +Z reads as -10.
    struct Case {
        float yaw;        // (deg) of the car
        Vector3 velocity; // (m/s) world
        float speed;      // (m/s)
    };
    std::vector<Case> cases = {
        {0, {0, 0, 10}, 10},
        {0, {0, 0, -4}, -4},
        {0, {7, 0, 0}, 0},          // sliding sideways is no speed along the car
        {90, {10, 0, 0}, 10},       // heading +X
        {180, {0, 0, 10}, -10},
        {0, {3, 5, 4}, 4},
    };
    for (const Case& c : cases) {
        SetUp();
        VehicleController* car = Car({0, 50, 0}, 'F', false);
        car->transform()->setRotation(Quaternion::Euler(0, c.yaw, 0));
        Frames(1);
        // The velocity is set after the frame and read with no further step, so no force can
        // change it before the check.
        Body(*car).setVelocity(c.velocity);
        EXPECT_NEAR(car->speed(), c.speed, 1e-4f) << "yaw " << c.yaw;
    }
}

TEST_F(DriveKitTest, OpenDifferentialSplitsTorqueEquallyOverTheDrivenWheels) {
    struct Case {
        char drive;
        float frontShare;
        float share[4]; // of the wheel torque, FL FR RL RR
    };
    // Each row's shares add up to 1. With all wheels driven and a front share of 0.3, each front
    // wheel gets 0.3 / 2 = 0.15 and each rear wheel 0.7 / 2 = 0.35.
    std::vector<Case> cases = {
        {'F', 0.5f, {0.5f, 0.5f, 0, 0}},
        {'R', 0.5f, {0, 0, 0.5f, 0.5f}},
        {'A', 0.5f, {0.25f, 0.25f, 0.25f, 0.25f}},
        {'A', 0.3f, {0.15f, 0.15f, 0.35f, 0.35f}},
        {'F', 0.1f, {0.5f, 0.5f, 0, 0}}, // the share only splits between two driven axles
    };
    for (const Case& c : cases) {
        SetUp();
        VehicleController* car = Car({0, 50, 0}, c.drive, false);
        car->frontTorqueShare = c.frontShare;
        car->SetInput(0, 1, 0, 0);
        Frames(1);
        // At rest the engine idles in first gear.
        float total = car->torqueCurve.Evaluate(car->idleRpm) * car->gearRatios[0] * car->finalDrive *
                      car->drivetrainEfficiency;
        for (int i = 0; i < 4; ++i) {
            // The expected total is built from the car's own curve, ratios and efficiency, so
            // retuning those values does not break the test.
            EXPECT_NEAR(W(*car, i).motorTorque, total * c.share[i], 0.01f) << c.drive << " wheel " << i;
        }
    }
}

TEST_F(DriveKitTest, BrakesFollowTheBalanceAndTheHandbrakeHoldsTheRear) {
    struct Case {
        float brake, handbrake, balance;
        float torque[4]; // (N·m) FL FR RL RR with 4000 N·m in all and 2500 N·m of handbrake
    };
    // The foot brake's 4000 N·m is split by the balance, then halved per axle: at 0.7 the front
    // wheels get 4000 * 0.7 / 2 = 1400 each and the rear 4000 * 0.3 / 2 = 600. The handbrake's
    // 2500 N·m applies to each rear wheel in full. In the last row balance 1 leaves the rear no
    // foot brake, so 2500 is the handbrake alone.
    std::vector<Case> cases = {
        {1, 0, 0.7f, {1400, 1400, 600, 600}},
        {0.5f, 0, 0.5f, {500, 500, 500, 500}},
        {0, 1, 0.7f, {0, 0, 2500, 2500}},
        {1, 1, 1, {2000, 2000, 2500, 2500}},
    };
    for (const Case& c : cases) {
        SetUp();
        VehicleController* car = Car({0, 50, 0}, 'F', false);
        car->brakeBalance = c.balance;
        car->SetInput(0, 0, c.brake, c.handbrake);
        Frames(1);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(W(*car, i).brakeTorque, c.torque[i], 0.01f) << "brake " << c.brake << " wheel " << i;
        }
    }
}

TEST_F(DriveKitTest, SteeringLockNarrowsWithSpeedAndOnlyTheSteeredWheelsTurn) {
    struct Case {
        float steer, speed; // (m/s)
        float angle;        // (deg) 35 / (1 + speed / 20)
    };
    // At 20 m/s the lock is 35 / (1 + 1) = 17.5 degrees, and at 60 m/s it is 35 / (1 + 3) = 8.75.
    // The sign follows the steer input.
    std::vector<Case> cases = {{1, 0, 35}, {-1, 0, -35}, {0.5f, 0, 17.5f}, {1, 20, 17.5f}, {-1, 60, -8.75f}};
    for (const Case& c : cases) {
        SetUp();
        VehicleController* car = Car({0, 50, 0}, 'F', false);
        Frames(1);
        // The speed must be in place before the next frame, because that frame works out the
        // steering angle from it.
        Body(*car).setVelocity({0, 0, c.speed});
        car->SetInput(c.steer, 0, 0, 0);
        Frames(1);
        EXPECT_NEAR(W(*car, 0).steerAngle, c.angle, 0.05f) << c.steer << " at " << c.speed;
        EXPECT_NEAR(W(*car, 1).steerAngle, c.angle, 0.05f);
        EXPECT_EQ(W(*car, 2).steerAngle, 0);
        EXPECT_EQ(W(*car, 3).steerAngle, 0);
    }
}

TEST_F(DriveKitTest, GearboxShiftsUpUnderThrottleAndDownWhenSlowing) {
    Ground(2500);
    // The car starts far back on -Z and drives towards +Z, which leaves it room for the whole
    // full-throttle run.
    VehicleController* car = Car({0, 0.02f, -1100});
    car->SetInput(0, 1, 0, 0);
    int highest = 1, previous = 1;
    for (int i = 0; i < 1500; ++i) {
        Frames(1);
        // Comparing with the previous frame catches a box that hunts between two gears, which a
        // check on the final gear alone would miss.
        EXPECT_GE(car->gear(), previous) << "no downshift under full throttle on the flat, step " << i;
        EXPECT_LE(car->gear(), 5);
        previous = car->gear();
        highest = std::max(highest, car->gear());
    }
    EXPECT_GE(highest, 4) << "30 s of full throttle reach the upper gears";
    // Stopping uses the brake input with zero throttle. Negative throttle would go on into
    // reverse, and the box would not end in first.
    car->SetInput(0, 0, 1, 0);
    Frames(500);
    EXPECT_LT(std::abs(car->speed()), 0.5f);
    EXPECT_EQ(car->gear(), 1) << "stopped, the box is back in first";
}

TEST_F(DriveKitTest, ThrottleAgainstTheMotionBrakesThenReverses) {
    Ground();
    VehicleController* car = Car({0, 0.02f, 0});
    // One second on the ground lets the suspension settle before the car is given its speed.
    Frames(50);
    Body(*car).setVelocity({0, 0, 10});
    car->SetInput(0, -1, 0, 0);
    Frames(1);
    EXPECT_GT(W(*car, 0).brakeTorque, 0) << "rolling forward at 10 m/s, negative throttle brakes";
    EXPECT_EQ(W(*car, 0).motorTorque, 0);
    EXPECT_EQ(car->gear(), 1);
    // Both extremes start at 0, so a final maximum of exactly 0 means no frame gave forward
    // torque, while the minimum has to drop below 0 once reverse drives.
    float most = 0, least = 0; // (N·m) of motor torque on a front wheel
    for (int i = 0; i < 300; ++i) {
        Frames(1);
        most = std::max(most, W(*car, 0).motorTorque);
        least = std::min(least, W(*car, 0).motorTorque);
    }
    EXPECT_EQ(car->gear(), -1);
    EXPECT_EQ(most, 0) << "never driving forward";
    EXPECT_LT(least, 0);
    EXPECT_LT(car->speed(), -2) << "then it reverses";
}

TEST_F(DriveKitTest, AirDragAndDownforceGrowWithTheSquareOfSpeed) {
    struct Case {
        float speed; // (m/s) forward
    };
    for (const Case& c : std::vector<Case>{{10}, {30}, {50}}) {
        SetUp();
        VehicleController* car = Car({0, 50, 0}, 'F', false);
        Frames(1);
        Body(*car).setVelocity({0, 0, c.speed});
        Frames(1);
        Vector3 v = Body(*car).velocity();
        // Each force changes the speed by force / mass * Dt in one frame, with a mass of 1300 kg.
        // From 10 to 50 m/s both forces must grow 25 times.
        float drag = car->airDrag * c.speed * c.speed, down = car->downforce * c.speed * c.speed; // (N)
        EXPECT_NEAR(c.speed - v.z, drag / 1300 * Dt, 2e-4f) << c.speed;
        // Only downforce is in the expected fall, so this car has to be free of gravity: one 0.02
        // s step of it would add about 0.2 m/s, far beyond the tolerance.
        EXPECT_NEAR(-v.y, down / 1300 * Dt, 2e-4f) << c.speed;
    }
}

TEST_F(DriveKitTest, AntiRollBarsResistBodyRoll) {
    struct Case {
        float front, rear; // (N/m)
    };
    std::vector<float> rolls;
    // Stiffness rises from case to case, with no bars as the baseline, and the checks after the
    // loop rely on this order.
    for (const Case& c : std::vector<Case>{{0, 0}, {9000, 6000}, {30000, 20000}}) {
        SetUp();
        Ground();
        VehicleController* car = Car({0, 0.02f, 0});
        car->antiRollFront = c.front;
        car->antiRollRear = c.rear;
        Frames(50);
        // The force is applied again before every frame to keep the pull steady. It equals 0.6 of
        // the car's weight, about 7650 N.
        for (int i = 0; i < 50; ++i) {
            // A steady sideways pull at the centre of mass, as a turn gives.
            Body(*car).AddForce({0.6f * 1300 * 9.81f, 0, 0});
            Frames(1);
        }
        rolls.push_back(std::abs(Vector3::SignedAngle(Vector3::up(), car->transform()->up(), Vector3::forward())));
    }
    // The baseline must lean noticeably first, or the two comparisons below would say little about
    // the bars.
    EXPECT_GT(rolls[0], 0.5f) << "the pull leans the car";
    EXPECT_LT(rolls[1], rolls[0]);
    EXPECT_LT(rolls[2], rolls[1]);
}

TEST_F(DriveKitTest, ResetSetsTheCarOnItsWheelsWithoutThrowingIt) {
    struct Case {
        const char* name;
        Vector3 euler;   // (deg) before the reset
        float height;    // (m) of the car's origin before the reset
        float heading;   // (deg) expected afterwards
    };
    // Headings are compared within 0..360, so a yaw of -40 is expected as 320. The last case
    // starts below ground level and has to be raised, not lowered.
    std::vector<Case> cases = {
        {"on its roof", {0, 30, 180}, 1.0f, 30},
        {"on its side", {0, -40, 90}, 0.9f, 320},
        {"nose down", {80, 0, 0}, 2.6f, 0},
        {"upright, sunk", {0, 10, 0}, -0.2f, 10},
    };
    for (const Case& c : cases) {
        SetUp();
        Ground();
        VehicleController* car = Car({0, c.height, 0});
        car->transform()->setRotation(Quaternion::Euler(c.euler));
        Frames(1);
        // Linear and angular motion are added on purpose, so the zero checks show that the reset
        // clears them. Those checks run before any further frame, so the reset must take effect at
        // once.
        Body(*car).setVelocity({3, 2, 1});
        Body(*car).setAngularVelocity({1, 2, 3});
        car->ResetUpright();
        Transform& t = *car->transform();
        EXPECT_NEAR(Vector3::Angle(t.up(), Vector3::up()), 0, 0.01f) << c.name;
        EXPECT_NEAR(std::fmod(t.eulerAngles().y + 360, 360), c.heading, 0.5f) << c.name;
        EXPECT_EQ(Body(*car).velocity(), Vector3::zero()) << c.name;
        EXPECT_EQ(Body(*car).angularVelocity(), Vector3::zero()) << c.name;
        // Fully extended wheels (0.41 - 0.2 - 0.31 below the origin) just clear the ground.
        EXPECT_NEAR(t.position().y, 0.1f + 0.02f, 0.01f) << c.name;
        // The peak height is tracked for 3 s after the reset. A car placed too low would start
        // with its springs compressed and be thrown upwards, passing the 0.13 m limit.
        float top = t.position().y;
        for (int i = 0; i < 150; ++i) {
            Frames(1);
            top = std::max(top, t.position().y);
        }
        EXPECT_LT(top, 0.1f + 0.02f + 0.01f) << c.name << ": never lifted off";
        EXPECT_LT(Body(*car).velocity().magnitude(), 0.05f) << c.name << ": settled";
        EXPECT_LT(Vector3::Angle(t.up(), Vector3::up()), 1) << c.name;
    }
}

TEST_F(DriveKitTest, ResetInTheAirKeepsTheHeightAndStopsTheCar) {
    Ground();
    VehicleController* car = Car({5, 20, 0});
    car->transform()->setRotation(Quaternion::Euler(0, 0, 120));
    // The car is left to fall for ten frames first, so the height to keep is the one just before
    // the reset, not the 20 m it started from.
    Frames(10);
    float y = car->transform()->position().y;
    car->ResetUpright();
    EXPECT_NEAR(car->transform()->position().y, y, 1e-4f);
    EXPECT_NEAR(car->transform()->position().x, 5, 1e-4f);
    EXPECT_EQ(Body(*car).velocity(), Vector3::zero());
}

TEST_F(DriveKitTest, FoldAngleTurnsLeftAndRightWheelsOppositeWaysAboutForward) {
    struct Case {
        float flyrot; // (deg)
        float yaw;    // (deg) of the car
    };
    // The yawed case shows that the fold turns about the car's own forward axis, not the world's
    // Z.
    for (const Case& c : std::vector<Case>{{0, 0}, {45, 0}, {90, 30}}) {
        SetUp();
        VehicleController* car = Car({0, 50, 0}, 'F', false);
        car->transform()->setRotation(Quaternion::Euler(0, c.yaw, 0));
        car->flyrot = c.flyrot;
        Frames(1);
        Vector3 forward = car->transform()->forward();
        for (int i = 0; i < 4; ++i) {
            Vector3 p;
            Quaternion q;
            // The collider's pose does not include the fold, so it serves as the reference: with
            // flyrot 45 the left visuals are turned +45 degrees from it and the right ones -45.
            W(*car, i).GetWorldPose(p, q);
            Transform& visual = *car->wheels[static_cast<size_t>(i)].visual;
            float sign = i % 2 ? -1.0f : 1.0f; // FL, RL left; FR, RR right
            // The visual's axle (its right) turned from the collider's by the fold, about forward.
            float turned = Vector3::SignedAngle(q * Vector3::right(), visual.rotation() * Vector3::right(), forward);
            EXPECT_NEAR(turned, sign * c.flyrot, 0.05f) << "flyrot " << c.flyrot << " wheel " << i;
            // The fold only rotates the visual; its position stays at the collider's wheel centre.
            EXPECT_LT(Vector3::Distance(visual.position(), p), 1e-4f);
        }
    }
}

TEST_F(DriveKitTest, CameraTargetIsTheCarUnlessOneIsSet) {
    VehicleController* car = Car({0, 50, 0}, 'F', false);
    EXPECT_EQ(car->GetCameraTarget(), car->transform());
    GameObject* mark = GameObject::Create("Mark");
    car->cameraTarget = &mark->transform();
    EXPECT_EQ(car->GetCameraTarget(), &mark->transform());
}

TEST_F(DriveKitTest, HooksRunOnCreationAndForACarCarriedAcrossALoad) {
    // The list is static because the hook's lambda captures nothing and stays registered after
    // this test returns, so what it writes to must outlive the call.
    static std::vector<std::string> seen;
    seen.clear();
    static bool added = false;
    // The hook is added once per process. If the test is repeated in the same run, a second
    // registration would record each car twice.
    if (!added) {
        VehicleController::AddCreatedHook([](VehicleController& c) { seen.push_back(c.gameObject()->name); });
        added = true;
    }
    VehicleController* carried = Car({0, 50, 0}, 'F', false);
    Frames(1);
    ASSERT_EQ(seen, std::vector<std::string>{"Car"});
    // The new name separates the entry made after the load from the one recorded at creation.
    carried->gameObject()->name = "Carried";
    // The car has to be marked before LoadScene, or it would be destroyed with the old scene.
    DontDestroyOnLoad(carried->gameObject());
    TestFolder dir("drivekit");
    Engine::Get().LoadScene(dir.Write("level.json", R"({ "name": "level", "objects": [
        { "name": "Parked", "components": [ { "type": "Rigidbody" }, { "type": "VehicleController" } ] } ] })"));
    Frames(2);
    ASSERT_EQ(Engine::Get().activeScene().name(), "level");
    EXPECT_EQ(seen, (std::vector<std::string>{"Car", "Parked", "Carried"}))
        << "the new scene's car on creation, the carried one again after the load";
}
