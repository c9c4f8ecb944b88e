// The wheeled car: steering, drive, gears, limiter, stabiliser, skids, contacts and its named actions.
#include <cmath>

#include <gtest/gtest.h>

#include "core/GameGUI.h"
#include "damage/Destroyable.h"
#include "input/CrossInput.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/physics/BoxCollider.h"
#include "tests/support/TestFolder.h"
#include "tests/vehicles/CarRig.h"
#include "vehicles/Nitro.h"
#include "vehicles/PoliceLights.h"

using namespace tw;
using namespace carrig;

namespace {
class SimpleLandTest : public ::testing::Test {
protected:
    // Several tests call this again at the top of each table row, so the world, axes and
    // registered actions of one row do not feed the next. Take a new car after each call.
    void SetUp() override {
        Engine::Reset();
        GameGUI::Clear();
        CrossInput::axisn = {};
        CrossInput::axis.clear();
    }
    // The timings below take 50 frames as one second: nitro at 15 m/s² is expected to add 15 m/s
    // in Frames(50).
    static void Frames(int n) { Engine::Get().RunFrames(n, Dt); }
    // A car high in the air without gravity: its velocity stays what the test sets.
    static SimpleLand* Floating(const Vector3& velocity) {
        SimpleLand* car = Car<SimpleLand>({0, 50, 0}, false);
        Frames(1);
        Body(*car).setVelocity(velocity);
        return car;
    }
    static float Roll(SimpleLand& car) { return Vector3::SignedAngle(Vector3::up(), car.transform()->up(), Vector3::forward()); }
};
} // namespace

TEST_F(SimpleLandTest, SteerAngleFollowsInputSpeedLimitAndSideSlip) {
    struct Case {
        float h;
        bool esp;
        Vector3 velocity; // (m/s)
        float expected;   // (deg)
    };
    const float kmh = 1 / 3.6f;
    // Full lock is 30 degrees. With esp the limit follows asin(15 / speed in km/h): 15/60 gives
    // 14.48 degrees and 15/100 gives 8.63, while 15/200 would give 4.30 and is held at 5. The
    // limit drops below full lock only above 30 km/h, where the ratio falls under 0.5. In the last
    // row the slide alone turns the wheels towards the side the car slides to.
    std::vector<Case> cases = {
        {1, false, {}, 30},                        // standing: no limit with or without esp
        {1, true, {}, 30},
        {1, false, {0, 0, 60 * kmh}, 30},
        {1, true, {0, 0, 60 * kmh}, 14.4775f},     // asin(0.25)
        {-1, true, {0, 0, 100 * kmh}, -8.6269f},   // asin(0.15)
        {1, true, {0, 0, 200 * kmh}, 5},           // the floor
        {0.5f, true, {0, 0, 10 * kmh}, 15},        // below 15 km/h the limit never binds
        {0, true, {2, 0, 0}, 1.4f},                // no input, sliding right at 2 m/s
    };
    for (const Case& c : cases) {
        SetUp();
        SimpleLand* car = Floating(c.velocity);
        car->esp = c.esp;
        CrossInput::SetAxis(CrossInput::Axis::Horizontal, c.h);
        Frames(2);
        EXPECT_NEAR(Front(*car).steerAngle, c.expected, 0.01f) << "h " << c.h << " esp " << c.esp << " v " << c.velocity.z;
        EXPECT_EQ(Rear(*car).steerAngle, 0) << "the rear wheels never steer";
    }
}

