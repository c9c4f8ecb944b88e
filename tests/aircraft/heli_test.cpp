// The helicopter: its lift target, the hands-off descent, climbing and sinking, cutting the rotor,
// flying upside down, and the craft at rest or without a body; and each aircraft of the garage's
// selector carried into the airfield.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "aircraft/Balloon.h"
#include "aircraft/Heli.h"
#include "aircraft/Ufo.h"
#include "core/NavigationManager.h"
#include "core/GameManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/math/Mathf.h"
#include "platform/engine/Time.h"
#include "tests/aircraft/AircraftRig.h"
#include "tests/support/TestFolder.h"

using namespace tw;
using namespace aircraftrig;

namespace {
// Flies a helicopter on the engine's frame loop and compares its lift, speed and attitude with
// values worked out from its lift formula. Flying builds the craft and switches it on; the tests
// then set its state or the shared input axes, run frames and read the body and rotor back. The
// later tests go through the GUI calls and scene loads that the game uses, where the aircraft must
// be marked to survive the load before the next scene is requested.
class HeliTest : public ::testing::Test {
protected:
    // Loops over cases call this again by hand, so a craft fetched before the call must not be
    // used after it.
    void SetUp() override { Fresh(); }
    // A flying helicopter with its mast as a child, `drag` per second on its body.
    static Heli* Flying(const Vector3& at, float drag = 0) {
        Heli* h = Craft<Heli>(at);
        GameObject* mast = GameObject::Create("Mast");
        mast->transform().SetParent(h->transform(), false);
        mast->transform().setLocalPosition({0, 1, 0});
        GameObject* rotor = GameObject::Create("Rotor");
        rotor->transform().SetParent(&mast->transform(), false);
        // The mast is the part that tilts with the controls, so the upside-down test reads its
        // angle. The rotor is a separate child below it.
        h->propeller = &mast->transform();
        h->probvisual = &rotor->transform();
        Body(*h).drag = drag;
        // One frame passes before SetFly, so the craft has started up with its mast, rotor and
        // drag in place when it is switched on.
        Frames(1);
        h->SetFly(true);
        return h;
    }
};
} // namespace

// The target is gravity plus 5 · Vertical plus 2 · |Pitch| plus the brake. The brake is 5 per m/s
// of sinking, at most 10, and drops out when the craft climbs, is upside down or is told to sink.
// Sinking at 3 m/s would ask for 15, so the cap gives 9.81 + 10 = 19.81.
TEST_F(HeliTest, LiftTargetCancelsGravityBrakesSinkingAndFollowsTheInputs) {
    struct Case {
        const char* what;
        float pitch, vy, upY, vertical;
        float target; // (m/s²)
    };
    std::vector<Case> cases = {
        {"hands off, not sinking", 0, 0, 1, 0, 9.81f},
        {"sinking 0.4 m/s: the brake makes up the 2 m/s² pull", 0, -0.4f, 1, 0, 11.81f},
        {"sinking 3 m/s: the brake is capped at 10", 0, -3, 1, 0, 19.81f},
        {"Vertical -1 while sinking: no brake", 0, -3, 1, -1, 4.81f},
        {"Vertical +1", 0, 0, 1, 1, 14.81f},
        {"Pitch +1 raises it by 2", 1, 0, 1, 0, 11.81f},
        {"Pitch -0.5 raises it by 1 whatever its sign", -0.5f, 0, 1, 0, 10.81f},
        {"upside down: no brake", 0, -3, -1, 0, 9.81f},
        {"climbing: no brake", 0, 2, 1, 0, 9.81f},
    };
    for (const Case& c : cases) {
        // Gravity goes in with its sign, as a negative acceleration, and the target comes back
        // positive.
        EXPECT_NEAR(Heli::LiftTarget(-G, c.pitch, c.vy, c.upY, c.vertical), c.target, 1e-4f) << c.what;
    }
    // The sign flips below -0.3, not at zero, so a craft rolled just past 90 degrees still counts
    // as upright; -0.3 corresponds to a tilt of about 107 degrees.
    EXPECT_EQ(Heli::UpsideSign(-0.31f), -1);
    EXPECT_EQ(Heli::UpsideSign(-0.3f), 1);
}

