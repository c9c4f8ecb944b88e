// The flying car's modes, thrust command and wheel torques, and the gear dial.
#include <gtest/gtest.h>

#include "core/GameGUI.h"
#include "core/GameManager.h"
#include "input/CrossInput.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "tests/vehicles/CarRig.h"
#include "vehicles/FlyingCar.h"
#include "vehicles/GearG.h"

using namespace tw;
using namespace carrig;

namespace {
// SetUp empties the static engine, GUI action and input state, so that no car, handler or pedal
// position carries over from one test to the next. Frames steps the engine by the rig's fixed Dt,
// at which 50 frames make one second; the tests count their waits in such frames.
class FlyingCarTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        GameGUI::Clear();
        CrossInput::axisn = {};
        CrossInput::axis.clear();
    }
    static void Frames(int n) { Engine::Get().RunFrames(n, Dt); }
};
} // namespace

TEST_F(FlyingCarTest, ThrottleLiftsASinkingCarAndClampsTheBrake) {
    struct Case {
        float v;
        bool flying, sinking;
        float throttle;
    };
    // Flying adds 0.2 to the pedal and sinking adds another 0.9 unless the driver brakes; the
    // result is held between -0.3 and 1. So 0.5 becomes 0.7, and -1 becomes -0.8 and then -0.3. On
    // the ground neither addition applies, which is why the sinking row there stays at 0.
    std::vector<Case> cases = {
        {0, true, true, 1},       // 0 + 0.2 + 0.9, clamped: full lift
        {0, true, false, 0.2f},
        {-1, true, true, -0.3f},  // no lift help while braking, clamped
        {0.5f, true, false, 0.7f},
        {0, false, true, 0},
        {-1, false, false, -0.3f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(FlyingCar::Throttle(c.v, c.flying, c.sinking), c.throttle)
            << "v " << c.v << " flying " << c.flying << " sinking " << c.sinking;
    }
}

TEST_F(FlyingCarTest, SetwingsTiltsTheWheelsOutAndBackAndIgnoresBadArguments) {
    FlyingCar* car = Car<FlyingCar>({0, 50, 0}, false);
    EXPECT_TRUE(car->changing) << "a new car starts with a transition towards driving";
    EXPECT_FALSE(car->flying);
    // The starting transition has to be over first, or the checks below could not tell an ignored
    // call from one that began a transition.
    Frames(2);
    EXPECT_FALSE(car->changing);

    // No argument, a number and the text "true" are all refused: only a real bool counts, and text
    // is not converted to one.
    for (const Args& bad : {Args{}, Args{1}, Args{Value("true")}}) {
        GameGUI::Call("setwings", bad);
        GameGUI::Call("reversegear", bad);
    }
    EXPECT_FALSE(car->flying);
    EXPECT_FALSE(car->changing);
    EXPECT_EQ(car->gear, 1);

    GameGUI::Call("setwings", {true});
    // The mode flips within the call, while changing stays set until the wheels have arrived.
    EXPECT_TRUE(car->flying && car->changing);
    Frames(300);
    EXPECT_FALSE(car->changing);
    EXPECT_NEAR(car->wheelangle, 45, 0.5f);
    // Fan mode: the right front wheel's axle leans up by the tilt.
    Vector3 axle = car->wheels[1].transform->right();
    EXPECT_NEAR(Vector3::Angle(axle, car->transform()->right()), 45, 3);
    // Angle has no sign, so the height of the axle is what tells leaning up from leaning down.
    EXPECT_GT(axle.y, 0);

    GameGUI::Call("setwings", {false});
    EXPECT_TRUE(car->changing && !car->flying);
    Frames(300);
    EXPECT_FALSE(car->changing);
    EXPECT_NEAR(car->wheelangle, 0, 0.5f);
}

TEST_F(FlyingCarTest, OnTheGroundEveryWheelDrivesAndAReleasedPedalHoldsTheCar) {
    struct Case {
        float v;
        float motor, brake; // (N·m) with the default torque
    };
    // The motor torque is the throttle command times 300, so full reverse gives -0.3 * 300 = -90.
    // Reversing leaves the brake off; only the released pedal applies it, to hold the car in
    // place.
    std::vector<Case> cases = {{0, 0, 15000}, {1, 300, 0}, {-1, -90, 0}};
    for (const Case& c : cases) {
        // Each row needs a world of its own, since the ground and car of the row before would
        // still be there.
        SetUp();
        Ground();
        FlyingCar* car = Car<FlyingCar>({0, 0.05f, 0});
        CrossInput::SetAxis(CrossInput::Axis::Vertical, c.v);
        Frames(3);
        for (const SimpleLand::Wheel& w : car->wheels) {
            EXPECT_FLOAT_EQ(w.collider->motorTorque, c.motor) << "v " << c.v;
            EXPECT_FLOAT_EQ(w.collider->brakeTorque, c.brake) << "v " << c.v;
        }
    }
}

TEST_F(FlyingCarTest, FansLiftAFlyingCarAndDampItsSideSlip) {
    Ground();
    FlyingCar* car = Car<FlyingCar>({0, 0.05f, 0});
    Frames(1);
    GameGUI::Call("setwings", {true});
    CrossInput::SetAxis(CrossInput::Axis::Vertical, 1);
    Frames(150);
    EXPECT_GT(car->transform()->position().y, 5) << "full pedal climbs";
    EXPECT_GT(car->transform()->up().y, 0.95f) << "and stays level";
    // This replaces the whole velocity, so the climb is wiped out as well and the car starts from
    // a pure sideways slip.
    Body(*car).setVelocity({5, 0, 0});
    CrossInput::SetAxis(CrossInput::Axis::Vertical, 0);
    Frames(100);
    // The absolute value also catches a damping so strong that it throws the car back the other
    // way.
    EXPECT_LT(std::abs(Body(*car).velocity().x), 3) << "sideways slip is damped";
}

TEST_F(FlyingCarTest, GearDialStepsOncePerSecondAlongItsCurve) {
    GameObject* go = GameObject::Create("Dial");
    auto* dial = go->AddComponent<GearG>();
    // With a straight curve the angle within a step is proportional to the time passed, which
    // makes the halfway values easy to predict.
    dial->curve = AnimationCurve::Linear(0, 0, 1, 1);
    // A step is a full turn divided by this number: 360 / 8 = 45 degrees.
    dial->discount = 8;
    Frames(1);
    EXPECT_FLOAT_EQ(dial->rot, 45);
    Frames(25); // half a step
    // At 45 degrees a second one frame turns the dial by 0.9 degrees, so the tolerance absorbs a
    // frame more or less.
    EXPECT_NEAR(dial->euler.z, 22.5f, 1.5f);
    Frames(50);
    EXPECT_NEAR(dial->euler.z, 45 + 22.5f, 1.5f) << "the next step starts where the last one ended";
}

TEST_F(FlyingCarTest, OnlyTheCarInPlayAnswersAndACarTakenOutOfPlayFallsSilent) {
    // OpenAL Soft reads this variable when it starts, so it must be set before the device opens.
    // The null driver lets the test run on machines without sound hardware.
    setenv("ALSOFT_DRIVERS", "null", 1);
    ASSERT_TRUE(AudioDevice::Open(true));
    GameObject::Create("GameManager")->AddComponent<GameManager>();
    // Builds a car with two sound sources as its children. The clip is one second of silence, and
    // it loops so that a source does not stop merely because the clip has run out. Only the engine
    // is started here; the turbine is left for the car to start.
    auto car = [](float x) {
        FlyingCar* c = Car<FlyingCar>({x, 50, 0}, false);
        auto loop = AudioClip::FromSamples("loop", std::vector<int16_t>(44100, 0), 1, 44100);
        for (Ref<AudioSource>* slot : {&c->charge, &c->engine}) {
            auto* source = GameObject::Create("Sound")->AddComponent<AudioSource>();
            source->transform()->SetParent(c->transform(), false);
            source->setClip(loop);
            source->setLoop(true);
            *slot = source;
        }
        c->engine->Play();
        return c;
    };
    FlyingCar* a = car(0);
    GameManager::SetPlayer(a->gameObject(), false);
    FlyingCar* b = car(10);
    Frames(2);
    // What each car should show one frame after the action has run.
    struct Step {
        const char* what;
        std::function<void()> act;
        bool aFlying, bFlying;
        bool aTurbine, bTurbine;
        bool aEngine, bEngine;
    };
    // The rows build on each other, as flying and sounds carry over. A car that leaves play keeps
    // its mode but loses both sounds, so the first car gets its turbine back on its return. The
    // second car's engine, started when it was built, plays on through the first row and falls
    // silent only once that car has been in play and left it.
    std::vector<Step> steps = {
        {"wings out with the first car in play", [] { GameGUI::Call("setwings", {true}); }, true, false, true, false, true, true},
        {"the second car becomes the player", [&] { GameManager::SetPlayer(b->gameObject(), false); }, true, false, false, false, false, true},
        {"wings in reach the second car only", [] { GameGUI::Call("setwings", {true}); }, true, true, false, true, false, true},
        {"the first car is back in play", [&] { GameManager::SetPlayer(a->gameObject(), false); }, true, true, true, false, true, false},
        {"a disabled player car answers nothing", [&] {
             a->setEnabled(false);
             GameGUI::Call("setwings", {false});
         }, true, true, false, false, false, false},
    };
    for (const Step& s : steps) {
        s.act();
        Frames(1);
        EXPECT_EQ(a->flying, s.aFlying) << s.what;
        EXPECT_EQ(b->flying, s.bFlying) << s.what;
        EXPECT_EQ(a->charge->isPlaying(), s.aTurbine) << s.what;
        EXPECT_EQ(b->charge->isPlaying(), s.bTurbine) << s.what;
        EXPECT_EQ(a->engine->isPlaying(), s.aEngine) << s.what;
        EXPECT_EQ(b->engine->isPlaying(), s.bEngine) << s.what;
        // The handler has to follow both conditions after every step: the car is enabled and it is
        // the player. The last step breaks the first condition while the second still holds.
        EXPECT_EQ(GameGUI::Holds("setwings", *a), a->isActiveAndEnabled() && GameManager::GetPlayer() == a->gameObject())
            << s.what;
    }
    Engine::Reset();
    AudioDevice::Close();
}
