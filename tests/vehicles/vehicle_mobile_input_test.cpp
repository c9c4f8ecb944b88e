// The kit car's input from the virtual axes: the pedal table, "flipcar" and the reset key, the
// controls screen, and what a car carried across a scene load registers again.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/GameGUI.h"
#include "core/NavigationManager.h"
#include "core/NavigationObject.h"
#include "input/CrossInput.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "tests/support/KitCar.h"
#include "tests/support/TestFolder.h"
#include "vehicles/KitCarHooks.h"
#include "vehicles/VehicleMobileInput.h"

using namespace tw;
using namespace kitcar;

namespace {
class VehicleMobileInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Input::Reset();
        GameGUI::Clear();
        // The screens are kept in a registry outside the engine, so it needs clearing of its own
        // or a later test could find a screen of an earlier one.
        NavigationManager::vals().clear();
        CrossInput::axisn = {};
        CrossInput::axis.clear();
    }
    static VehicleMobileInput* Driven(VehicleController* car) {
        return car->gameObject()->AddComponent<VehicleMobileInput>();
    }
    // A car resting on its roof, its input on it.
    static VehicleMobileInput* Overturned() {
        Ground();
        VehicleController* car = Car({0, 1.0f, 0});
        car->transform()->setRotation(Quaternion::Euler(0, 0, 180));
        VehicleMobileInput* in = Driven(car);
        // Time to come to rest on the roof: a reset waits for a car that is nearly still, and the
        // tests that use this expect it within a few frames.
        Frames(100);
        return in;
    }
    // Unsigned, from 0 upright to 180 on the roof. The input finds its target by itself, so run a
    // frame before calling this.
    static float Tilt(const VehicleMobileInput& in) {
        return Vector3::Angle(in.target->transform()->up(), Vector3::up()); // (deg)
    }
    static NavigationObject* Screen(const std::string& key) {
        GameObject* go = GameObject::Create(key);
        auto* nav = go->AddComponent<NavigationObject>();
        nav->key = key;
        // Starts hidden, so that a screen seen active later was opened by the input and not by its
        // creation.
        go->SetActive(false);
        NavigationManager::Set(key, nav);
        return nav;
    }
};
} // namespace