// In a steady descent lift and drag together balance gravity and the 2 m/s² pull. With drag 5 the
// craft sinks at 0.2 m/s: the lift is 9.81 + 1 and the drag supplies the other 1.
TEST_F(HeliTest, HandsOffItSettlesIntoASlowDescentThatDragSlows) {
    struct Case {
        float drag; // (1/s)
        float sink; // (m/s) -2 / (5 + drag): the 2 m/s² pull against the brake's 5 per m/s and the drag
    };
    for (const Case& c : std::vector<Case>{{0, 0.4f}, {1, 0.333f}, {5, 0.2f}}) {
        SetUp();
        Heli* h = Flying({0, 500, 0}, c.drag);
        // Fifteen seconds, long enough for the lagging rotor lift and the sink speed to settle on
        // each other.
        Frames(750);
        Rigidbody& rb = Body(*h);
        EXPECT_NEAR(rb.velocity().y, -c.sink, 0.03f) << "drag " << c.drag;
        EXPECT_GT(h->transform()->up().y, 0.999f) << "and stays level";
        EXPECT_NEAR(h->propspeed, 9.81f + 5 * c.sink, 0.1f);
    }
}

TEST_F(HeliTest, RotorLiftFollowsItsTargetWithALagOfOneSecond) {
    Heli* h = Flying({0, 500, 0});
    Rigidbody& rb = Body(*h);
    rb.isKinematic = true; // held still: the target stays at 9.81
    rb.setVelocity(Vector3::zero());
    // Starting from zero leaves the whole 9.81 as the gap to close, which makes the fraction per
    // step easy to read.
    h->propspeed = 0;
    Frames(1);
    EXPECT_NEAR(h->propspeed, 9.81f * Dt, 1e-3f) << "the first step closes the fraction dt of the gap";
    Frames(49);
    // Every step leaves 0.98 of the gap, so after 50 steps about 0.364 of it remains and the lift
    // is near 6.24. That is slightly more than the 1 - 1/e of a continuous lag, so the check uses
    // the stepwise formula.
    EXPECT_NEAR(h->propspeed, 9.81f * (1 - std::pow(1 - Dt, 50.0f)), 0.01f);
}

TEST_F(HeliTest, VerticalClimbsAtPlusOneAndSinksFasterAtMinusOne) {
    struct Case {
        float vertical;
        float vyMin, vyMax; // (m/s) after 8 s
    };
    // The bounds are wide because they separate the three behaviours and do not pin exact speeds.
    // With no input the expected value is the steady sink of 0.4 m/s.
    std::vector<Case> cases = {{1, 5, 40}, {-1, -80, -10}, {0, -0.5f, -0.1f}};
    for (const Case& c : cases) {
        SetUp();
        Heli* h = Flying({0, 500, 0});
        CrossInput::SetAxis(CrossInput::Axis::Vertical, c.vertical);
        Frames(400);
        float vy = Body(*h).velocity().y;
        EXPECT_GT(vy, c.vyMin) << "Vertical " << c.vertical;
        EXPECT_LT(vy, c.vyMax) << "Vertical " << c.vertical;
    }
}

TEST_F(HeliTest, SetFlyFalseInMidAirCutsTheLiftAtOnce) {
    Heli* h = Flying({0, 500, 0});
    Frames(500);
    // Confirms that the rotor was really lifting; without this, the zero after the switch-off
    // would prove nothing.
    ASSERT_GT(h->propspeed, 9);
    float before = Body(*h).velocity().y;
    h->SetFly(false);
    EXPECT_EQ(h->propspeed, 0);
    EXPECT_FALSE(h->flyit);
    Frames(1);
    // The change of speed over a single step divided by its length: with no lift left it should be
    // about -11.81 m/s².
    float accel = (Body(*h).velocity().y - before) / Dt;
    EXPECT_NEAR(accel, -(G + 2), 0.2f) << "gravity and the 2 m/s² pull, no lift";
    // One more second shows that the lag towards the lift target does not wind the rotor up again
    // while the craft is off.
    Frames(50);
    EXPECT_EQ(h->propspeed, 0) << "the rotor stays off";
}

TEST_F(HeliTest, UpsideDownTheLiftTiltAndStabiliserChangeSign) {
    Heli* h = Flying({0, 500, 0});
    h->transform()->setRotation(Quaternion::Euler(0, 0, 180));
    Rigidbody& rb = Body(*h);
    // With both velocities at zero, the speed after one step comes from that step's forces alone.
    rb.setVelocity({0, 0, 0});
    rb.setAngularVelocity({0, 0, 0});
    // Sets the lift equal to gravity, so the two nearly cancel and the upward pull of 2 m/s² is
    // what remains.
    h->propspeed = G;
    float upupBefore = h->upup.y;
    CrossInput::SetAxis("Pitch", 1);
    Frames(1);
    // s = -1 turns the lift along the downward mast back up; the pull now points up too.
    EXPECT_NEAR(rb.velocity().y / Dt, h->propspeed - G + 2, 0.5f);
    // Euler angles may read 352.5 for a tilt of -7.5; DeltaAngle brings them into the range around
    // zero before the comparison.
    float tilt = Mathf::DeltaAngle(0, h->propeller->localEulerAngles().x);
    EXPECT_LT(tilt, -7.5f + 3.1f) << "full Pitch tilts the mast the other way";
    EXPECT_GT(tilt, -7.5f - 3.1f);
    // The stabiliser moves by the fraction 2 · Dt = 0.04 towards -1: starting from 1 it would
    // reach 0.96 - 0.04 = 0.92.
    EXPECT_NEAR(h->upup.y, upupBefore * (1 - 2 * Dt) - 2 * Dt, 1e-4f) << "the stabiliser aims for world down";
}

