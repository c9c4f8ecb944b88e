// The balloon: lift by heat and height, the wind bands, heating and cooling, rising and levelling
// off, venting, drifting, its readouts and actions, and the scenes that lack what it needs.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aircraft/Balloon.h"
#include "aircraft/WindLevel.h"
#include "core/GameManager.h"
#include "platform/particles/ParticleSystem.h"
#include "tests/aircraft/AircraftRig.h"
#include "tests/support/TestFolder.h"

using namespace tw;
using namespace aircraftrig;

namespace {
// (°C) the heat at which the balloon's lift carries its weight at height y (m).
float HoverHeat(float y) { return 20 + (G + 0.001f * y) / 0.12f; }

// Tests that loop over cases call SetUp again for each one, so that no balloon, wind table or GUI
// handler of the previous case is left in the world.
class BalloonTest : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
    // Entry i of `levels` is the wind of band i, the lowest band first.
    static WindLevel* Wind(std::vector<Vector3> levels) {
        auto* w = GameObject::Create("Wind")->AddComponent<WindLevel>();
        w->levels = std::move(levels);
        return w;
    }
    // A new balloon starts at 120 °C; setting `heat` here replaces that before the first frame
    // runs. The drag of 0 is for cases where the body is held still or its speed does not matter.
    static Balloon* Make(const Vector3& at, float heat, float drag = 0) {
        auto* b = Craft<Balloon>(at);
        b->heat = heat;
        Body(*b).drag = drag;
        return b;
    }
};
} // namespace

// The values fit 0.12 × (heat - 20) - 0.001 × height: 120 °C at sea level gives 0.12 × 100 = 12, a
// height of 100 m takes off 0.1, and 0.8333 °C less takes off 0.12 × 0.8333, again 0.1. HoverHeat
// is this formula solved for a lift of G.
TEST_F(BalloonTest, LiftGrowsWithHeatAboveTwentyAndFallsWithHeight) {
    EXPECT_FLOAT_EQ(Balloon::Lift(120, 0), 12) << "more than gravity at sea level";
    EXPECT_NEAR(Balloon::Lift(120, 100), 11.9f, 1e-4f) << "100 m cost 0.1 m/s²";
    EXPECT_NEAR(Balloon::Lift(120 - 0.8333f, 0), 11.9f, 1e-3f) << "as do 0.83 °C";
    EXPECT_FLOAT_EQ(Balloon::Lift(20, 0), 0);
}

