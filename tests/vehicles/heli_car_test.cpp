// The rotor car: its wheels on the throttle slider, the rotor's spool and stop, the levelling
// prediction and the lift that pushes an upturned car away from the ground.
#include <cmath>

#include <gtest/gtest.h>

#include "core/GameGUI.h"
#include "input/CrossInput.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "tests/vehicles/CarRig.h"
#include "vehicles/HeliCar.h"

using namespace tw;
using namespace carrig;

namespace {
// The static engine, action and input state is cleared before each test, as in any test that
// drives cars. The log is silenced for the length of a test and TearDown turns it back on, so the
// setting does not leak into other tests of the same program.
class HeliCarTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        GameGUI::Clear();
        CrossInput::axisn = {};
        CrossInput::axis.clear();
        Log::SetQuiet(true);
    }
    void TearDown() override { Log::SetQuiet(false); }
    static void Frames(int n) { Engine::Get().RunFrames(n, Dt); }
};
} // namespace

TEST_F(HeliCarTest, TheSliderDrivesEveryWheelOrHoldsTheCar) {
    struct Case {
        float slider;
        float motor, brake; // in units of Torque
    };
    // A slider at or below 0 gives no drive and a brake of 50 times Torque, so -0.5 acts just like
    // 0 and there is no reverse. Above 0 the brake is off and the drive is the slider times
    // Torque.
    for (Case c : {Case{0, 0, 50}, Case{-0.5f, 0, 50}, Case{0.5f, 0.5f, 0}, Case{1, 1, 0}}) {
        SetUp();
        HeliCar* car = Car<HeliCar>({0, 50, 0}, false);
        CrossInput::SetAxis("Throttle", c.slider);
        Frames(2);
        for (const SimpleLand::Wheel& w : car->wheels) {
            EXPECT_FLOAT_EQ(w.collider->motorTorque, c.motor * car->Torque) << "slider " << c.slider;
            EXPECT_FLOAT_EQ(w.collider->brakeTorque, c.brake * car->Torque) << "slider " << c.slider;
        }
        EXPECT_EQ(car->speed, 0) << "the rotor car keeps no speed of its own";
    }
}

TEST_F(HeliCarTest, TheRotorSpoolsWithTheSliderAndStopsAtOnceWhenFolded) {
    HeliCar* car = Car<HeliCar>({0, 50, 0});
    CrossInput::SetAxis("Throttle", 1);
    car->SetFly(true);
    Frames(150);
    EXPECT_GT(car->propspeed, 1800);
    EXPECT_LE(car->propspeed, HeliCar::MaxRotor);
    // Kept as the baseline for the fall that is measured after folding.
    float vy = Body(*car).velocity().y;
    EXPECT_GT(vy, 0) << "full rotor lifts at twice gravity";
    car->SetFly(false);
    // Read before another frame runs: SetFly itself has to zero both speeds, without the rotor
    // winding down.
    EXPECT_EQ(car->propspeed, 0);
    EXPECT_EQ(car->propupspeed, 0);
    // Half a second of free fall takes off nearly 5 m/s, so a drop of 3 leaves some margin and
    // still rules out remaining lift.
    Frames(25);
    EXPECT_LT(Body(*car).velocity().y, vy - 3) << "no lift: it falls";
}

TEST_F(HeliCarTest, LevellingLooksAheadAndReversesUpsideDown) {
    // A spin of 1 rad/s is 57.296 degrees a second, and the lead is 0.4 of that.
    EXPECT_NEAR(HeliCar::LeadAngle(1), 22.918f, 0.01f);
    // Level takes the car's up direction and its spin. A positive turn about forward tips the up
    // direction to the left, so these cars lean 20 and 160 degrees that way, both without spin.
    HeliCar::Levelling upright = HeliCar::Level(Quaternion::AngleAxis(20, Vector3::forward()) * Vector3::up(), {});
    HeliCar::Levelling upturned = HeliCar::Level(Quaternion::AngleAxis(160, Vector3::forward()) * Vector3::up(), {});
    EXPECT_FLOAT_EQ(upright.lift, 0.5f);
    EXPECT_FLOAT_EQ(upturned.lift, -0.5f) << "pushed away from the ground, not into it";
    EXPECT_LT(upright.torque.z, 0) << "rolled left, it is turned back right";
    EXPECT_GT(upturned.torque.z, 0) << "upside down it steadies the car on its roof, where the reversed lift holds it";
    // Spinning towards level, the prediction sees it past level already and brakes the roll.
    HeliCar::Levelling spinning = HeliCar::Level(Quaternion::AngleAxis(10, Vector3::forward()) * Vector3::up(),
                                                 {0, 0, -1});
    // At 1 rad/s the lead is 22.9 degrees, so a car 10 degrees to the left is predicted 12.9
    // degrees to the right. The torque therefore acts against the spin, with the opposite sign to
    // that of the resting car above.
    EXPECT_GT(spinning.torque.z, 0);
}