TEST_F(HeliTest, AtRestTheCraftStaysFiniteAndLevel) {
    // A body at rest has no direction of travel: vectorel is zero, never NaN.
    GameObject* ground = GameObject::Create("Ground");
    // The box is 1 m thick and centred at -0.5, so its top lies at height 0.
    ground->transform().setPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {100, 1, 100};
    Heli* h = Flying({0, 0.5f, 0});
    // Holding the body kinematic keeps its velocity at exactly zero, which allows an exact
    // comparison of vectorel. It is released afterwards to test resting contact as well.
    Body(*h).isKinematic = true;
    Frames(3);
    EXPECT_EQ(h->vectorel, Vector3::zero());
    Body(*h).isKinematic = false;
    Frames(100);
    EXPECT_TRUE(Finite(h->transform()->position()));
    EXPECT_TRUE(Finite(h->vectorel));
    EXPECT_TRUE(std::isfinite(h->propspeed));
    EXPECT_NEAR(h->transform()->position().y, 0.5f, 0.05f) << "it sits on the ground, lift and pull cancelling";
}

TEST_F(HeliTest, WithoutARigidBodyItSaysSoOnceAndDoesNothing) {
    // The capture begins before the craft exists, so a message at creation counts too. SetFly and
    // twenty more frames must not repeat it.
    Log::StartCapture();
    Heli* h = Craft<Heli>({0, 10, 0}, 500, false);
    Frames(2);
    h->SetFly(true);
    Frames(20);
    std::string log = Log::StopCapture();
    EXPECT_EQ(Count(log, "no Rigidbody"), 1) << log;
    EXPECT_EQ(h->propspeed, 0);
    // An exact comparison: without a body the craft must not be moved at all, not even by
    // rounding.
    EXPECT_EQ(h->transform()->position(), (Vector3{0, 10, 0}));
}

TEST_F(HeliTest, TheSetwingsSwitchFliesTheHelicopterInPlayOnceAcrossALoad) {
    // ALSOFT_DRIVERS selects OpenAL Soft's output, and "null" lets the test run without a sound
    // card. It must be set before the device is opened.
    setenv("ALSOFT_DRIVERS", "null", 1);
    ASSERT_TRUE(AudioDevice::Open(true));
    Heli* parked = Craft<Heli>({10, 500, 0});
    parked->wingswitch = true;
    Heli* h = Craft<Heli>({0, 500, 0});
    h->wingswitch = true;
    auto* rotor = GameObject::Create("Rotor")->AddComponent<AudioSource>();
    rotor->transform()->SetParent(h->transform(), false);
    // One second of silence, mono at 44100 Hz; looping keeps isPlaying true for as long as the
    // source is switched on.
    rotor->setClip(AudioClip::FromSamples("rotor", std::vector<int16_t>(44100, 0), 1, 44100));
    rotor->setLoop(true);
    h->charge = rotor;
    GameObject::Create("GameManager")->AddComponent<GameManager>();
    Frames(1);
    // Both helicopters have wingswitch set, so being the player is what decides which one answers
    // the call.
    GameManager::SetPlayer(h->gameObject(), false);
    GameGUI::Call("setwings", {true});
    EXPECT_TRUE(h->flyit);
    EXPECT_TRUE(rotor->isPlaying());
    EXPECT_FALSE(parked->flyit) << "the parked one stays off";
    DontDestroyOnLoad(h->gameObject());
    TestFolder dir("heli");
    // The new level brings its own GameManager, so the carried helicopter has to be reachable
    // through the switch again afterwards.
    Engine::Get().LoadScene(dir.Write("level.json", R"({ "name": "level", "objects": [
        { "name": "GM", "components": [ { "type": "GameManager" } ] } ] })"));
    Frames(2);
    ASSERT_EQ(Engine::Get().activeScene().name(), "level");
    // Captures just the second switch. If the helicopter had registered its handler twice, the
    // rotor message would appear twice.
    Log::StartCapture();
    GameGUI::Call("setwings", {false});
    std::string log = Log::StopCapture();
    EXPECT_FALSE(h->flyit) << "the carried helicopter answers the switch again";
    EXPECT_FALSE(rotor->isPlaying());
    EXPECT_EQ(Count(log, "rotor sound"), 1) << "through one handler: " << log;
    AudioDevice::Close();
}

