// Rival cars on the driving kit: victim choice, ramming, backing off a wall, fleeing a faster
// victim; the motor boat on water; the hover body over uneven ground.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "input/CrossInput.h"
#include "platform/engine/Time.h"
#include "platform/math/Mathf.h"
#include "platform/physics/BoxCollider.h"
#include "tests/support/KitCar.h"
#include "vehicles/Buoyancy.h"
#include "vehicles/WaterLevel.h"
#include "world/Bot.h"
#include "world/MotorBoat.h"
#include "world/TestClashai.h"

using namespace tw;
using namespace kitcar;

namespace {
// Shared start for the car, boat and hover tests. The victim list and the CrossInput axes are
// static, so without this reset a test would inherit cars and held axes from the one before.
class RivalTest : public ::testing::Test {
protected:
    // The cone test also calls this by hand between its cases, so it has to work repeatedly within
    // one test.
    void SetUp() override {
        Engine::Reset();
        clashcar::cars.clear();
        CrossInput::axisn = {};
        CrossInput::axis.clear();
    }
    // A kit car registered as a victim, facing `yaw` degrees.
    static clashcar* Victim(const Vector3& pos, float yaw = 0) {
        VehicleController* car = Car(pos);
        car->transform()->setRotation(Quaternion::Euler(0, yaw, 0));
        car->gameObject()->name = "Victim";
        return car->gameObject()->AddComponent<clashcar>();
    }
    // The rival carries a clashcar too, so it stands in clashcar::cars beside its victims.
    // Choosing a victim must therefore pass over the rival itself: alone on the field, its target
    // stays empty.
    static TestClashai* Rival(const Vector3& pos, float yaw = 0) {
        VehicleController* car = Car(pos);
        car->transform()->setRotation(Quaternion::Euler(0, yaw, 0));
        car->gameObject()->name = "Rival";
        car->gameObject()->AddComponent<clashcar>();
        return car->gameObject()->AddComponent<TestClashai>();
    }
    // `pos` is the middle of the box: a wall at y = 2 and z = 8 spans heights 0 to 4 and has its
    // near face at z = 7.5.
    static void Wall(const Vector3& pos) {
        GameObject* w = GameObject::Create("Wall");
        w->transform().setPosition(pos);
        w->AddComponent<BoxCollider>()->size = {30, 4, 1};
    }
    static float Seconds(float s) {
        // Rounded, not cut off: a quotient that lands just under a whole number would otherwise
        // lose a frame.
        Frames(static_cast<int>(std::lround(s / Dt)));
        return s;
    }
};
} // namespace

TEST_F(RivalTest, VictimIsTheLowestScoreOfAngleAndDistance) {
    // Straight ahead 50 m scores about 11.1; 20° off the nose 10 m away about 22.8.
    clashcar* ahead = Victim({0, 0.5f, 50});
    // Yaw 0 looks along +Z, so the sine goes to x and the cosine to z: about (3.42, 9.40). This
    // car is five times nearer, so a choice by distance alone would fail the test.
    clashcar* near = Victim({10 * std::sin(20 * Mathf::Deg2Rad), 0.5f, 10 * std::cos(20 * Mathf::Deg2Rad)});
    TestClashai* rival = Rival({0, 0.5f, 0});
    Frames(1);
    EXPECT_EQ(rival->target.get(), ahead);
    EXPECT_NE(rival->target.get(), near);
}

// A victim already held is kept although another car stands dead ahead. The cases place the limit
// between 105 and 112 degrees off the nose.
TEST_F(RivalTest, VictimIsKeptInsideTheConeAndChosenAgainOutsideIt) {
    struct Case {
        float bearing; // (deg) of the kept victim off the rival's nose, on a 10 m circle
        bool kept;
    };
    for (Case c : std::vector<Case>{{100, true}, {105, true}, {112, false}, {150, false}}) {
        // Cars of the previous case would otherwise still be listed and could be chosen in place
        // of `fresh`.
        SetUp();
        float r = c.bearing * Mathf::Deg2Rad;
        clashcar* old = Victim({10 * std::sin(r), 0.5f, 10 * std::cos(r)});
        clashcar* fresh = Victim({0, 0.5f, 30});
        TestClashai* rival = Rival({0, 0.5f, 0});
        rival->target = old;
        // No frame runs before this call, so the cars still stand at the exact bearing of the
        // case.
        rival->ResetTarget(false);
        EXPECT_EQ(rival->target.get(), c.kept ? old : fresh) << c.bearing;
    }
}

