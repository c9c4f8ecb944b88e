// The kit aircraft's cockpit on the real frame loop: gauge needles and their scales, the
// two-needle altimeter, the bank readout, the attitude ball, the stall warning, the moving
// controls, the brakes and the ambient sounds.
#include <cmath>

#include <gtest/gtest.h>

#include "aircraft/Aircraft.h"
#include "aircraft/AircraftSounds.h"
#include "aircraft/CockpitControls.h"
#include "aircraft/CockpitInstruments.h"
#include "aircraft/Engine.h"
#include "input/CrossInput.h"
#include "platform/audio/AudioDevice.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/flight/Wing.h"
#include "platform/math/Mathf.h"
#include "tests/support/TestFolder.h"

using namespace tw;

namespace {

// Fixture for tests that build a small scene as JSON text, set poses, velocities or input axes
// from outside, step the frame loop and read the components back by object path. The engine, the
// time scale and CrossInput are shared static state, so they are reset around the tests.
class KitCockpitTest : public ::testing::Test {
protected:
    void SetUp() override {
        tw::Engine::Reset();
        Time::setTimeScale(1);
        CrossInput::axis.clear();
        CrossInput::button.clear();
        CrossInput::axisn = {};
    }
    // Running SetUp again leaves no pressed button, axis value or loaded scene behind for
    // whichever test comes next.
    void TearDown() override { SetUp(); }
    // An aircraft "Plane" (no gravity) holding `children`.
    void Load(const std::string& children, const std::string& body = R"("useGravity": false)") {
        // The reset lets a test call Load once per case in a loop. References from Obj or Body
        // belong to the previous scene and must be fetched again afterwards.
        tw::Engine::Reset();
        // `body` is pasted inside the Rigidbody's braces and `children` inside the array, so both
        // must be valid JSON fragments for those places. The ground box is 1 m high and centred at
        // -0.5, which puts its top at y = 0.
        const std::string scene = R"({ "name": "cockpit", "objects": [
            { "name": "GameManager", "components": [ { "type": "GameManager" } ] },
            { "name": "Ground", "position": [0, -0.5, 0], "components": [ { "type": "BoxCollider", "size": [200, 1, 200] } ] },
            { "name": "Plane", "position": [0, 100, 0], "components": [ { "type": "Rigidbody", "mass": 1000, )" +
                                  body + R"( }, { "type": "Aircraft" } ], "children": [ )" + children + " ] } ] }";
        tw::Engine::Get().LoadSceneNow(dir_.Write("cockpit.json", scene));
        ASSERT_EQ(tw::Engine::Get().loadError(), "");
        tw::Engine::Get().RunFrames(1);
    }
    // The result of Find is dereferenced unchecked, so the path must name an object that exists
    // and is switched on.
    static GameObject& Obj(const std::string& path) { return *GameObject::Find(path); }
    static Rigidbody& Body() { return *Obj("Plane").GetComponent<Rigidbody>(); }
    // Audio is advanced by 1/60 s after each engine frame, so that sound sources move along with
    // the simulation.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            tw::Engine::Get().RunFrames(1);
            AudioDevice::Update(1.0 / 60.0);
        }
    }
    // The needle's turn from its rest pose about its axis (deg, signed).
    static float NeedleAngle(const std::string& path) {
        // A turn by a about z has z = sin(a/2) and w = cos(a/2), so twice the atan2 gives a back.
        // The remainder folds it to within 180 either way: a needle turned 300 degrees comes out
        // as -60.
        const Quaternion q = Obj(path).transform().localRotation();
        const float angle = 2 * std::atan2(q.z, q.w) * Mathf::Rad2Deg; // about local z
        return std::remainder(angle, 360.0f);
    }

    TestFolder dir_{"cockpit"};
};

// `fields` is appended straight after the type, so it has to start with a comma. An empty string
// leaves the component at its defaults.
std::string Needle(const std::string& name, const std::string& fields) {
    return R"({ "name": ")" + name + R"(", "components": [ { "type": "NeedleInstrument" )" + fields + " } ] }";
}

} // namespace