TEST_F(HeliTest, EachAircraftOfTheGarageIsCarriedIntoTheAirfieldWithItsControls) {
    struct Case {
        int next;          // presses of "selectornext" from the first car
        const char* panel; // its screen of controls
        // The lambdas capture nothing, so they convert to plain function pointers and the table
        // can hold one test per aircraft type.
        bool (*is)(GameObject&);
    };
    std::vector<Case> cases = {
        {5, "heliinput", [](GameObject& g) { return g.GetComponent<Heli>() != nullptr; }},
        {6, "ballooninput", [](GameObject& g) { return g.GetComponent<Balloon>() != nullptr; }},
        {7, "ufoinput", [](GameObject& g) { return g.GetComponent<Ufo>() != nullptr; }},
    };
    for (const Case& c : cases) {
        SetUp();
        Engine::Get().LoadSceneNow(0);
        Frames(5);
        for (int i = 0; i < c.next; ++i) GameGUI::Call("selectornext");
        // Six seconds of frames; reading the player earlier could still return the vehicle that is
        // being replaced.
        Frames(300); // the lift goes down, swaps the vehicle and comes back up
        GameObject* picked = GameManager::GetPlayer();
        ASSERT_NE(picked, nullptr);
        ASSERT_TRUE(c.is(*picked)) << c.panel << ": " << picked->name;
        EXPECT_GT(picked->transform().position().y, -1) << c.panel << ": it rides the lift";
        // Must come before LoadScene, since the change of scene would otherwise destroy the picked
        // aircraft.
        DontDestroyOnLoad(picked);
        Engine::Get().LoadScene("airfield");
        Frames(5);
        ASSERT_EQ(Engine::Get().activeScene().name(), "airfield");
        EXPECT_EQ(GameManager::GetPlayer(), picked) << c.panel;
        // Allows 2 m around the start point, as the craft has already lived through a few frames
        // of physics there.
        EXPECT_LT(Vector3::Distance(picked->transform().position(), {-6, 0.05f, -20}), 2) << c.panel << ": at the start point";
        NavigationObject* panel = NavigationManager::Get(c.panel);
        ASSERT_NE(panel, nullptr) << c.panel;
        EXPECT_TRUE(panel->gameObject()->activeSelf()) << c.panel << " is shown";
        EXPECT_FALSE(NavigationManager::Get("carinput")->gameObject()->activeSelf()) << c.panel << ": in place of the car's";
        // A single object with the tag must remain. Two would mean that the scene's own player
        // stayed beside the carried one.
        EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player").size(), 1u) << "the airfield's own aeroplane gave way";
    }
}

TEST_F(HeliTest, InTheAirfieldTheCarriedAircraftAnswersAndTheParkedOnesStayPut) {
    Engine::Get().LoadSceneNow(0);
    Frames(5);
    // Six presses lead to the balloon, as in the table of the previous test.
    for (int i = 0; i < 6; ++i) GameGUI::Call("selectornext");
    Frames(300);
    GameObject* picked = GameManager::GetPlayer();
    ASSERT_NE(picked, nullptr);
    auto* carried = picked->GetComponent<Balloon>();
    ASSERT_NE(carried, nullptr);
    DontDestroyOnLoad(picked);
    Engine::Get().LoadScene("airfield");
    Frames(2);
    // The burner needs the switch as well as the axes; fifteen seconds then give the balloon time
    // to heat and rise.
    GameGUI::Call("thrust", {true});
    CrossInput::SetAxis("Throttle", 1);
    CrossInput::SetAxis(CrossInput::Axis::Vertical, 1);
    Frames(750);
    EXPECT_TRUE(carried->heatit);
    EXPECT_GT(carried->transform()->position().y, 5) << "the burner lifts the carried balloon";
    EXPECT_EQ(GameGUI::Get("heat").AsString(), carried->HeatText());
    // The same inputs stay applied throughout the flight, so a parked aircraft that listened to
    // them would have left the ground by now.
    for (const char* parked : {"Helicopter", "Balloon", "Saucer"}) {
        GameObject* p = nullptr;
        for (GameObject* g : Engine::Get().activeScene().roots()) {
            if (g->name == parked) p = g;
        }
        ASSERT_NE(p, nullptr) << parked;
        EXPECT_LT(p->transform().position().y, 0.5f) << parked << " stays on the ground";
    }
}