TEST_F(RivalTest, CarsThatAreGoneLeaveTheVictimList) {
    clashcar* first = Victim({0, 0.5f, 20});
    clashcar* second = Victim({5, 0.5f, 40});
    TestClashai* rival = Rival({0, 0.5f, 0});
    Frames(1);
    // Without this check the test would also pass if the second car had been the target from the
    // start.
    ASSERT_EQ(rival->target.get(), first);
    Destroy(first->gameObject());
    Frames(1);
    rival->ResetTarget(false);
    EXPECT_EQ(rival->target.get(), second);
    EXPECT_EQ(clashcar::cars.size(), 2u); // the rival and the second victim
    // The size alone would not show a dead reference sitting in a live car's place.
    for (const Ref<clashcar>& c : clashcar::cars) EXPECT_TRUE(c);
}

TEST_F(RivalTest, WithoutAVictimNoInputIsWrittenAndTheChoiceIsRetried) {
    Ground();
    TestClashai* rival = Rival({0, 0.5f, 0});
    Seconds(1);
    EXPECT_FALSE(rival->target);
    EXPECT_EQ(rival->controller->throttleInput(), 0);
    clashcar* late = Victim({0, 0.5f, 30});
    // The test never calls ResetTarget here: the rival has to find the late car by its own retry,
    // which must fall within 3.1 s.
    Seconds(3.1f);
    EXPECT_EQ(rival->target.get(), late);
}

TEST_F(RivalTest, RamsAParkedCarWithin20Seconds) {
    Ground();
    // The victim stands side-on and about 17 degrees right of the rival's nose (12 m across, 40 m
    // ahead), so driving straight on is not enough to hit it.
    clashcar* parked = Victim({12, 0.5f, 40}, 90);
    Rival({0, 0.5f, 0});
    Frames(1);
    // -1 means no hit yet; the loop runs while it is negative.
    float hitAt = -1;
    Rigidbody& body = *parked->GetComponent<Rigidbody>();
    for (int i = 0; i < 1000 && hitAt < 0; ++i) {
        Frames(1);
        // The parked car gets no input, so a speed above 1 m/s is taken as a blow; slower settling
        // does not count.
        if (body.velocity().magnitude() > 1) hitAt = Time::time();
    }
    // Needed beside the upper bound: a rival that never hits leaves -1, which would pass as less
    // than 20.
    EXPECT_GT(hitAt, 0) << "never hit";
    EXPECT_LT(hitAt, 20);
}

TEST_F(RivalTest, StuckAgainstAWallItBacksOffThenChargesAgain) {
    Ground();
    Wall({0, 2, 8});
    Victim({0, 0.5f, 20});
    TestClashai* rival = Rival({0, 0.5f, 0});
    bool reversed = false;
    float minSpeed = 0;
    for (int i = 0; i < 500 && !reversed; ++i) {
        Frames(1);
        reversed = rival->durum == TestClashai::arabadurum::gerivites;
    }
    ASSERT_TRUE(reversed);
    // The slow time is still above the limit when reversing begins; it is cleared by the time
    // reversing ends, as checked below.
    EXPECT_GT(rival->yavassure, TestClashai::StuckTime);
    for (int i = 0; i < 150 && rival->durum == TestClashai::arabadurum::gerivites; ++i) {
        Frames(1);
        minSpeed = std::min(minSpeed, rival->controller->speed());
        // This holds even in the frame that leaves the reversing state, whose throttle is still
        // -1. That is why one more frame runs before forward throttle is expected.
        EXPECT_EQ(rival->controller->throttleInput(), -1);
    }
    // The speed is signed and the minimum starts at 0, so a car that never rolls back leaves 0 and
    // fails here.
    EXPECT_LT(minSpeed, -0.5f) << "it never rolled back";
    // Rolling back, the parked victim is "faster" than its signed speed + 3, so it may run off
    // for a moment first: either way it drives forward again with the slow time cleared.
    EXPECT_NE(rival->durum, TestClashai::arabadurum::gerivites);
    EXPECT_LT(rival->yavassure, 0.05f);
    Frames(1);
    EXPECT_EQ(rival->controller->throttleInput(), 1);
}