TEST_F(VehicleMobileInputTest, PedalBrakesAgainstTheMotionAndReversesFromAStandstill) {
    struct Case {
        float pedal, speed; // axis, (m/s) signed
        bool continuous, control;
        float throttle, brake;
    };
    // With continuous set, one axis serves both directions and the speed decides: forward at -2
    // m/s brakes, but at -0.05 m/s it already drives. Without it the sign alone decides, so 0.7 is
    // throttle even at -5 m/s. Control then turns the back pedal into reverse at 5 m/s and mutes
    // the forward one. An input of 0.05 either way gives nothing, and neither does NaN.
    std::vector<Case> cases = {
        {-1, 0, true, false, -1, 0},      // standing, pedal back: reverse
        {1, -2, true, false, 0, 1},       // rolling back at 2 m/s, pedal forward: brake
        {1, -0.05f, true, false, 1, 0},   // barely rolling back: drive
        {-1, 5, true, false, 0, 1},       // forward at 5 m/s, pedal back: brake
        {0.6f, 5, true, false, 0.6f, 0},  // forward: the pedal is the throttle
        {-0.05f, 0, true, false, 0, 0},   // inside the dead zone standing: nothing
        {0.05f, -3, true, false, 0, 0},
        {-0.5f, -3, true, false, -0.5f, 0}, // already reversing: more reverse
        {0, 0, true, false, 0, 0},
        {-1, 5, false, false, 0, 1},      // separate pedals: back brakes
        {0.7f, -5, false, false, 0.7f, 0},
        {-1, 5, false, true, -1, 0},      // with Ctrl held the brake pedal reverses
        {0.7f, 0, false, true, 0, 0},
        {NAN, 0, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        VehicleMobileInput::Pedals p = VehicleMobileInput::Pedal(c.pedal, c.speed, c.continuous, c.control);
        EXPECT_EQ(p.throttle, c.throttle) << c.pedal << " at " << c.speed << " continuous " << c.continuous;
        EXPECT_EQ(p.brake, c.brake) << c.pedal << " at " << c.speed << " continuous " << c.continuous;
    }
}

TEST_F(VehicleMobileInputTest, AxesReachTheCarOfItsOwnObject) {
    struct Case {
        CrossInput::Axis steerAxis;
        float horizontal, yaw, vertical;
        float steer, throttle;
    };
    // The last row also holds Horizontal at 0.5, which must be ignored once Yaw is chosen. A
    // vertical of -1 arrives as throttle and not as brake because the car is standing.
    std::vector<Case> cases = {
        {CrossInput::Axis::Horizontal, 0.5f, 0, -1, 0.5f, -1},
        {CrossInput::Axis::Horizontal, 3, 0, 0.8f, 1, 0.8f}, // steering clamped
        {CrossInput::Axis::Yaw, 0.5f, -0.25f, 1, -0.25f, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        VehicleController* car = Car({0, 50, 0}, 'F', false);
        VehicleMobileInput* in = Driven(car);
        in->steerAxis = c.steerAxis;
        CrossInput::SetAxis(CrossInput::Axis::Horizontal, c.horizontal);
        CrossInput::SetAxis(CrossInput::Axis::Yaw, c.yaw);
        CrossInput::SetAxis(CrossInput::Axis::Vertical, c.vertical);
        Frames(1);
        EXPECT_EQ(in->target.get(), car) << "taken from its own object";
        EXPECT_FLOAT_EQ(car->steerInput(), c.steer);
        EXPECT_FLOAT_EQ(car->throttleInput(), c.throttle);
        EXPECT_EQ(car->brakeInput(), 0);
        EXPECT_EQ(car->handbrakeInput(), 0);
    }
}

TEST_F(VehicleMobileInputTest, TwoFlipcarPressesBeforeAStepGiveOneReset) {
    VehicleMobileInput* in = Overturned();
    ASSERT_GT(Tilt(*in), 170);
    GameGUI::Call("flipcar");
    // The action works with or without an argument. Both calls only raise the same flag, so the
    // next step carries out one reset.
    GameGUI::Call("flipcar", Args{true});
    Frames(1);
    EXPECT_LT(Tilt(*in), 0.5f);
    EXPECT_FALSE(in->m_doReset);
    // Rolled over again: no second reset was left waiting.
    in->target->transform()->setRotation(Quaternion::Euler(0, 0, 180));
    in->target->transform()->setPosition({0, 1.0f, 0});
    Frames(100);
    EXPECT_GT(Tilt(*in), 170);
}

TEST_F(VehicleMobileInputTest, ResetAskedInTheAirWaitsUntilTheCarIsNearlyAtRest) {
    Ground();
    VehicleController* car = Car({0, 6, 0});
    car->transform()->setRotation(Quaternion::Euler(0, 0, 100));
    VehicleMobileInput* in = Driven(car);
    Frames(2);
    GameGUI::Call("flipcar");
    Frames(20);
    EXPECT_TRUE(in->m_doReset) << "still falling";
    EXPECT_GT(car->transform()->position().y, 1);
    EXPECT_GT(Tilt(*in), 60);
    float top = 0;
    int resetAt = -1;
    // The highest point is recorded only from the reset onwards, since the fall from 6 m would
    // hide a car thrown upwards by it. resetAt keeps the first frame in which the flag was gone,
    // and -1 after 400 frames means it never was.
    for (int i = 0; i < 400; ++i) {
        Frames(1);
        if (resetAt < 0 && !in->m_doReset) resetAt = i;
        if (resetAt >= 0) top = std::max(top, car->transform()->position().y);
    }
    ASSERT_GE(resetAt, 0) << "the reset came once the car had settled";
    EXPECT_LT(Tilt(*in), 1);
    EXPECT_LT(top, 0.15f) << "set on its wheels, not thrown";
    EXPECT_LT(Body(*car).velocity().magnitude(), 0.05f);
}

TEST_F(VehicleMobileInputTest, ResetKeyAsksForAReset) {
    VehicleMobileInput* in = Overturned();
    // The key is down in exactly one frame, the next one to run, and is set to released in the
    // others. The frame number is taken before the frames run and copied into the callback.
    const int64_t press = Time::frameCount() + 1;
    Engine::Get().inputEvents = [press] { Input::SetKey("return", Time::frameCount() == press); };
    Frames(3);
    EXPECT_LT(Tilt(*in), 0.5f);
}

TEST_F(VehicleMobileInputTest, ControlsScreenFollowsEnablingAndTheCarIsLeftWithoutPedals) {
    NavigationObject* screen = Screen("carinput");
    VehicleController* car = Car({0, 50, 0}, 'F', false);
    VehicleMobileInput* in = Driven(car);
    Frames(1);
    EXPECT_TRUE(screen->gameObject()->activeSelf());
    CrossInput::SetAxis(CrossInput::Axis::Vertical, 1);
    CrossInput::SetAxis(CrossInput::Axis::Horizontal, -1);
    Frames(1);
    // Asserted first, because the zeros expected below prove nothing unless the pedals had reached
    // the car.
    ASSERT_EQ(car->throttleInput(), 1);
    in->setEnabled(false);
    // No frame runs after disabling, so the screen must close and the inputs must drop within the
    // call itself, although both axes are still held.
    EXPECT_FALSE(screen->gameObject()->activeSelf());
    EXPECT_EQ(car->throttleInput(), 0) << "nobody at the pedals: the car does not drive on";
    EXPECT_EQ(car->steerInput(), 0);
    in->setEnabled(true);
    EXPECT_TRUE(screen->gameObject()->activeSelf());
}

TEST_F(VehicleMobileInputTest, FlipcarGoesToTheLastEnabledInputAndComesBackOnEnable) {
    VehicleMobileInput* a = Driven(Car({0, 50, 0}, 'F', false));
    VehicleMobileInput* b = Driven(Car({10, 50, 0}, 'F', false));
    Frames(1);
    GameGUI::Call("flipcar");
    EXPECT_FALSE(a->m_doReset) << "the replacing form: one car answers";
    EXPECT_TRUE(b->m_doReset);
    b->m_doReset = false;
    // With the registry empty only a new registration can make the action work, so the call below
    // shows that enabling performs one.
    GameGUI::Clear();
    a->setEnabled(false);
    a->setEnabled(true);
    GameGUI::Call("flipcar");
    EXPECT_TRUE(a->m_doReset) << "registered again when enabled";
}

TEST_F(VehicleMobileInputTest, CarriedCarKeepsFlipcarAndItsSpeedReadoutAcrossALoad) {
    VehicleController* car = Car({0, 50, 0}, 'F', false);
    VehicleMobileInput* in = Driven(car);
    Frames(1);
    Body(*car).setVelocity({0, 0, -57.9f / 3.6f});
    // No frame runs between setting the velocity and reading the text, so the readout is worked
    // out when asked for and not once per frame.
    EXPECT_EQ(GameGUI::Get("speed").AsString(), "57 kmh");
    DontDestroyOnLoad(car->gameObject());
    // The next scene's game manager empties the registry on creation.
    TestFolder dir("kitinput");
    Engine::Get().LoadScene(dir.Write("level.json", R"({ "name": "level", "objects": [
        { "name": "GM", "components": [ { "type": "GameManager" } ] } ] })"));
    Frames(1);
    ASSERT_EQ(Engine::Get().activeScene().name(), "level");
    // A different speed from the one before the load: 27.75 m/s is 99.9 km/h and reads 99, so a
    // leftover text of 57 would be noticed.
    Body(*car).setVelocity({0, 0, 27.75f});
    EXPECT_EQ(GameGUI::Get("speed").AsString(), "99 kmh");
    GameGUI::Call("flipcar");
    EXPECT_TRUE(in->m_doReset);
}

TEST_F(VehicleMobileInputTest, SpeedReadoutIsWholeKilometresPerHourOfTheMagnitude) {
    struct Case {
        float speed; // (m/s)
        const char* text;
    };
    // The fraction is cut, not rounded: 0.2 m/s is 0.72 km/h and reads 0. Direction is dropped,
    // and a speed that is not finite reads 0 instead of reaching the conversion to a whole number.
    std::vector<Case> cases = {{0, "0 kmh"}, {27.75f, "99 kmh"}, {-57.9f / 3.6f, "57 kmh"}, {0.2f, "0 kmh"},
                               {NAN, "0 kmh"}, {INFINITY, "0 kmh"}};
    for (const Case& c : cases) EXPECT_EQ(KitSpeedText(c.speed), c.text) << c.speed;
}