TEST_F(SimpleLandTest, PedalDrivesOrBrakesTheRearWheelsByDirectionOfTravel) {
    struct Case {
        float v;
        float speed; // (km/h)
        float motor, brake; // (N·m) with the default torque
    };
    // The pedal scales the drive torque, so 0.5 gives 150 of 300, and a full pedal against the
    // motion brakes with 100 times that torque. In the second row the car still creeps forward at
    // 1 km/h, yet pedal back drives it: so small a speed counts as standing.
    std::vector<Case> cases = {
        {-1, 50, 0, 30000},  // braking from forward travel
        {-1, 1, -300, 0},    // reversing from a standstill
        {0, -10, 0, 0},      // rolling out of a reverse
        {1, -10, 0, 30000},  // braking from reverse travel
        {0.5f, 20, 150, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        SimpleLand* car = Floating({0, 0, c.speed / 3.6f});
        CrossInput::SetAxis(CrossInput::Axis::Vertical, c.v);
        Frames(2);
        EXPECT_FLOAT_EQ(Rear(*car).motorTorque, c.motor) << "v " << c.v << " at " << c.speed;
        EXPECT_FLOAT_EQ(Rear(*car).brakeTorque, c.brake) << "v " << c.v << " at " << c.speed;
        EXPECT_EQ(Front(*car).motorTorque, 0) << "steered wheels are not driven";
    }
}

TEST_F(SimpleLandTest, GearsOf25KmhPitchTheEngineAndShiftSoundsAreGated) {
    struct Case {
        float speed; // (km/h)
        int gear;
        float pitch;
    };
    // The rows fit gear = floor(|speed| / 25) + 1 and pitch = 0.5 + |speed| / (25 * gear), held at
    // 1 or more. At -60 that is gear 3 and 0.5 + 60/75 = 1.3; at 0 the sum is 0.5, so the lower
    // bound applies.
    std::vector<Case> cases = {{0, 1, 1}, {24, 1, 1.46f}, {25, 2, 1}, {-60, 3, 1.3f}, {175, 8, 1.375f}};
    for (const Case& c : cases) {
        EXPECT_EQ(SimpleLand::GearAt(c.speed), c.gear) << c.speed;
        EXPECT_NEAR(SimpleLand::EnginePitch(c.speed), c.pitch, 1e-3f) << c.speed;
    }

    SimpleLand* car = Floating({});
    auto* engine = car->gameObject()->AddComponent<AudioSource>();
    car->engine = engine;
    // Ten seconds of silence, far longer than the 81 frames of this test, so a sound object that
    // lasts as long as its clip is still there to be counted.
    car->shiftgear = AudioClip::FromSamples("shift", std::vector<int16_t>(441000, 0), 1, 44100);
    auto shifts = [] {
        int n = 0;
        Engine::Get().ForEachObject([&](GameObject& g) { n += g.name == "One Shoot"; });
        return n;
    };
    struct Step {
        float speed; // (km/h)
        int frames;
        int shifts;  // sounds so far
    };
    // Shifts sound 0.3 s apart at the most, never in the first 0.3 s and never above gear 7.
    std::vector<Step> steps = {{30, 2, 0}, {0, 16, 0}, {30, 2, 1}, {55, 20, 1}, {80, 20, 2}, {180, 20, 2}};
    // The first rise to gear 2 comes too early to sound; the 16 frames at rest let the 0.3 s pass,
    // and the second rise sounds. Gear 3 follows two frames later, inside the gap, and is not made
    // up for during its 20 frames. Gear 4 sounds, and gear 8 at 180 km/h is over the cap.
    for (const Step& s : steps) {
        Body(*car).setVelocity({0, 0, s.speed / 3.6f});
        Frames(s.frames);
        EXPECT_EQ(shifts(), s.shifts) << "at " << s.speed << " km/h";
        // The gear is tracked even when its sound is held back, so a skipped shift does not turn
        // up later as a fresh change.
        EXPECT_EQ(car->lgear, SimpleLand::GearAt(s.speed));
    }
    EXPECT_NEAR(engine->pitch(), SimpleLand::EnginePitch(180), 1e-3f);
}

TEST_F(SimpleLandTest, DragLimiterAbove100MetresPerSecondLeavesSceneDragAlone) {
    struct Case {
        float drag;     // (1/s) before
        float speed;    // (m/s)
        float expected; // (1/s) after
    };
    // 0.9 also serves as the limiter's mark: below the threshold that value is put back to 0.05,
    // even on a car that was never fast, while 0.3 is kept. Speeds here are in m/s, not km/h.
    std::vector<Case> cases = {{0.05f, 101, 0.9f}, {0.9f, 99, 0.05f}, {0.3f, 99, 0.3f}, {0.3f, 101, 0.9f}};
    for (const Case& c : cases) {
        SetUp();
        SimpleLand* car = Floating({0, 0, c.speed});
        Body(*car).drag = c.drag;
        // One frame only: a drag of 0.9 takes about 1.8 m/s off 101 m/s in 0.02 s, so a second
        // frame could find the car under the threshold and put 0.05 back.
        Frames(1);
        EXPECT_FLOAT_EQ(Body(*car).drag, c.expected) << c.drag << " at " << c.speed;
    }
}

TEST_F(SimpleLandTest, StabiliserRightsARolledCarOnlyWithGroundWithin20Metres) {
    struct Case {
        float height;   // (m) above the ground
        bool stabilize;
        bool rights;
    };
    // The last two rows each change one condition of the first, height or flag. Gravity is off, so
    // the height does not drift out of its range during the 60 frames.
    std::vector<Case> cases = {{10, true, true}, {30, true, false}, {10, false, false}};
    for (const Case& c : cases) {
        SetUp();
        Ground();
        SimpleLand* car = Car<SimpleLand>({0, c.height, 0}, false);
        car->stabilize = c.stabilize;
        car->transform()->setRotation(Quaternion::Euler(0, 0, 20));
        Frames(60);
        float roll = Roll(*car);
        if (c.rights) {
            EXPECT_LT(std::abs(roll), 10) << "at " << c.height << " m";
        } else {
            EXPECT_NEAR(roll, 20, 0.5f) << "at " << c.height << " m, stabilize " << c.stabilize;
        }
        EXPECT_TRUE(std::isfinite(car->gfor.x));
    }
}

TEST_F(SimpleLandTest, StabiliserWithoutComTurnsItselfOff) {
    SimpleLand* car = Car<SimpleLand>({0, 5, 0}, false);
    car->stabilize = true;
    // Cleared before the first frame, so the stabiliser's first run meets the missing reference
    // and has to drop the flag instead of using it.
    car->com.reset();
    Frames(1);
    EXPECT_FALSE(car->stabilize);
}

TEST_F(SimpleLandTest, SidewaysSlideSkidsTheTyresAndAirborneWheelsForgetTheirLoad) {
    Ground();
    SimpleLand* car = Car<SimpleLand>({0, 0.05f, 0});
    Frames(60);
    EXPECT_EQ(car->wheels[0].skid, 0);
    EXPECT_GT(car->wheels[0].pressure, 0) << "a loaded tyre";
    Body(*car).setVelocity({6, 0, 0});
    Frames(3);
    EXPECT_GT(car->skidvol, 0.3f);
    EXPECT_GT(car->wheels[0].skid, 0);
    car->transform()->setPosition({0, 10, 0});
    Body(*car).setVelocity({});
    Frames(2);
    EXPECT_EQ(car->wheels[0].pressure, 0);
    EXPECT_EQ(car->wheels[0].skid, 0);
    EXPECT_EQ(car->wheels[0].lastskid, -1);
}

TEST_F(SimpleLandTest, NitroPushesForwardAndHelpsTheYaw) {
    struct Case {
        bool on;
        float h;
        float accel;   // (m/s²) forward
        float yawRate; // (rad/s²) about up
    };
    std::vector<Case> cases = {{false, 1, 0, 0}, {true, 0, 15, 0}, {true, 1, 15, 1}};
    for (const Case& c : cases) {
        SetUp();
        SimpleLand* car = Car<SimpleLand>({0, 50, 0}, false);
        GameObject* n = GameObject::Create("Nitro");
        n->transform().SetParent(car->transform(), false);
        Nitro* nitro = n->AddComponent<Nitro>();
        car->nitro = nitro;
        // Damping would eat into the yaw rate; without it 1 rad/s² over one second reads as 1
        // rad/s.
        Body(*car).angularDrag = 0;
        CrossInput::SetAxis(CrossInput::Axis::Horizontal, c.h);
        Frames(1);
        GameGUI::Call("nitro", {c.on});
        float v0 = Body(*car).velocity().z;
        Frames(50);
        // The tolerance leaves room for the turn in the last row: at 1 rad/s² the car has turned
        // 0.5 rad after a second, and a push along its nose then adds about 14.6 m/s along z
        // instead of 15.
        EXPECT_NEAR((Body(*car).velocity().z - v0), c.accel, 0.5f) << "on " << c.on << " h " << c.h;
        EXPECT_NEAR(Body(*car).angularVelocity().y, c.yawRate, 0.05f) << "on " << c.on << " h " << c.h;
    }
}

TEST_F(SimpleLandTest, HardContactDestroysADestroyableAndRecoils) {
    struct Case {
        float speed; // (m/s) towards the wall
        bool destroyed;
    };
    for (const Case& c : std::vector<Case>{{9, true}, {7, false}}) {
        SetUp();
        GameObject* wall = GameObject::Create("Wall");
        wall->transform().setPosition({0, 50.6f, 6});
        wall->AddComponent<BoxCollider>()->size = {4, 2, 1};
        wall->AddComponent<Destroyable>();
        SimpleLand* car = Floating({0, 0, c.speed});
        // In these frames the car covers 5.4 m at 9 m/s and 4.2 m at 7 m/s, and the wall's near
        // face is at z 5.5. The nose must reach more than 1.3 m ahead of the origin, or the slower
        // car never touches the wall and its row proves nothing.
        Frames(30);
        // Without a wreck template a destroyed object falls as a body of its own.
        EXPECT_EQ(wall->GetComponent<Rigidbody>() != nullptr, c.destroyed) << c.speed << " m/s";
        EXPECT_TRUE(std::isfinite(car->transform()->position().z));
    }
}

TEST_F(SimpleLandTest, SpeedReadoutAndSirenSurviveALoadThatEmptiesTheRegistry) {
    SimpleLand* car = Floating({0, 0, -57.9f / 3.6f});
    auto* lights = car->gameObject()->AddComponent<PoliceLights>();
    Frames(2);
    EXPECT_EQ(GameGUI::Get("speed").AsString(), "57 kmh");
    DontDestroyOnLoad(car->gameObject());
    // The next scene's game manager empties the registry on creation.
    TestFolder dir("level");
    Engine::Get().LoadScene(dir.Write("level.json", R"({ "name": "level", "objects": [
        { "name": "GM", "components": [ { "type": "GameManager" } ] } ] })"));
    Frames(2);
    ASSERT_EQ(Engine::Get().activeScene().name(), "level");
    // The load emptied the registry, so an answer here means the carried car has registered its
    // readout again.
    EXPECT_EQ(GameGUI::Get("speed").AsString(), "57 kmh");
    GameGUI::Call("siren");
    EXPECT_TRUE(lights->On) << "the siren button still reaches the carried car";
}

TEST_F(SimpleLandTest, PoliceLightsWithoutSirenOrFlaresDoNothing) {
    SimpleLand* car = Floating({});
    auto* lights = car->gameObject()->AddComponent<PoliceLights>();
    Frames(2);
    GameGUI::Call("siren", {});
    Frames(2);
    EXPECT_TRUE(lights->On);
    EXPECT_FALSE(lights->source);
    EXPECT_EQ(lights->scale, 0.5f) << "no flares: the phase step keeps its default";
}