// There is no victim, so this also shows that the stuck count and the reversing run without a
// target.
TEST_F(RivalTest, SlowTimeGrowsAtTwiceTheFrameTimeAndReversesAfterOneAndAHalfSeconds) {
    // Held still by a brake-less wall of zero: no ground, no gravity, so the car never moves.
    VehicleController* car = Car({0, 0.5f, 0}, 'F', false);
    car->gameObject()->AddComponent<clashcar>();
    TestClashai* rival = car->gameObject()->AddComponent<TestClashai>();
    Frames(1);
    float t0 = Time::time();
    while (rival->durum != TestClashai::arabadurum::gerivites && Time::time() - t0 < 3) Frames(1);
    // At twice the frame time, 1.5 s on the clock adds about 3 to the slow time. The 3 s cap on
    // the loop turns a rival that never reverses into a failure, not a hang.
    EXPECT_NEAR(Time::time() - t0, 1.5f, 0.05f);
    t0 = Time::time();
    while (rival->durum == TestClashai::arabadurum::gerivites && Time::time() - t0 < 3) Frames(1);
    // Reversing ends by time, since this car cannot roll anywhere.
    EXPECT_NEAR(Time::time() - t0, 2, 0.05f);
    EXPECT_EQ(rival->durum, TestClashai::arabadurum::daliyo);
    EXPECT_LT(rival->yavassure, 0.05f);
}

TEST_F(RivalTest, FleesAFasterVictimToTheEscapePointThenChoosesAfresh) {
    Ground();
    clashcar* fast = Victim({0, 0.5f, 20});
    TestClashai* rival = Rival({0, 0.5f, 0});
    // The rival faces +Z from the origin, so a point on +X lies square to its right and calls for
    // nearly full right steering.
    rival->fleepos = {60, 0, 0};
    Frames(1);
    fast->cont->SetInput(0, 1, 0, 0);
    Rigidbody& fb = *fast->GetComponent<Rigidbody>();
    fb.setVelocity({0, 0, 15}); // outpaces the rival from a standstill
    bool fled = false;
    for (int i = 0; i < 50 && !fled; ++i) {
        Frames(1);
        fast->cont->SetInput(0, 1, 0, 0);
        fled = rival->durum == TestClashai::arabadurum::flee;
    }
    ASSERT_TRUE(fled);
    // The state is seen in the frame that sets it; the steering is read one frame later. The clock
    // starts after this frame too, which the 0.1 s tolerance below absorbs.
    Frames(1);
    float t0 = Time::time();
    EXPECT_GT(rival->controller->steerInput(), 0.9f) << "the escape point is to its right";
    while (rival->durum == TestClashai::arabadurum::flee && Time::time() - t0 < 5) Frames(1);
    EXPECT_NEAR(Time::time() - t0, 2, 0.1f);
    EXPECT_GT(rival->transform()->position().x, 0.5f) << "it ran toward the escape point";
}

