// The saucer: lift by throttle, the push along the ground, levelling, pointing straight up, and a
// parked saucer or one without a body.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "aircraft/Ufo.h"
#include "core/GameManager.h"
#include "tests/aircraft/AircraftRig.h"

using namespace tw;
using namespace aircraftrig;

namespace {
// These tests put saucers high in the air, set the input axes and check the motion after a number
// of physics steps. Half throttle balances gravity, so the tests of pushing and levelling use it
// to keep height out of the result. SetUp starts from a fresh world, and the throttle test calls
// it again for each case.
class SaucerTest : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
};
} // namespace

TEST_F(SaucerTest, ThrottleHalfHoversNoneFallsFreelyFullClimbsAtOneG) {
    struct Case {
        float throttle;
        float accel; // (m/s²) upwards
    };
    // The upward acceleration is G × (2 × throttle - 1): 0.75 gives half a G up, and zero leaves
    // gravity alone.
    for (const Case& c : std::vector<Case>{{0.5f, 0}, {0, -G}, {1, G}, {0.75f, G / 2}}) {
        SetUp();
        Ufo* u = Craft<Ufo>({0, 500, 0});
        CrossInput::SetAxis("Throttle", c.throttle);
        Frames(1);
        // Measured from after the first frame, so that the start-up step does not enter the
        // average over the next 50.
        float v0 = Body(*u).velocity().y;
        Frames(50);
        EXPECT_NEAR((Body(*u).velocity().y - v0) / (50 * Dt), c.accel, 0.02f) << "Throttle " << c.throttle;
    }
}

TEST_F(SaucerTest, PitchPushesItAlongTheGroundAndItStaysLevel) {
    Ufo* u = Craft<Ufo>({0, 500, 0});
    u->transform()->setRotation(Quaternion::Euler(0, 90, 0)); // facing +x
    CrossInput::SetAxis("Throttle", 0.5f);
    CrossInput::SetAxis("Pitch", 0.3f);
    Frames(100);
    Vector3 v = Body(*u).velocity();
    // Full pitch would push at 10 m/s², so 0.3 gives 3 m/s² and 6 m/s after 2 s. The bound is 80%
    // of that, 4.8 m/s.
    EXPECT_GT(v.x, 0.3f * 10 * 2 * 0.8f) << "3 m/s² forward for 2 s";
    EXPECT_NEAR(v.y, 0, 0.3f) << "the push is horizontal";
    EXPECT_GT(u->transform()->up().y, 0.98f) << "the levelling holds it against the pitch torque";
}

TEST_F(SaucerTest, ATiltedSaucerLevelsItself) {
    Ufo* u = Craft<Ufo>({0, 500, 0});
    // The tilt starts with up.y at cos 25° × cos 15°, about 0.875. The bound of 0.999 leaves less
    // than 3 degrees.
    u->transform()->setRotation(Quaternion::Euler(25, 0, -15));
    CrossInput::SetAxis("Throttle", 0.5f);
    Frames(100);
    EXPECT_GT(u->transform()->up().y, 0.999f);
}

TEST_F(SaucerTest, PointingStraightUpItHasNoFlatForwardAndStaysFinite) {
    EXPECT_EQ(Ufo::FlatForward({0, 1, 0}), Vector3::zero());
    EXPECT_EQ(Ufo::FlatForward({0, -1, 0}), Vector3::zero());
    // The height is dropped and the rest scaled to length one: (3, 4) has length 5, giving 0.6 and
    // 0.8. A vertical direction leaves length zero, which must give a zero vector and not a
    // division by zero.
    Vector3 f = Ufo::FlatForward({3, 5, 4});
    EXPECT_NEAR(f.x, 0.6f, 1e-5f);
    EXPECT_NEAR(f.z, 0.8f, 1e-5f);
    Ufo* u = Craft<Ufo>({0, 500, 0});
    u->transform()->setRotation(Quaternion::Euler(-90, 0, 0)); // nose up
    CrossInput::SetAxis("Pitch", 1);
    Frames(20);
    EXPECT_TRUE(Finite(u->transform()->position()));
    EXPECT_TRUE(Finite(Body(*u).velocity()));
}

TEST_F(SaucerTest, AParkedSaucerIgnoresTheThrottle) {
    Ufo* parked = Craft<Ufo>({10, 500, 0});
    Ufo* flown = Craft<Ufo>({0, 500, 0});
    GameObject::Create("GameManager")->AddComponent<GameManager>();
    Frames(1);
    GameManager::SetPlayer(flown->gameObject(), false);
    // Both saucers see the same axis, so the difference in their motion comes from which one is
    // the player.
    CrossInput::SetAxis("Throttle", 1);
    Frames(50);
    EXPECT_GT(Body(*flown).velocity().y, 5);
    EXPECT_LT(Body(*parked).velocity().y, -5) << "the parked one falls";
}

TEST_F(SaucerTest, WithoutARigidBodyItSaysSoOnceAndDoesNothing) {
    // The capture starts before the saucer is made, so a message is counted whether it comes at
    // creation or in a later frame.
    Log::StartCapture();
    Ufo* u = Craft<Ufo>({0, 10, 0}, 500, false);
    CrossInput::SetAxis("Throttle", 1);
    Frames(20);
    std::string log = Log::StopCapture();
    EXPECT_EQ(Count(log, "no Rigidbody"), 1) << log;
    EXPECT_EQ(u->transform()->position(), (Vector3{0, 10, 0}));
}