// Both needles wrap at ten. 12500 ft is 12.5 thousands, shown as 2.5, and 125 hundreds, shown as
// 5. Below sea level the reading wraps upwards: -300 ft is -0.3 thousands, shown as 9.7, and -3
// hundreds, shown as 7.
TEST_F(KitCockpitTest, TheAltimeterNeedlesFoldTheHeightIntoTenths) {
    struct Case {
        float feet, thousands, hundreds;
    };
    for (const Case& c : std::vector<Case>{{12500, 2.5f, 5}, {-300, 9.7f, 7}, {0, 0, 0}, {9990, 9.99f, 9.9f}}) {
        Load(Needle("K", R"(, "Source": "AltitudeThousandsFeet", "MaxValue": 10)") + ", " +
             Needle("H", R"(, "Source": "AltitudeHundredsFeet", "MaxValue": 10)"));
        // No frame runs between moving the aircraft and calling Reading, so the reading has to
        // come from the pose at the time of the call.
        Obj("Plane").transform().setPosition({0, c.feet / 3.28f, 0});
        auto* k = Obj("Plane/K").GetComponent<NeedleInstrument>();
        auto* h = Obj("Plane/H").GetComponent<NeedleInstrument>();
        EXPECT_NEAR(k->Reading(), c.thousands, 2e-3f) << c.feet;
        // The tolerance is ten times that of the thousands needle, because the same rounding error
        // in height shows ten times larger here.
        EXPECT_NEAR(h->Reading(), c.hundreds, 2e-2f) << c.feet;
        EXPECT_GE(h->Reading(), 0);
        EXPECT_LT(h->Reading(), 10);
    }
}

// The roll is folded into the range above -180 up to and including 180: 350 becomes -10, while 180
// keeps its positive sign.
TEST_F(KitCockpitTest, TheBankReadoutShowsLeftBankAsNegative) {
    struct Case {
        float roll, shown; // local Euler z (deg), readout
    };
    for (const Case& c : std::vector<Case>{{350, -10}, {180, 180}, {10, 10}, {0, 0}}) {
        Load(Needle("B", R"(, "Source": "Bank", "MinValue": -180, "MaxValue": 180)"));
        Obj("Plane").transform().setRotation(Quaternion::Euler(0, 0, c.roll));
        EXPECT_NEAR(Obj("Plane/B").GetComponent<NeedleInstrument>()->Reading(), c.shown, 1e-3f) << c.roll;
    }
}

TEST_F(KitCockpitTest, NeedlesTurnAcrossTheirScaleAndStopAtItsEnds) {
    struct Case {
        std::string fields;
        float speed;   // (m/s) of the aircraft, along +Z
        float angle;   // (deg) expected turn
    };
    // The first case reads 50 m/s as 97 kt, and 300 degrees over 200 kt is 1.5 degrees per knot,
    // giving 145.5. At 200 m/s the 388 kt lie past the end, so the needle stops at 300; at 5 m/s
    // the 9.7 kt lie below 40, so it rests at 20.
    const std::vector<Case> cases = {
        {R"(, "MinValue": 0, "MaxValue": 200, "MinAngleDegrees": 0, "MaxAngleDegrees": 300)", 50, 50 * 1.94f * 1.5f},
        {R"(, "MinValue": 0, "MaxValue": 200, "MinAngleDegrees": 0, "MaxAngleDegrees": 300)", 200, 300},
        {R"(, "MinValue": 40, "MaxValue": 200, "MinAngleDegrees": 20, "MaxAngleDegrees": 300)", 5, 20},
        // A scale of no width stays at its start angle.
        {R"(, "MinValue": 50, "MaxValue": 50, "MinAngleDegrees": 30, "MaxAngleDegrees": 300)", 100, 30},
        {R"(, "MinValue": 50, "MaxValue": 50, "MinAngleDegrees": 30, "MaxAngleDegrees": 300)", 0, 30},
    };
    for (const Case& c : cases) {
        Load(Needle("N", c.fields));
        Body().setVelocity({0, 0, c.speed});
        Frames(2);
        const float angle = NeedleAngle("Plane/N");
        // With equal ends, dividing by the width of the scale would give infinity or NaN, so a
        // finite angle is asked for first.
        EXPECT_TRUE(std::isfinite(angle));
        // The difference is folded to a full turn before comparing: an expected 300 against a
        // measured -60 differs by -360, which counts as 0.
        EXPECT_NEAR(std::remainder(angle - c.angle, 360.0f), 0, 0.05f) << c.fields << " at " << c.speed;
    }
}