namespace {
// `bot` here and `Bot` in the hover tests are two different types that differ by case alone.
class BoatTest : public RivalTest {
protected:
    // A 4 x 0.8 x 1.6 m hull of 400 kg floating on water at 0, its propeller at the stern.
    static bot* Boat() {
        GameObject* water = GameObject::Create("Water");
        water->AddComponent<WaterLevel>()->level = 0;
        GameObject* hull = GameObject::Create("Boat");
        hull->transform().setPosition({0, 0.2f, 0});
        hull->AddComponent<BoxCollider>()->size = {1.6f, 0.8f, 4};
        auto* rb = hull->AddComponent<Rigidbody>();
        rb->mass = 400;
        rb->drag = 0.3f;
        rb->angularDrag = 1;
        auto* b = hull->AddComponent<Buoyancy>();
        b->density = 300;
        b->nosound = true;
        // Equal to the level of the Water object above; the heights the boat test expects are
        // counted from this 0.
        b->waterlevel = 0;
        GameObject* motor = GameObject::Create("Motor");
        motor->transform().SetParent(&hull->transform(), false);
        // Half the hull's length behind its middle. With the hull placed at 0.2 the propeller
        // starts at y = -0.1, just under the surface.
        motor->transform().setLocalPosition({0, -0.3f, -2});
        auto* boat = hull->AddComponent<bot>();
        boat->motor = &motor->transform();
        boat->acceleration = 6;
        return boat;
    }
};
} // namespace

TEST_F(BoatTest, PlanesOnTheWaterAndTurns) {
    bot* boat = Boat();
    Seconds(3);
    Rigidbody& rb = *boat->rigid;
    EXPECT_NEAR(rb.position().y, 0.2f, 0.5f) << "it floats";
    // The axis stays set, so the later turn is made under power.
    CrossInput::SetAxis(CrossInput::Axis::Vertical, 1);
    Seconds(10);
    EXPECT_GT(boat->sp, 5) << "forward speed (m/s)";
    EXPECT_GT(rb.position().z, 20);
    EXPECT_GT(rb.position().y, -0.6f) << "still on the water";
    EXPECT_LT(Vector3::Angle(boat->transform()->up(), Vector3::up()), 20) << "upright";
    float yaw0 = boat->transform()->eulerAngles().y;
    CrossInput::SetAxis(CrossInput::Axis::Horizontal, 1);
    Seconds(5);
    // DeltaAngle takes the short way round: from 350 to 10 degrees is 20, not -340. The sign is
    // dropped below because either direction will do.
    float turned = Mathf::DeltaAngle(yaw0, boat->transform()->eulerAngles().y);
    EXPECT_GT(std::fabs(turned), 20) << "heading change (deg)";
    EXPECT_LT(Vector3::Angle(boat->transform()->up(), Vector3::up()), 30);
}

TEST_F(BoatTest, EnginePitchRisesInASawPerTwentyMetresASecond) {
    struct Case {
        float sp, pitch;
    };
    // Forward and backward give the same pitch (5 and -5 both 1.25), and the saw is back at 1 at
    // 10 and at 20 m/s.
    for (Case c : std::vector<Case>{{0, 1}, {5, 1.25f}, {-5, 1.25f}, {10, 1}, {20, 1}, {30, 1.25f}, {50, 4.0f / 3}}) {
        EXPECT_NEAR(bot::EnginePitch(c.sp), c.pitch, 1e-4f) << c.sp;
    }
}

namespace {
class HoverTest : public RivalTest {
protected:
    // A 200 kg box on four thrusters at its corners pointing up.
    static Bot* Hover(const Vector3& pos, float drag, float parachute) {
        GameObject* body = GameObject::Create("Hover");
        body->transform().setPosition(pos);
        body->AddComponent<BoxCollider>()->size = {2, 0.5f, 2};
        auto* rb = body->AddComponent<Rigidbody>();
        rb->mass = 200;
        rb->drag = drag;
        rb->angularDrag = 2;
        auto* h = body->AddComponent<Bot>();
        h->thrusterStrength = 250; // hovers about 3 m up
        h->thrusterDistance = 6;
        h->parachuteHeight = parachute;
        // The four corners are symmetric about the middle, so equal thrust does not tip a level
        // body. At y = -0.3 they sit just below the box, whose underside is at -0.25.
        for (float x : {-0.9f, 0.9f}) {
            for (float z : {-0.9f, 0.9f}) {
                GameObject* t = GameObject::Create("Thruster");
                t->transform().SetParent(&body->transform(), false);
                t->transform().setLocalPosition({x, -0.3f, z});
                h->thrusters.emplace_back(&t->transform());
            }
        }
        return h;
    }
};
} // namespace

