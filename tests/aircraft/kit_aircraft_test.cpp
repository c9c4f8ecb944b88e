// The kit aircraft's own pieces on the real frame loop: switching the parts and cameras, the
// boost and air brake actions (also after a scene load), the engine's start sequence and
// thrust, the readouts, the ground effect and the roll damping the wings read.
#include <cmath>

#include <gtest/gtest.h>

#include "aircraft/Aircraft.h"
#include "aircraft/Engine.h"
#include "aircraft/GroundEffect.h"
#include "core/GameGUI.h"
#include "platform/audio/AudioDevice.h"
#include "input/CrossInput.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/flight/AircraftCamera.h"
#include "platform/flight/InputController.h"
#include "platform/input/Input.h"
#include "platform/flight/Wing.h"
#include "platform/math/Mathf.h"
#include "tests/support/TestFolder.h"

using namespace tw;

namespace {

// Builds small scenes as JSON text, loads them through the engine and checks the aircraft's parts
// against values worked out by hand. EngineObject and Plane produce fragments that Load wraps in a
// scene with a game manager, writes to a test folder and runs for one frame. The tests then act
// through GUI calls, virtual inputs or public fields, and advance time with Seconds when the sound
// clocks matter. Virtual inputs are static and outlive an engine reset, so the fixture clears them
// before and after every test.
const char* kFoil = R"({ "type": "Aerofoil",
    "CL": { "keys": [[-10, -0.85, 0.11, 0.11], [10, 1.35, 0.11, 0.11]] },
    "CD": { "keys": [[0, 0.01, 0, 0]] }, "CM": { "keys": [[0, 0, 0, 0]] } })";

// An engine: starter on button "start", throttle on the Vertical axis, full thrust at every airspeed.
std::string EngineObject(const std::string& name, const std::string& extra = "") {
    // The extra text lands inside the Engine component after its last field, so it must begin with
    // a comma. The airspeed curve has a single key of 100, which keeps airspeed out of the thrust
    // figures.
    return R"({ "name": ")" + name + R"(", "components": [ { "type": "Engine",
        "PercentageForceAppliedVSAirspeedKTS": { "keys": [[0, 100, 0, 0]] },
        "ThrottleController": { "Axis": "Vertical" }, "EngineStartController": { "Button": "start" })" +
           extra + " } ] }";
}

// Load may be called several times within a test; unless told to keep it, every call resets the
// engine first, so objects found earlier must be looked up again.
class KitAircraftTest : public ::testing::Test {
protected:
    void SetUp() override {
        tw::Engine::Reset();
        // The time scale is static as well; restoring it here keeps the durations in Seconds
        // meaningful whatever ran before.
        Time::setTimeScale(1);
        CrossInput::axis.clear();
        CrossInput::button.clear();
        CrossInput::axisn = {};
    }
    void TearDown() override {
        CrossInput::axis.clear();
        CrossInput::button.clear();
        CrossInput::axisn = {};
    }
    // A scene holding a game manager and `objects`; the engine is reset first unless `keep`.
    void Load(const std::string& objects, bool keep = false, const std::string& name = "kit") {
        // Keeping the engine is what lets an object marked to survive a load pass from one scene
        // to the next.
        if (!keep) tw::Engine::Reset();
        std::string all = R"({ "name": "GameManager", "components": [ { "type": "GameManager" } ] })";
        // The comma is added just when there are further objects, since JSON allows no trailing
        // comma.
        if (!objects.empty()) all += ", " + objects;
        // The scene's name is also its file name, so two loads in one test need different names if
        // both files are to exist.
        tw::Engine::Get().LoadSceneNow(dir_.Write(name + ".json", R"({ "name": ")" + name + R"(", "objects": [ )" + all + " ] }"));
        // One frame lets the components start, so tests can read their lists and states as soon as
        // Load returns.
        tw::Engine::Get().RunFrames(1);
    }
    // An aircraft root "Plane" with the given fields and children.
    static std::string Plane(const std::string& children, const std::string& fields = "",
                             const std::string& body = R"("useGravity": false)") {
        // The fields text goes straight after the Aircraft type and must begin with a comma. The
        // body text replaces the default as a whole, so a caller who passes it has to repeat the
        // useGravity setting.
        return R"({ "name": "Plane", "position": [0, 100, 0], "components": [ { "type": "Rigidbody", "mass": 1000, )" + body +
               R"( }, { "type": "BoxCollider", "size": [1, 1, 4] }, { "type": "Aircraft" )" + fields +
               " } ], \"children\": [ " + children + " ] }";
    }
    // Looks the aircraft up again at every call, so it stays correct after a reload or a change of
    // scene.
    static Aircraft& Root() { return *GameObject::Find("Plane")->GetComponent<Aircraft>(); }
    static aircraft::Engine& EngineOn(const std::string& path) { return *GameObject::Find(path)->GetComponent<aircraft::Engine>(); }
    // Frames of 1/60 s with the sound clocks running, as the program's loop does.
    static void Seconds(float s) {
        // Rounds to whole frames: 0.2 s is 12 frames and 1.5 s is 90. The audio clock advances by
        // the same 1/60 s, because the engine's starter waits for its sound to end.
        for (long i = std::lround(s * 60); i > 0; --i) {
            tw::Engine::Get().RunFrames(1);
            AudioDevice::Update(1.0 / 60.0);
        }
    }