TEST_F(KitCockpitTest, TheRPMNeedleReadsTheFirstEngine) {
    // The zero RPMLerpSpeed keeps the engine from drawing CurrentRPM away from the value set
    // below. Half of 3200 rpm then gives half of 320 degrees, which is 160.
    Load(Needle("R", R"(, "Source": "EngineRPM", "MaxValue": 3200, "MaxAngleDegrees": 320)") +
         R"(, { "name": "E", "components": [ { "type": "Engine", "RPMLerpSpeed": 0 } ] })");
    Obj("Plane/E").GetComponent<aircraft::Engine>()->CurrentRPM = 1600;
    Frames(1);
    EXPECT_NEAR(NeedleAngle("Plane/R"), 160, 0.05f);
}

TEST_F(KitCockpitTest, TheAttitudeBallKeepsHeadingAndLevelAndNeverMakesNaN) {
    struct Case {
        Vector3 euler; // of the aircraft (deg)
    };
    // The cases at 90 degrees of pitch point the nose straight up or down, where its horizontal
    // part shrinks to nothing and there is no direction left to normalise.
    for (const Case& c : std::vector<Case>{{{0, 0, 0}}, {{0, 90, 30}}, {{-20, 45, 0}}, {{-90, 0, 0}}, {{90, 0, 0}}, {{-90, 0, 40}}}) {
        Load(R"({ "name": "Ball", "components": [ { "type": "AttitudeIndicator" } ] })");
        Obj("Plane").transform().setRotation(Quaternion::Euler(c.euler));
        Frames(2);
        const Quaternion q = Obj("Plane/Ball").transform().rotation();
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w)) << c.euler.x;
        // Heading is compared through the horizontal parts of both forward vectors, which needs a
        // nose that is not vertical. The steep cases are therefore checked for finite values
        // alone.
        if (std::abs(c.euler.x) < 89) {
            const Vector3 f = Obj("Plane/Ball").transform().forward();
            const Vector3 flat = Vector3{Obj("Plane").transform().forward().x, 0, Obj("Plane").transform().forward().z}.normalized();
            EXPECT_NEAR(Vector3::Dot(Vector3{f.x, 0, f.z}.normalized(), flat), 1, 1e-3f) << "keeps the heading";
            EXPECT_NEAR(Obj("Plane/Ball").transform().right().y, 0, 1e-3f) << "level in roll with the world";
        }
    }
}

TEST_F(KitCockpitTest, TheStallWarningSoundsPastItsAngleOnlyWhileMoving) {
    struct Case {
        float pitch, speed; // (deg) nose up, (m/s)
        bool warns;
    };
    // The cases at 12.5 and 11.5 degrees bracket the warning angle from both sides. The one at 40
    // degrees and no speed shows that a steep attitude is not enough without airflow.
    for (const Case& c : std::vector<Case>{{15, 30, true}, {5, 30, false}, {40, 0, false}, {12.5f, 30, true}, {11.5f, 30, false}}) {
        Load(R"({ "name": "Wing", "components": [ { "type": "Aerofoil", "CL": { "keys": [[0, 0.3, 0, 0]] } },
            { "type": "Wing", "Span": 8, "FiniteWingCorrection": false },
            { "type": "StallWarner", "StallWarnerClip": "stallhorn" } ] })");
        // A negative turn about x raises the nose. The velocity stays along world +Z, so the pitch
        // is also the angle at which the air meets the wing.
        Obj("Plane").transform().setRotation(Quaternion::Euler(-c.pitch, 0, 0));
        Body().setVelocity({0, 0, c.speed});
        Frames(3);
        EXPECT_EQ(Obj("Plane/Wing").GetComponent<StallWarner>()->warning(), c.warns) << c.pitch << "° at " << c.speed;
    }
}