TEST_F(HoverTest, HoldsItsHeightOverUnevenGround) {
    // Steps of ground 0, 1.5 and 0.5 m high under a hover body gliding along +Z.
    float tops[] = {0, 1.5f, 0.5f};
    for (int i = 0; i < 3; ++i) {
        GameObject* g = GameObject::Create("Step");
        // The box is 10 m high, so its middle lies 5 m under the wanted top. At 20 m long and 20 m
        // apart, the steps meet without gaps.
        g->transform().setPosition({0, tops[i] - 5, 20.0f * i});
        g->AddComponent<BoxCollider>()->size = {40, 10, 20};
    }
    // A set height of -100 is far below the ground, so the crossing that the next test checks does
    // not occur here.
    Bot* h = Hover({0, 4, -5}, 2, -100);
    Rigidbody& rb = *h->GetComponent<Rigidbody>();
    Seconds(4);
    for (int i = 0; i < 3; ++i) {
        // Sideways drift is cleared so that the body stays over its step; the vertical speed is
        // kept.
        rb.setVelocity({0, rb.velocity().y, 0});
        Vector3 p = rb.position();
        // The height is kept as well, so the body arrives 1.5 m too low over the second step and 1
        // m too high over the third, and has to correct itself.
        rb.transform()->setPosition({0, p.y, 20.0f * i});
        Seconds(4);
        float lo = 1e9f, hi = -1e9f;
        for (int k = 0; k < 100; ++k) {
            Frames(1);
            // Measured from the top of the step, not from 0, so one band fits the three steps.
            lo = std::min(lo, rb.position().y - tops[i]);
            hi = std::max(hi, rb.position().y - tops[i]);
        }
        EXPECT_GT(lo, 1.5f) << "step " << i;
        EXPECT_LT(hi, 5.5f) << "step " << i;
    }
}

TEST_F(HoverTest, FallsFreelyAboveTheSetHeightAndSinksSlowlyBelowIt) {
    Bot* h = Hover({0, 80, 0}, 1.5f, 50);
    Rigidbody& rb = *h->GetComponent<Rigidbody>();
    Frames(1);
    EXPECT_EQ(rb.drag, 0);
    // The drag set on the body is held here while the body's own drag is 0, and comes back below
    // the set height.
    EXPECT_FLOAT_EQ(h->tempDrag, 1.5f);
    Seconds(1);
    EXPECT_NEAR(rb.velocity().y, -9.81f, 0.3f) << "no drag above the set height";
    while (rb.position().y > 49) Frames(1);
    // The loop stops at 49, a metre under the set height of 50, so the switch has already
    // happened.
    EXPECT_FLOAT_EQ(rb.drag, 1.5f);
    Seconds(3);
    // Terminal speed with v / (1 + drag dt) each step: about g / drag.
    EXPECT_LT(std::fabs(rb.velocity().y), 9.81f / 1.5f + 0.5f);
    EXPECT_FLOAT_EQ(rb.drag, 1.5f) << "it stays";
}

TEST_F(RivalTest, MovingFastLowersTheSlowTimeByTheFrameTimeAndMayEndJustBelowZero) {
    VehicleController* car = Car({0, 0.5f, 0}, 'F', false); // no ground, no gravity: it coasts
    car->gameObject()->AddComponent<clashcar>();
    TestClashai* rival = car->gameObject()->AddComponent<TestClashai>();
    Frames(1);
    car->GetComponent<Rigidbody>()->setVelocity({0, 0, 10});
    rival->yavassure = 0.05f;
    Frames(1);
    EXPECT_NEAR(rival->yavassure, 0.05f - Dt, 1e-5f);
    Frames(2);
    // The start value suits a Dt between 1/60 and 1/40 s: 0.05 - 2 Dt is still above 0, so a third
    // step is taken, and 0.05 - 3 Dt is below it. Change both together.
    EXPECT_NEAR(rival->yavassure, 0.05f - 3 * Dt, 1e-5f) << "the last step overshoots below 0";
    Frames(1);
    // The value is not clamped to 0; subtraction just stops once it is no longer positive.
    EXPECT_NEAR(rival->yavassure, 0.05f - 3 * Dt, 1e-5f) << "and stays there";
}