TEST_F(BalloonTest, EachHundredMetresHasItsWindAndTheTableHoldsAtItsEnds) {
    WindLevel* w = Wind({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
    struct Case {
        float altitude; // (m)
        int band;
    };
    // 250 m lies in band 2, and 99.9 and 100 m fall on either side of a border. Heights below 0
    // use the first band and those past the table the last. NAN and 1e30 do not fit an int, so a
    // plain cast would be undefined for them.
    std::vector<Case> cases = {{250, 2}, {1000, 3}, {-5, 0}, {-250, 0}, {99.9f, 0}, {100, 1}, {399.9f, 3}, {NAN, 0}, {1e30f, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(w->Band(c.altitude), c.band) << c.altitude << " m";
        // Band i holds a wind of i + 1 along x, so the wind tells which entry was read.
        EXPECT_EQ(w->At(c.altitude).x, c.band + 1.0f) << c.altitude << " m";
    }
    w->levels.clear();
    EXPECT_EQ(w->At(250), Vector3::zero()) << "an empty table has no wind";
}

TEST_F(BalloonTest, ReadoutsShowWholeDegreesAndWholeMetres) {
    struct Case {
        float heat, y;
        const char* heatText;
        const char* altitudeText;
    };
    // The fractions are cut off toward zero, not rounded: -5.7 shows as -5 and 120.5 as 120.
    std::vector<Case> cases = {{37.9f, -5.7f, "37C", "-5"}, {120.5f, 250.4f, "120C", "250"}, {20.2f, 0.3f, "20C", "0"}};
    for (const Case& c : cases) {
        SetUp();
        Wind({{0, 0, 0}});
        Balloon* b = Make({0, c.y, 0}, c.heat);
        // A kinematic body keeps the height it was given, so lift and gravity cannot change the
        // readout.
        Body(*b).isKinematic = true;
        Frames(1);
        EXPECT_EQ(GameGUI::Get("heat").AsString(), c.heatText) << c.heat;
        EXPECT_EQ(GameGUI::Get("altitude").AsString(), c.altitudeText) << c.y;
    }
}

TEST_F(BalloonTest, TheVentCoolsFastTheEnvelopeAloneSlowlyAndNeitherBelowTwenty) {
    struct Case {
        bool vent;
        float from, after1s; // (°C)
    };
    // In one second the open vent takes 5 °C and the closed envelope 0.05 °C. From 21 °C the vent
    // would reach 16 but stops at 20, and 19 °C is left as it is.
    for (const Case& c : std::vector<Case>{{true, 100, 95}, {false, 100, 99.95f}, {true, 21, 20}, {true, 19, 19}}) {
        SetUp();
        Wind({{0, 0, 0}});
        Balloon* b = Make({0, 0, 0}, c.from);
        Body(*b).isKinematic = true;
        Frames(1);
        // The frame above has already cooled the balloon a little, so the heat is put back before
        // the 50 frames, which make one second.
        b->heat = c.from;
        GameGUI::Call("air", {c.vent});
        Frames(50);
        // The tolerance is one step of venting, 5 × 0.02 = 0.1 °C, plus a little for rounding.
        EXPECT_NEAR(b->heat, c.after1s, 5 * Dt + 1e-3f) << "vent " << c.vent << " from " << c.from;
        // The last step may pass 20 by up to its own size, for example from 20.05 to 19.95, so the
        // bound is 19.9. A start below 20 must not drop at all.
        EXPECT_GE(b->heat, std::min(c.from, 20 - 5 * Dt)) << "it stops cooling at 20";
    }
}

TEST_F(BalloonTest, TheBurnerHeatsAlongItsCurve) {
    struct Case {
        const char* what;
        AnimationCurve curve;
        float after20s; // (°C) from 60, the vent closed
    };
    // The constant curve of 1 heats by 5 °C a second: 100 in 20 s, less 20 × 0.05 = 1 of cooling,
    // so 60 ends at 159. The linear one balances where 50 × deficit / 120 equals 0.05, a deficit
    // of 0.12 °C, hence 119.88.
    std::vector<Case> cases = {
        {"a constant curve heats on past 120", AnimationCurve::Constant(-1, 1, 1), 60 + 100 - 1},
        // 5 × 10 × (120 - heat) / 120 heating against 0.05 cooling
        {"a curve that is 0 at no deficit settles just below 120", AnimationCurve::Linear(0, 0, 1, 10), 119.88f},
    };
    for (const Case& c : cases) {
        SetUp();
        Wind({{0, 0, 0}});
        Balloon* b = Make({0, 0, 0}, 60);
        b->heating = c.curve;
        Body(*b).isKinematic = true;
        Frames(1);
        b->heat = 60;
        GameGUI::Call("thrust", {true});
        // 1000 steps of 0.02 s are the 20 s of the table.
        Frames(1000);
        EXPECT_NEAR(b->heat, c.after20s, 0.05f) << c.what;
        GameGUI::Call("thrust", {false});
        float off = b->heat;
        // One second with the burner off costs just the envelope's 0.05 °C.
        Frames(50);
        EXPECT_NEAR(b->heat, off - 0.05f, 1e-3f) << c.what << ": off, it only cools";
    }
}

TEST_F(BalloonTest, AtOneHundredTwentyItRisesAndAsItCoolsAndClimbsItLevelsOff) {
    GameObject* ground = GameObject::Create("Ground");
    ground->transform().setPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {100, 1, 100};
    Wind({{0, 0, 0}});
    Balloon* b = Make({0, 0.5f, 0}, 120, 1);
    Rigidbody& rb = Body(*b);
    // After 5 s the net lift of about 12 - 9.81 = 2.19 m/s² against a drag of 1 per second has
    // brought the climb close to 2.19 m/s, well over the bound of 1.5.
    Frames(250);
    EXPECT_GT(rb.velocity().y, 1.5f) << "a fresh balloon rises";
    // Its climb slows as the heat drops and the height eats the lift, until it tops out.
    float top = 0, liftAtTop = 0;
    // The cap of 20000 steps, 400 s, ends the test with a failure below if the balloon never stops
    // climbing.
    for (int i = 0; i < 20000 && rb.velocity().y > 0; ++i) {
        Frames(1);
        top = b->transform()->position().y;
        liftAtTop = Balloon::Lift(b->heat, top);
    }
    EXPECT_LE(rb.velocity().y, 0) << "it levels off";
    EXPECT_GT(top, 100);
    // Without cooling the lift would meet gravity where 12 - 0.001 × y = 9.81, at 2190 m. Cooling
    // on the way up has to bring the top below that.
    EXPECT_LT(top, 2190) << "below the height where a 120 °C envelope would carry it";
    // With a drag of 1 the climb speed follows the net lift closely, so when it reaches zero the
    // lift is almost exactly G.
    EXPECT_NEAR(liftAtTop, G, 0.05f) << "where its lift carries its weight";
    EXPECT_GT(b->transform()->up().y, 0.999f) << "upright all the way";
}

TEST_F(BalloonTest, WithTheVentOpenItSinks) {
    Wind({{0, 0, 0}});
    Balloon* b = Make({0, 100, 0}, HoverHeat(100), 0.5f);
    // In these 2 s the closed envelope loses 0.1 °C, a lift of 0.012 m/s², so the balloon stays
    // near rest.
    Frames(100);
    EXPECT_NEAR(Body(*b).velocity().y, 0, 0.2f) << "it hovers at its heat";
    GameGUI::Call("air", {true});
    // Three seconds of venting take 15 °C and so 1.8 m/s² of lift, enough to sink faster than 1
    // m/s in spite of the drag.
    Frames(150);
    EXPECT_LT(Body(*b).velocity().y, -1) << "vented, it sinks";
    GameGUI::Call("air", {false});
    // Closing the vent brings back the slow cooling rate of the envelope.
    EXPECT_FLOAT_EQ(b->cooling, 0.05f);
}

TEST_F(BalloonTest, ItDriftsWithTheWindOfItsHeightBand) {
    struct Case {
        float y;  // (m)
        float vx; // (m/s) after 10 s: the band's 2 m/s² against a drag of 0.5 per second
    };
    // 2 m/s² against a drag of 0.5 per second levels out at 2 / 0.5 = 4 m/s, and 10 s are five
    // time constants, so the speed is within about 1% of it. 450 m lies past the three bands and
    // uses the last one.
    for (const Case& c : std::vector<Case>{{50, 0}, {150, 4}, {450, -4}}) {
        SetUp();
        Wind({{0, 0, 0}, {2, 0, 0}, {-2, 0, 0}});
        Balloon* b = Make({0, c.y, 0}, HoverHeat(c.y), 0.5f);
        Frames(500);
        EXPECT_NEAR(Body(*b).velocity().x, c.vx, 0.15f) << c.y << " m";
        EXPECT_NEAR(b->transform()->position().y, c.y, 3) << "in its band";
    }
}

TEST_F(BalloonTest, ALevellingTorqueRightsTheBasketAndIsSkippedAtNoLift) {
    struct Case {
        float heat, y; // (°C), (m)
        bool rights;   // the tilt is gone after 5 s
    };
    // At 20 °C on the ground the lift is exactly 0: the levelling has no stiffness to divide by.
    for (const Case& c : std::vector<Case>{{HoverHeat(100), 100, true}, {120, 100, true}, {20, 0, false}}) {
        SetUp();
        Wind({{0, 0, 0}});
        Balloon* b = Make({0, c.y, 0}, c.heat);
        // With neither gravity nor cooling, the 20 °C case stays at height 0 and its lift stays 0
        // for all 250 steps.
        Body(*b).useGravity = false;
        b->cooling = 0;
        // Starts tilted by 20° and turning, so the torque has both an angle and a spin to take
        // out.
        b->transform()->setRotation(Quaternion::Euler(0, 0, 20));
        Body(*b).setAngularVelocity({0.3f, 0, 0.2f});
        Log::StartCapture();
        Frames(250);
        std::string log = Log::StopCapture();
        EXPECT_EQ(Count(log, "must be finite"), 0) << "no torque is undefined (and dropped with the others): " << log;
        EXPECT_TRUE(Finite(b->transform()->position())) << c.heat;
        EXPECT_TRUE(Finite(Body(*b).angularVelocity())) << c.heat;
        EXPECT_TRUE(std::isfinite(b->transform()->rotation().w)) << c.heat;
        // An up.y over 0.99 is a tilt of less than about 8°; the 20° start gives 0.94. The case
        // without lift has to stay finite but need not straighten.
        if (c.rights) EXPECT_GT(b->transform()->up().y, 0.99f) << c.heat;
    }
}

TEST_F(BalloonTest, ASceneWithoutAWindTableGivesNoWindAndSaysSo) {
    struct Case {
        const char* what;
        bool table;
        const char* warning;
    };
    for (const Case& c : std::vector<Case>{{"no WindLevel", false, "no WindLevel"}, {"an empty table", true, "has no levels"}}) {
        SetUp();
        if (c.table) Wind({});
        // The capture covers the balloon's creation and 100 frames, so a warning repeated at each
        // step would be counted more than once.
        Log::StartCapture();
        Balloon* b = Make({0, 150, 0}, HoverHeat(150));
        Frames(100);
        std::string log = Log::StopCapture();
        EXPECT_EQ(Count(log, c.warning), 1) << c.what << ": " << log;
        EXPECT_NEAR(Body(*b).velocity().x, 0, 1e-4f) << c.what;
        EXPECT_NEAR(Body(*b).velocity().z, 0, 1e-4f) << c.what;
    }
}

// The flame is a particle system on `firepar`, the glow a child object beneath it. One "thrust"
// call has to play the first and activate the second, and the next call has to undo both.
TEST_F(BalloonTest, ThrustSwitchesTheFlamesAndReplacesAirAddsToWhatWasThere) {
    Wind({{0, 0, 0}});
    Balloon* b = Make({0, 0, 0}, 60);
    Body(*b).isKinematic = true;
    GameObject* fire = GameObject::Create("Fire");
    fire->transform().SetParent(b->transform(), false);
    auto* flame = fire->AddComponent<ParticleSystem>();
    GameObject* glow = GameObject::Create("Glow");
    glow->transform().SetParent(&fire->transform(), false);
    b->firepar = &fire->transform();
    int earlierThrust = 0, earlierAir = 0;
    // Both handlers are registered before the balloon's first frame, so the calls below show which
    // of them the balloon replaced and which it kept.
    GameGUI::RegisterP("thrust", [&](const Args&) { ++earlierThrust; });
    GameGUI::RegisterPAdd("air", [&](const Args&) { ++earlierAir; });
    Frames(1);
    b->OnSceneLoaded(Engine::Get().activeScene()); // a second registration adds nothing
    GameGUI::Call("thrust", {true});
    EXPECT_TRUE(b->heatit);
    EXPECT_TRUE(flame->isPlaying());
    EXPECT_TRUE(glow->activeSelf());
    GameGUI::Call("thrust", {false});
    EXPECT_FALSE(b->heatit);
    EXPECT_FALSE(flame->isPlaying());
    EXPECT_FALSE(glow->activeSelf());
    EXPECT_EQ(earlierThrust, 0) << "\"thrust\" replaced the earlier handler";
    Log::StartCapture();
    GameGUI::Call("air", {true});
    std::string log = Log::StopCapture();
    EXPECT_EQ(earlierAir, 1) << "\"air\" kept it";
    EXPECT_EQ(Count(log, "vent open"), 1) << "and runs the balloon's handler once: " << log;
    // No argument, a number and a string: after each of them the cooling must still be the 5 set
    // by the valid call above.
    for (const Args& bad : {Args{}, Args{1}, Args{Value("true")}}) GameGUI::Call("air", bad);
    EXPECT_FLOAT_EQ(b->cooling, 5) << "arguments that are not a bool change nothing";
}

// The balloon is marked to survive the load, while the level brings a GameManager and a wind table
// of its own. The actions and the heat readout then have to work in the new scene.
TEST_F(BalloonTest, ACarriedBalloonAnswersItsActionsAgainAfterALoad) {
    Wind({{0, 0, 0}});
    Balloon* b = Make({0, 0, 0}, 60);
    Body(*b).isKinematic = true;
    b->gameObject()->tag = "Player";
    GameObject::Create("GameManager")->AddComponent<GameManager>();
    Frames(1);
    GameManager::SetPlayer(b->gameObject(), false);
    DontDestroyOnLoad(b->gameObject());
    TestFolder dir("balloon");
    Engine::Get().LoadScene(dir.Write("level.json", R"({ "name": "level", "objects": [
        { "name": "GM", "components": [ { "type": "GameManager" } ] },
        { "name": "Wind", "components": [ { "type": "WindLevel", "levels": [[0, 0, 0]] } ] } ] })"));
    // The load is carried out while frames run, so the test makes sure of the active scene before
    // it calls the actions.
    Frames(2);
    ASSERT_EQ(Engine::Get().activeScene().name(), "level");
    GameGUI::Call("thrust", {true});
    EXPECT_TRUE(b->heatit);
    Log::StartCapture();
    GameGUI::Call("air", {true});
    std::string log = Log::StopCapture();
    EXPECT_EQ(Count(log, "vent open"), 1) << "one \"air\" handler after the load: " << log;
    EXPECT_FALSE(GameGUI::Get("heat").AsString().empty());
}

// Both balloons use the same action names, so the call has to reach the one set as the player and
// leave the other's burner off.
TEST_F(BalloonTest, AParkedBalloonLeavesTheActionsToTheOneInPlay) {
    Wind({{0, 0, 0}});
    Balloon* parked = Make({10, 0, 0}, 60);
    Balloon* flown = Make({0, 0, 0}, 60);
    Body(*parked).isKinematic = Body(*flown).isKinematic = true;
    GameObject::Create("GameManager")->AddComponent<GameManager>();
    Frames(1);
    GameManager::SetPlayer(flown->gameObject(), false);
    GameGUI::Call("thrust", {true});
    EXPECT_TRUE(flown->heatit);
    EXPECT_FALSE(parked->heatit);
}

TEST_F(BalloonTest, WithoutARigidBodyItSaysSoOnceAndDoesNothing) {
    Wind({{0, 0, 0}});
    // Capturing starts before the balloon is made, so a message from its creation counts too.
    Log::StartCapture();
    Balloon* b = Craft<Balloon>({0, 10, 0}, 500, false);
    Frames(20);
    std::string log = Log::StopCapture();
    EXPECT_EQ(Count(log, "no Rigidbody"), 1) << log;
    // Twenty frames of normal cooling would take 0.4 × 0.05 = 0.02 °C, which this comparison would
    // notice.
    EXPECT_FLOAT_EQ(b->heat, 120) << "no cooling either";
}