TEST_F(KitCockpitTest, ControlsDeflectFromTheirRestPoseWithoutAccumulating) {
    Load(R"({ "name": "Yoke", "position": [0, 1, 1], "components": [ { "type": "Yoke",
              "PitchController": { "Axis": "Pitch" }, "RollController": { "Axis": "Horizontal" } } ] },
        { "name": "Pedal", "position": [0.2, 0, 1], "components": [ { "type": "RudderPedal", "Controller": { "Axis": "Yaw" } } ] },
        { "name": "Lever", "components": [ { "type": "ThrottleStick", "Controller": { "Axis": "Vertical" } } ] },
        { "name": "Nose", "components": [ { "type": "SteerableNosewheel", "Controller": { "Axis": "Yaw" }, "Model": { "ref": "Plane/Nose/Tyre" } } ],
          "children": [ { "name": "Tyre" } ] })");
    CrossInput::SetAxis(CrossInput::Axis::Pitch, 0.5f);
    CrossInput::SetAxis(CrossInput::Axis::Horizontal, -1);
    CrossInput::SetAxis(CrossInput::Axis::Yaw, 1);
    CrossInput::SetAxis(CrossInput::Axis::Vertical, 2); // clamped to full
    // Thirty frames with steady input expose any offset that is added to the current pose instead
    // of the rest pose: the yoke's 0.15 m would have grown to 4.5 m.
    Frames(30);
    const Transform& yoke = Obj("Plane/Yoke").transform();
    EXPECT_NEAR(yoke.localPosition().z, 1 + 0.15f, 1e-4f);
    // Quaternion::Angle has no sign, so these checks cover how far a part turns but not which way.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), yoke.localRotation()), 30, 0.05f);
    EXPECT_NEAR(Obj("Plane/Pedal").transform().localPosition().z, 1.1f, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Obj("Plane/Lever").transform().localRotation()), 15, 0.05f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Obj("Plane/Nose").transform().localRotation()), 30, 0.05f);
    // This rotation is local to the nose object, so the tyre model turns 30 degrees on top of its
    // parent's own 30.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Obj("Plane/Nose/Tyre").transform().localRotation()), 30, 0.05f);

    CrossInput::SetAxis(CrossInput::Axis::Pitch, 0);
    CrossInput::SetAxis(CrossInput::Axis::Horizontal, 0);
    CrossInput::SetAxis(CrossInput::Axis::Yaw, 0);
    CrossInput::SetAxis(CrossInput::Axis::Vertical, -1); // a throttle never goes below closed
    // A single frame has to bring the parts back to rest, so the controls follow their axes
    // without smoothing.
    Frames(1);
    EXPECT_NEAR(yoke.localPosition().z, 1, 1e-5f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), yoke.localRotation()), 0, 0.05f);
    EXPECT_NEAR(Obj("Plane/Pedal").transform().localPosition().z, 1, 1e-5f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Obj("Plane/Lever").transform().localRotation()), 0, 0.05f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Obj("Plane/Nose").transform().localRotation()), 0, 0.05f);

    // The reference is taken before the aircraft is disabled, since Find does not return parts
    // that are switched off.
    GameObject& yokeObject = Obj("Plane/Yoke");
    Obj("Plane").GetComponent<Aircraft>()->DisableAirCraft();
    EXPECT_FALSE(yokeObject.activeInHierarchy()) << "the yoke is a part the aircraft switches";
}