    TestFolder dir_{"kitaircraft"};
};

// Counts its hooks.
class CountingCamera : public AircraftCamera {
public:
    // The counters show how often the hooks ran, which tells a camera that was switched off from
    // one that was never on.
    int enabled = 0, disabled = 0;
    // Makes the base class's CameraActive readable from the tests.
    bool active() const { return CameraActive; }

protected:
    void OnCameraEnabled() override { ++enabled; }
    void OnCameraDisabled() override { ++disabled; }
};
// The scenes below name this type in their JSON, and the aircraft collects it as one of its
// cameras through the base type.
TW_COMPONENT(CountingCamera, AircraftCamera)

} // namespace

// The counters matter as much as the flags: the second camera must never be enabled, not even
// briefly, when the aircraft is switched off and on.
TEST_F(KitAircraftTest, SwitchingTheAircraftSwitchesItsPartsAndOnlyItsFirstCamera) {
    Load(Plane(R"({ "name": "Wing", "components": [ )" + std::string(kFoil) + R"(, { "type": "Wing", "Span": 8 } ] },
        { "name": "Cam1", "components": [ { "type": "CountingCamera" } ] },
        { "name": "Cam2", "components": [ { "type": "CountingCamera" } ] }, )" + EngineObject("Engine")));
    auto* cam1 = GameObject::Find("Plane/Cam1")->GetComponent<CountingCamera>();
    auto* cam2 = GameObject::Find("Plane/Cam2")->GetComponent<CountingCamera>();
    Aircraft& a = Root();
    GameObject* wing = GameObject::Find("Plane/Wing");
    EXPECT_TRUE(a.AircraftEnabled);
    EXPECT_EQ(a.AircraftAttachments.size(), 2u);
    EXPECT_EQ(a.AircraftCameras.size(), 2u);
    EXPECT_EQ(a.AircraftEngines.size(), 1u);
    EXPECT_TRUE(cam1->active());
    EXPECT_FALSE(cam2->active());
    // The first camera was enabled exactly once while the scene started, so start-up does not
    // switch the aircraft on twice.
    EXPECT_EQ(cam1->enabled, 1);

    a.DisableAirCraft();
    EXPECT_FALSE(a.AircraftEnabled);
    EXPECT_FALSE(wing->activeInHierarchy()) << "the wing is deactivated";
    EXPECT_FALSE(cam1->active());
    EXPECT_EQ(cam1->disabled, 1);
    EXPECT_EQ(cam2->enabled, 0);

    a.EnableAircraft();
    EXPECT_TRUE(wing->activeInHierarchy());
    EXPECT_TRUE(cam1->active());
    // One call from the start and one from EnableAircraft; switching off adds to the other
    // counter.
    EXPECT_EQ(cam1->enabled, 2);
    EXPECT_FALSE(cam2->active());
}

TEST_F(KitAircraftTest, TheNextCameraTakesOverRoundTheListOnlyWhileTheAircraftIsOn) {
    Load(Plane(R"({ "name": "Cam1", "components": [ { "type": "CountingCamera" } ] },
        { "name": "Cam2", "components": [ { "type": "CountingCamera" } ] })"));
    auto* cam1 = GameObject::Find("Plane/Cam1")->GetComponent<CountingCamera>();
    auto* cam2 = GameObject::Find("Plane/Cam2")->GetComponent<CountingCamera>();
    Aircraft& a = Root();
    a.NextCamera();
    EXPECT_EQ(a.CurrentCameraIndex, 1);
    EXPECT_FALSE(cam1->active());
    EXPECT_TRUE(cam2->active());
    a.NextCamera();
    EXPECT_EQ(a.CurrentCameraIndex, 0) << "round to the first";
    EXPECT_TRUE(cam1->active());
    EXPECT_FALSE(cam2->active());

    // Leaves the second camera current before switching off, so the later return to index 0 is a
    // real reset and not a leftover.
    a.NextCamera();
    a.DisableAirCraft();
    // Asking for the next camera while the aircraft is off must not light one up.
    a.NextCamera();
    EXPECT_FALSE(cam1->active()) << "a switched-off aircraft shows none";
    EXPECT_FALSE(cam2->active());
    a.EnableAircraft();
    EXPECT_EQ(a.CurrentCameraIndex, 0) << "switching on starts at the first again";
    EXPECT_TRUE(cam1->active());

    // The list still had two entries when this camera was destroyed. Stepping on from index 0 has
    // to skip the dead entry and come back round to 0 instead of using it.
    DestroyImmediate(GameObject::Find("Plane/Cam2"));
    a.NextCamera();
    EXPECT_EQ(a.CurrentCameraIndex, 0) << "a camera that has gone is passed over";
    EXPECT_TRUE(cam1->active());
}

TEST_F(KitAircraftTest, SwitchingOffNeverSwitchesOffTheAircraftItself) {
    // No parts and no cameras; then a part on the root object itself.
    for (const std::string& rootPart : {std::string(""), std::string(R"(}, { "type": "GroundEffect")")}) {
        Load(Plane("", rootPart));
        Aircraft& a = Root();
        EXPECT_TRUE(a.AircraftCameras.empty());
        a.EnableControl(true);
        // Switching parts off deactivates their game objects. A part on the root shares the
        // aircraft's own object, which must be left active or the aircraft could not go on
        // running.
        a.EnableControl(false);
        EXPECT_EQ(a.CurrentCameraIndex, 0);
        // Tests for null before the dereference, so a missing plane is reported as a failed check
        // and not as a crash.
        EXPECT_TRUE(GameObject::Find("Plane") && GameObject::Find("Plane")->activeInHierarchy()) << rootPart;
        a.EnableAircraft();
        EXPECT_TRUE(a.AircraftEnabled);
    }
}

TEST_F(KitAircraftTest, TheBoostPushesNineMetresPerSecondSquaredWhateverTheMass) {
    // Nine metres per second squared for one second gives 9 m/s at both masses. A fixed force
    // would make the light plane six times as fast as the heavy one.
    for (float mass : {500.0f, 3000.0f}) {
        Load(Plane("", "", R"("useGravity": false, "mass": )" + std::to_string(mass)));
        GameGUI::Call("nitro", {Value(true)});
        EXPECT_TRUE(Root().bnitro);
        Seconds(1);
        EXPECT_NEAR(GameObject::Find("Plane")->GetComponent<Rigidbody>()->velocity().z, 9, 0.2f) << mass;
        // The same action takes the release as well as the press, with the flag as its argument.
        GameGUI::Call("nitro", {Value(false)});
        EXPECT_FALSE(Root().bnitro);
    }
}

TEST_F(KitAircraftTest, ACarriedOverAircraftRegistersItsActionsAgainAfterASceneLoad) {
    Load(Plane(""));
    // Needed before the second Load, which replaces the scene that holds the plane.
    tw::Engine::Get().DontDestroyOnLoad(GameObject::Find("Plane"));
    // Passing true keeps the engine; a reset here would remove the carried plane and leave nothing
    // to test.
    Load("", true, "next");
    ASSERT_NE(GameObject::Find("Plane"), nullptr);
    // Asserted before the call, so a registration that went missing is reported here and not by
    // the flag further down.
    ASSERT_NE(GameGUI::GetVal("nitro"), nullptr) << "the new game manager emptied the registry";
    GameGUI::Call("nitro", {Value(true)});
    EXPECT_TRUE(Root().bnitro);
    ASSERT_NE(GameGUI::GetVal("slowplane"), nullptr);
    GameGUI::Call("slowplane");
    EXPECT_TRUE(Root().slowing);
}

TEST_F(KitAircraftTest, SlowplaneBrakesForTwoSecondsAndIgnoresCallsMeanwhile) {
    // The scene's own drag values differ from the braked 0.2 and 0.1, so the test can see that
    // they are put back and not replaced by defaults.
    Load(Plane("", "", R"("useGravity": false, "drag": 0.01, "angularDrag": 0.07)"));
    auto* body = GameObject::Find("Plane")->GetComponent<Rigidbody>();
    GameGUI::Call("slowplane");
    EXPECT_TRUE(Root().slowing);
    EXPECT_FLOAT_EQ(body->drag, 0.2f);
    EXPECT_FLOAT_EQ(body->angularDrag, 0.1f);
    Seconds(1.5f);
    // Comes 1.5 s into the braking. If it restarted the two seconds, the aircraft would still be
    // slowing at 2.1 s, when the checks below expect it to have finished.
    GameGUI::Call("slowplane"); // does not extend the braking
    Seconds(0.6f);
    EXPECT_FALSE(Root().slowing);
    EXPECT_FLOAT_EQ(body->drag, 0.01f);
    EXPECT_FLOAT_EQ(body->angularDrag, 0.07f);

    // The fields text adds ui: false; the reload also resets the engine, so the action cannot be
    // left over from the first scene.
    Load(Plane("", R"(, "ui": false)"));
    EXPECT_EQ(GameGUI::GetVal("slowplane"), nullptr) << "no air brake without ui";
}

// Walks the engine through Off, Starting and Running with one button. The length of the starter
// sound decides when Starting ends, which is why these waits use Seconds and its audio clock.
TEST_F(KitAircraftTest, TheEngineStartsOnTheStarterAndStopsOnAFreshPress) {
    Load(Plane(EngineObject("Engine", R"(, "EngineStartClip": "propstart", "EngineRunClip": "proprun")")));
    aircraft::Engine& e = EngineOn("Plane/Engine");
    ASSERT_NE(e.startSource(), nullptr);
    EXPECT_EQ(e.CurrentEngineState, aircraft::Engine::EngineState::Off);

    // Released before the starter sound is over: back to Off.
    CrossInput::SetButtonDown("start");
    // Well short of the 1.5 s starter sound, so the release below must abandon the start and
    // silence the source.
    Seconds(0.2f);
    EXPECT_EQ(e.CurrentEngineState, aircraft::Engine::EngineState::Starting);
    CrossInput::SetButtonUp("start");
    Seconds(0.1f);
    EXPECT_EQ(e.CurrentEngineState, aircraft::Engine::EngineState::Off);
    EXPECT_FALSE(e.startSource()->isPlaying());

    // Held through the 1.5 s starter sound: Running.
    CrossInput::SetButtonDown("start");
    Seconds(1.0f);
    EXPECT_EQ(e.CurrentEngineState, aircraft::Engine::EngineState::Starting);
    // While the starter turns, the engine aims for its idle speed of 400 rev/min, whatever the
    // throttle says.
    EXPECT_NEAR(e.DesiredRPM, 400, 1e-3f);
    // Brings the time held to 1.8 s, past the end of the starter sound.
    Seconds(0.8f);
    EXPECT_EQ(e.CurrentEngineState, aircraft::Engine::EngineState::Running);
    CrossInput::SetButtonUp("start");
    CrossInput::SetAxis(CrossInput::Axis::Vertical, 1);
    Seconds(5);
    EXPECT_NEAR(e.DesiredRPM, 2800, 1e-3f);
    // CurrentRPM trails DesiredRPM, so after five seconds it is checked against a lower bound and
    // not for equality.
    EXPECT_GT(e.CurrentRPM, 2500);
    EXPECT_NEAR(Root().GetEngineRPM(), e.CurrentRPM, 1e-3f);

    // A fresh press stops it in that frame; held on, the starter turns again until released.
    CrossInput::SetButtonDown("start");
    // A single frame is run because the Off state is brief: with the button still held, the engine
    // goes back to Starting soon afterwards.
    tw::Engine::Get().RunFrames(1);
    EXPECT_EQ(e.CurrentEngineState, aircraft::Engine::EngineState::Off);
    Seconds(0.2f);
    EXPECT_EQ(e.CurrentEngineState, aircraft::Engine::EngineState::Starting);
    CrossInput::SetButtonUp("start");
    Seconds(3);
    EXPECT_EQ(e.CurrentEngineState, aircraft::Engine::EngineState::Off);
    // The bound is 140 rev/min, below the idle speed, so the engine is running down and not
    // idling.
    EXPECT_LT(e.CurrentRPM, 2800 * 0.05f) << "winds down";
}

// Power is the share of the way from 400 to 2800 rev/min: at 1600 it is 1200 / 2400 = 0.5, so half
// of the 4000 N. Below idle and above the maximum the share is clamped, giving 0 and 4000 N.
TEST_F(KitAircraftTest, ThrustFollowsPowerBetweenIdleAndMaximumRPM) {
    struct Case {
        float rpm, thrust; // (rev/min), (N)
    };
    for (const Case& c : std::vector<Case>{{1600, 2000}, {400, 0}, {200, 0}, {2800, 4000}, {3500, 4000}}) {
        // With RPMLerpSpeed at 0 the engine speed stays where the test puts it instead of drifting
        // towards its target while the frames run.
        Load(Plane(EngineObject("Engine", R"(, "RPMLerpSpeed": 0)")));
        aircraft::Engine& e = EngineOn("Plane/Engine");
        e.CurrentRPM = c.rpm;
        tw::Engine::Get().RunFrames(2);
        EXPECT_NEAR(e.Thrust.magnitude(), c.thrust, 1e-2f) << c.rpm;
        EXPECT_NEAR(e.Thrust.z, c.thrust, 1e-2f) << "along the engine's forward";
    }
}

TEST_F(KitAircraftTest, ASwitchedOffEngineKeepsItsDesiredRPMAndNeitherTurnsNorPushes) {
    Load(Plane(EngineObject("Engine")));
    aircraft::Engine& e = EngineOn("Plane/Engine");
    // Sets the state directly, skipping the starter, since just the running behaviour is of
    // interest here.
    e.CurrentEngineState = aircraft::Engine::EngineState::Running;
    CrossInput::SetAxis(CrossInput::Axis::Vertical, 0.5f);
    Seconds(3);
    const float desired = e.DesiredRPM, rpm = e.CurrentRPM;
    // Half throttle lies midway between idle and maximum: 400 + 0.5 · 2400 = 1600.
    EXPECT_NEAR(desired, 1600, 1e-3f);
    Root().DisableAirCraft();
    auto* body = GameObject::Find("Plane")->GetComponent<Rigidbody>();
    // Taken after the switch-off, so the speed gained while the engine was running does not count
    // as a push.
    const Vector3 v = body->velocity();
    Seconds(2);
    // Exact equality is intended: a switched-off engine must leave both numbers untouched, not
    // merely close.
    EXPECT_EQ(e.DesiredRPM, desired);
    EXPECT_EQ(e.CurrentRPM, rpm);
    EXPECT_NEAR((body->velocity() - v).magnitude(), 0, 1e-4f);
}

TEST_F(KitAircraftTest, ReadoutsOfSpeedHeightHeadingBankClimbAndEngines) {
    Load(Plane(EngineObject("E1") + ", " + EngineObject("E2")));
    // The speeds are set and read with no frame in between, so the engines cannot change them
    // first.
    EngineOn("Plane/E1").CurrentRPM = 1000;
    EngineOn("Plane/E2").CurrentRPM = 2000;
    Aircraft& a = Root();
    EXPECT_EQ(a.GetEngineRPM(0), 1000);
    EXPECT_EQ(a.GetEngineRPM(5), 2000) << "clamped to the last engine";
    EXPECT_EQ(a.GetEngineRPM(-3), 1000);
    // The plane stands at 100 m, and 100 · 3.28 = 328 ft. The next two readouts are that figure in
    // thousands and in hundreds of feet.
    EXPECT_NEAR(a.GetAltitude(), 328, 1e-2f);
    EXPECT_NEAR(a.GetAltitudeThousandsFeet(), 0.328f, 1e-4f);
    EXPECT_NEAR(a.GetAltitudeHundredsFeet(), 3.28f, 1e-4f);
    // Facing -X is west, which reads as 270 and not as -90; the bank of -10 below likewise reads
    // as 350, so both readouts run from 0 to 360.
    GameObject::Find("Plane")->transform().setRotation(Quaternion::LookRotation(Vector3::left()));
    EXPECT_NEAR(a.GetHeadingDegrees(), 270, 1e-3f);
    GameObject::Find("Plane")->transform().setRotation(Quaternion::Euler(0, 0, -10));
    EXPECT_NEAR(a.GetBankDegrees(), 350, 1e-3f);
    GameObject::Find("Plane")->GetComponent<Rigidbody>()->setVelocity({3, 4, 0});
    // Airspeed is the length of the whole velocity, here 5 m/s from {3, 4, 0}, while the climb
    // rate takes the vertical 4 m/s alone.
    EXPECT_NEAR(a.GetAirspeedKnots(), 5 * 1.94f, 1e-4f);
    EXPECT_NEAR(a.GetRateOfClimbFPM(), 4 * 3.28f * 60, 1e-2f);

    // Having no engines is a separate case, since there is no last index to clamp to.
    Load(Plane(""));
    EXPECT_EQ(Root().GetEngineRPM(), 0) << "no engines";
}

TEST_F(KitAircraftTest, GroundEffectScalesByHeightAndCountsSteepGroundAsFarAway) {
    // Ground whose surface passes through the origin, tilted by `tilt` about z; a section of
    // 2 m chord centred 1 m above it: half a chord and a tenth of the span along the ray.
    struct Case {
        float tilt; // (deg)
    };
    for (const Case& c : std::vector<Case>{{0}, {45}, {60}, {85}}) {
        const float th = c.tilt * Mathf::Deg2Rad;
        // The box is 1 m thick, so moving its centre half a metre against the normal puts the
        // upper face through the origin at any tilt. The section therefore stays 1 m above the
        // surface in every case.
        const Vector3 centre = Vector3{-std::sin(th), std::cos(th), 0} * -0.5f; // surface normal × −half thickness
        Load(R"({ "name": "Ground", "position": [)" + std::to_string(centre.x) + ", " + std::to_string(centre.y) +
             R"(, 0], "rotation": [0, 0, )" + std::to_string(c.tilt) + R"(],
                "components": [ { "type": "BoxCollider", "size": [100, 1, 100] } ] },
            { "name": "GE", "position": [0, 30, 0], "components": [ { "type": "GroundEffect", "Wingspan": 10,
                "CLHeightVsChord": { "keys": [[0, 1.5, -0.5, -0.5], [1, 1, -0.5, -0.5]] },
                "CDHeightVsSpan": { "keys": [[0, 0.5, 0.5, 0.5], [1, 1, 0.5, 0.5]] } } ] })");
        auto* ge = GameObject::Find("GE")->GetComponent<GroundEffect>();
        float cl = 0, cd = 0;
        const Vector3 mid{0, 1, 0};
        // The corners run round the section and average to its centre at height 1; the 2 m along z
        // is the chord, so the height is 0.5 chords and 0.1 spans.
        ge->GetGroundEffectCoefficients(mid + Vector3{-1, 0, 1}, mid + Vector3{1, 0, 1}, mid + Vector3{1, 0, -1},
                                        mid + Vector3{-1, 0, -1}, cl, cd);
        const float facing = std::cos(th);
        // The slope pulls the height ratio towards 1, which means far away: ratio = 1 - facing ·
        // (1 - h). Flat ground gives cl 1.25 and cd 0.55. At 60 degrees facing is 0.5, so cl falls
        // to 1.125 and cd rises to 0.775.
        EXPECT_NEAR(cl, 1.5f - 0.5f * (1 - facing * 0.5f), 2e-3f) << c.tilt << "°";
        EXPECT_NEAR(cd, 0.5f + 0.5f * (1 - facing * 0.9f), 2e-3f) << c.tilt << "°";
        // Twenty metres up is twice the wingspan of 10, so both multipliers must be exactly 1,
        // meaning no change.
        ge->GetGroundEffectCoefficients(Vector3{-1, 20, 1}, Vector3{1, 20, 1}, Vector3{1, 20, -1}, Vector3{-1, 20, -1}, cl, cd);
        EXPECT_EQ(cl, 1) << "no ground within a span";
        EXPECT_EQ(cd, 1);
    }
}

TEST_F(KitAircraftTest, TheWingsFeelAsMuchOfTheRollRateAsTheAircraftSays) {
    // Rolling at 1 rad/s at 40 m/s: full damping opposes the roll, none leaves the wing even.
    struct Case {
        float damping;
        bool opposes;
    };
    // The value 5 is out of range and must act like 1, which the check on RollwiseDamping below
    // confirms.
    for (const Case& c : std::vector<Case>{{1, true}, {0, false}, {5, true}}) {
        Load(Plane(R"({ "name": "Wing", "components": [ )" + std::string(kFoil) +
                       R"(, { "type": "Wing", "Span": 10, "SectionCount": 2 } ] })",
                   R"(, "RollwiseDamping": )" + std::to_string(c.damping)));
        auto* body = GameObject::Find("Plane")->GetComponent<Rigidbody>();
        body->setVelocity({0, 0, 40});
        // The two sections sit 2.5 m either side of the middle, so 1 rad/s moves them at 2.5 m/s.
        // Against 40 m/s that shifts the angle of attack by about 3.6 degrees, up on one side and
        // down on the other.
        body->setAngularVelocity({0, 0, 1});
        tw::Engine::Get().RunFrames(2);
        const auto& s = GameObject::Find("Plane/Wing")->GetComponent<Wing>()->sectionStates();
        // Positive roll about +z lifts the left (−x) tip... the rising side meets the air from above.
        const float rollingMoment = s[1].lift.y * 2.5f - s[0].lift.y * 2.5f; // (N·m) about +z, right side down positive
        SCOPED_TRACE(c.damping);
        EXPECT_LE(Root().RollwiseDamping, 1);
        if (c.opposes) {
            EXPECT_GT(std::abs(rollingMoment), 100);
        } else {
            EXPECT_NEAR(rollingMoment, 0, 1);
        }
    }
}

TEST_F(KitAircraftTest, KitInputControllersReadTheGamesVirtualInputAndNothingWhenUnconfigured) {
    Load("");
    // Writes the enumerated store, while the next line writes the store of named axes. A
    // controller has to find its axis in either of them by name.
    CrossInput::SetAxis(CrossInput::Axis::Pitch, 0.4f);
    CrossInput::SetAxis("Flaps", 0.75f);
    struct Case {
        // The initialisers give the axis name, the button name and whether to invert, which is why
        // the third case reads -0.4.
        InputController controller;
        float axis;
    };
    const std::vector<Case> cases = {
        {{"", "", false}, 0},        {{"Pitch", "", false}, 0.4f}, {{"Pitch", "", true}, -0.4f},
        {{"Flaps", "", false}, 0.75f}, {{"Nothing", "", false}, 0},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(c.controller.GetAxisInput(), c.axis) << "\"" << c.controller.Axis << "\"";

    // A slider writes the named store: it drives an enumerated axis while that store is idle.
    const InputController throttle{"Vertical", "", false};
    // The string overload writes the named store, even though an enumerated axis called Vertical
    // exists as well.
    CrossInput::SetAxis("Vertical", 0.6f);
    EXPECT_FLOAT_EQ(throttle.GetAxisInput(), 0.6f) << "the named axis, the enumerated one idle";
    CrossInput::SetAxis(CrossInput::Axis::Vertical, 0.3f);
    // The result is 0.3 and not 0.9: once the enumerated axis is in use, the named store no longer
    // counts.
    EXPECT_FLOAT_EQ(throttle.GetAxisInput(), 0.3f) << "the enumerated axis, not both";
    // Device input is added to the virtual axis: 0.3 + 0.5 = 0.8. Counting it in both stores would
    // give 1.3.
    tw::Input::SetAxis("Vertical", 0.5f);
    EXPECT_FLOAT_EQ(throttle.GetAxisInput(), 0.8f) << "the keyboard's or pad's counted once";
    // The fixture clears just the CrossInput stores, so device axes and buttons have to be put
    // back by hand, here and at the end of the test.
    tw::Input::SetAxis("Vertical", 0);

    const InputController none, brake{"", "brake", false};
    EXPECT_FALSE(none.GetButton());
    EXPECT_FALSE(none.GetButtonPressed());
    CrossInput::SetButtonDown("brake");
    // GetButton follows the button at once, without a frame; GetButtonPressed, checked next, needs
    // a frame to have seen it go down.
    EXPECT_TRUE(brake.GetButton());
    tw::Engine::Get().RunFrames(1);
    EXPECT_TRUE(brake.GetButtonPressed()) << "in the first frame that sees it down";
    tw::Engine::Get().RunFrames(1);
    EXPECT_TRUE(brake.GetButton());
    EXPECT_FALSE(brake.GetButtonPressed()) << "only in that frame";
    CrossInput::SetButtonUp("brake");
    EXPECT_FALSE(brake.GetButton());
    tw::Input::SetButton("brake", true); // the keyboard's or pad's button of the name
    EXPECT_TRUE(brake.GetButton());
    tw::Input::SetButton("brake", false);
}

TEST_F(KitAircraftTest, NearTheGroundAWingLiftsMoreUnlessItIgnoresTheGroundEffect) {
    // A 1 m chord wing 0.5 m over flat ground: half a chord, a twentieth of the span.
    const std::string ground = R"({ "name": "Ground", "position": [0, -0.5, 0], "components": [ { "type": "BoxCollider", "size": [400, 1, 400] } ] })";
    const std::string ge = R"({ "name": "GE", "components": [ { "type": "GroundEffect", "Wingspan": 10,
        "CLHeightVsChord": { "keys": [[0, 1.5, -0.5, -0.5], [1, 1, -0.5, -0.5]] },
        "CDHeightVsSpan": { "keys": [[0, 0.5, 0.5, 0.5], [1, 1, 0.5, 0.5]] } } ] })";
    struct Case {
        float height;   // (m) of the wing
        bool use;       // UseGroundEffect
        float cl, cd;   // expected multipliers
    };
    float free = 0, freeDrag = 0;
    // The first case must stay first: it measures lift and drag far from the ground, and the
    // others are divided by those figures. At 0.5 m the height is 0.5 chords, so 1.5 - 0.25 = 1.25
    // for lift, and 0.05 spans, so 0.5 + 0.025 = 0.525 for drag.
    for (const Case& c : std::vector<Case>{{100, true, 1, 1}, {0.5f, true, 1.25f, 0.525f}, {0.5f, false, 1, 1}}) {
        // The mass of 100000 kg keeps the wing's lift from moving the plane noticeably in two
        // frames, so the height in the table still holds when the forces are read.
        Load(ground + ", " + R"({ "name": "Plane", "layer": 8, "position": [0, )" + std::to_string(c.height) + R"(, 0], "components": [
            { "type": "Rigidbody", "mass": 100000, "useGravity": false }, { "type": "Aircraft" } ],
            "children": [ )" + ge + R"(, { "name": "Wing", "components": [ )" + kFoil + R"(,
                { "type": "Wing", "Span": 10, "SectionCount": 4, "FiniteWingCorrection": false, "UseGroundEffect": )" +
             (c.use ? "true" : "false") + " } ] } ] }");
        auto* body = GameObject::Find("Plane")->GetComponent<Rigidbody>();
        body->setVelocity({0, 0, 40});
        tw::Engine::Get().RunFrames(2);
        const Wing& w = *GameObject::Find("Plane/Wing")->GetComponent<Wing>();
        // Picks out the reference case by its height and stores its forces without checking them.
        // Drag points backwards along -z, so the sign is turned to keep the figure positive.
        if (c.height > 50) {
            free = w.TotalLift().y;
            freeDrag = -w.TotalDrag().z;
            continue;
        }
        // Comparing ratios removes air density, wing area and the aerofoil's own coefficients,
        // leaving just the ground effect's multiplier.
        EXPECT_NEAR(w.TotalLift().y / free, c.cl, 0.01f) << c.height << (c.use ? "" : " ignoring the ground");
        EXPECT_NEAR(-w.TotalDrag().z / freeDrag, c.cd, 0.01f);
    }
}