TEST_F(KitCockpitTest, WheelBrakesHoldWhileTheButtonIsDown) {
    // "Bare" carries a brake without a wheel collider beside it. Nothing is asserted about it; it
    // is there so that the frames below also run that case.
    Load(R"({ "name": "Main", "position": [0, -0.5, 0], "components": [ { "type": "WheelCollider" },
              { "type": "WheelBrake", "BrakeTorque": 2500, "Controller": { "Button": "brake" } } ] },
        { "name": "Bare", "components": [ { "type": "WheelBrake", "Controller": { "Button": "brake" } } ] })");
    auto* wheel = Obj("Plane/Main").GetComponent<WheelCollider>();
    Frames(1);
    EXPECT_EQ(wheel->brakeTorque, 0);
    CrossInput::SetButtonDown("brake");
    Frames(1);
    EXPECT_EQ(wheel->brakeTorque, 2500);
    CrossInput::SetButtonUp("brake");
    Frames(1);
    EXPECT_EQ(wheel->brakeTorque, 0);
}

TEST_F(KitCockpitTest, WindSoundGrowsWithSpeedUpToItsLimits) {
    struct Case {
        float speed, volume, pitch;
    };
    // The expected volume is speed / 200, capped at 1, so 50 m/s gives 0.25 and 400 m/s gives 1.
    // The pitch fits 0.5 + speed / 100, capped at 1.5: 150 m/s would give 2 and is held at 1.5.
    for (const Case& c : std::vector<Case>{{0, 0, 0.5f}, {50, 0.25f, 1}, {150, 0.75f, 1.5f}, {400, 1, 1.5f}}) {
        // The body text closes the Rigidbody early and opens a WindAudio component, whose closing
        // brace comes from Load. This puts the sound on the aircraft itself rather than on a
        // child.
        Load("", R"("useGravity": false }, { "type": "WindAudio", "WindClip": "wind")");
        Body().setVelocity({0, 0, c.speed});
        Frames(1);
        const AudioSource* s = Obj("Plane").GetComponent<WindAudio>()->Wind.get();
        ASSERT_NE(s, nullptr);
        EXPECT_NEAR(s->volume(), c.volume, 1e-3f) << c.speed;
        EXPECT_NEAR(s->pitch(), c.pitch, 1e-3f) << c.speed;
    }
}

TEST_F(KitCockpitTest, WheelSoundFollowsTheRollingWheelOnTheGroundOnly) {
    // A body resting on its wheel, pushed forwards, backwards, and lifted off the ground.
    struct Case {
        float speed;    // (m/s) along +Z
        bool airborne;
        bool audible;
    };
    for (const Case& c : std::vector<Case>{{5, false, true}, {-5, false, false}, {5, true, false}}) {
        Load(R"({ "name": "Wheel", "position": [0, -0.4, 0], "components": [ { "type": "WheelCollider", "radius": 0.3 },
                  { "type": "WheelAudio", "WheelRollClip": "wheelroll", "RPMForMaxVolume": 1000 } ] })",
             R"("useGravity": true, "constraints": 112)");
        // At 0.9 m the wheel's centre starts 0.5 m above the ground and the next 60 frames let it
        // settle. From 50 m the body is still falling when the test ends.
        Obj("Plane").transform().setPosition({0, c.airborne ? 50.0f : 0.9f, 0});
        Frames(60);
        // The push comes after settling, and ten more frames give the wheel time to roll at the
        // new speed before the volume is read.
        Body().setVelocity({0, 0, c.speed});
        Frames(10);
        const AudioSource* s = Obj("Plane/Wheel").GetComponent<WheelAudio>()->WheelRoll.get();
        ASSERT_NE(s, nullptr);
        // 5 m/s on a 0.3 m wheel is about 160 rpm, far below the 1000 rpm for full volume, so the
        // test asks for any volume above zero rather than a set figure.
        EXPECT_EQ(s->volume() > 0, c.audible) << c.speed << (c.airborne ? " in the air" : " on the ground");
        EXPECT_LE(s->volume(), 0.25f);
    }
}
