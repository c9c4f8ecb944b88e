// Wing sequences: the staged cover-then-wings set, its reversals, the flight controls that follow
// the clips' events, the sounds played the right way round, and the broken-wing effects.
#include <random>

#include <gtest/gtest.h>

#include "aircraft/Aircraft.h"
#include "aircraft/Flylay.h"
#include "aircraft/FlylayControl.h"
#include "core/GameGUI.h"
#include "core/GameManager.h"
#include "platform/animation/Animation.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/flight/Wing.h"
#include "platform/log/Log.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/TestFolder.h"
#include "vehicles/AnimSound.h"
#include "vehicles/AnimWing.h"
#include "vehicles/EffectWing.h"
#include "vehicles/KanatController.h"

using namespace tw;

namespace {
constexpr float Dt = 0.02f;     // (s)
constexpr float Cover = 0.5f;   // (s) the first stage's clip
constexpr float WingLen = 0.8f; // (s) each wing's clip

// A clip turning its object about z from 0 to 90 degrees over `length`; the wings' clips switch the
// flight controls off at their folded end and on at their open end, and flap on the way.
AnimationClip Swing(const std::string& name, float length, bool wing) {
    AnimationClip c;
    c.name = name;
    AnimationBinding b;
    b.property = "localEulerAngles.z";
    b.curve = AnimationCurve::Linear(0, 0, length, 90);
    c.curves.push_back(b);
    if (wing) {
        c.events = {{0, "SetWings", Value(0)},
                    {length / 2, "PlayForward", Value("flap")},
                    {length / 2, "PlayBackward", Value("flap")},
                    {length, "SetWings", Value(1)}};
    }
    return c;
}

struct Plane {
    GameObject* root;
    KanatController* kanat;
    FlylayControl* pilot;
    std::vector<Animation*> parts; // cover (when staged), then the wings
};

// A winged vehicle: the pilot starts off, as the folded wings want it.
Plane Make(int wings, bool staged, bool inverse = false) {
    GameObject* root = GameObject::Create("Winged");
    root->SetActive(false);
    root->AddComponent<Rigidbody>()->useGravity = false;
    root->AddComponent<Flylay>();
    auto* pilot = root->AddComponent<FlylayControl>();
    auto* kanat = root->AddComponent<KanatController>();
    kanat->inverse = inverse;
    Plane p{root, kanat, pilot, {}};
    auto part = [&](const std::string& name, float length, bool wing) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetParent(&root->transform(), false);
        auto* a = go->AddComponent<Animation>();
        a->playAutomatically = false;
        a->clips = {Swing(name, length, wing)};
        if (wing) {
            auto* w = go->AddComponent<AnimWing>();
            w->clips = {{"flap", AudioClip::FromSamples("flap", std::vector<int16_t>(2205, 1000), 1, 22050)}};
        }
        p.parts.push_back(a);
    };
    if (staged) part("Cover", Cover, false);
    for (int i = 0; i < wings; ++i) part("Wing" + std::to_string(i), WingLen, true);
    root->SetActive(true);
    pilot->setEnabled(false);
    return p;
}

// A car whose wings switch a kit aircraft: a wing section on its own object, clips without events.
struct KitCar {
    GameObject* root;
    KanatController* kanat;
    Aircraft* kit;
    GameObject* section;
};

KitCar MakeKit(int clips, bool staged, bool inverse, bool legacy) {
    GameObject* root = GameObject::Create("KitCar");
    root->SetActive(false);
    root->AddComponent<Rigidbody>()->useGravity = false;
    auto* kit = root->AddComponent<Aircraft>();
    kit->AircraftEnabledAtStart = false;
    auto* kanat = root->AddComponent<KanatController>();
    kanat->inverse = inverse;
    kanat->legacy = legacy;
    GameObject* section = GameObject::Create("Section");
    section->transform().SetParent(&root->transform(), false);
    section->AddComponent<Wing>()->Span = 4;
    for (int i = 0; i < clips; ++i) {
        GameObject* go = GameObject::Create("Part" + std::to_string(i));
        go->transform().SetParent(&root->transform(), false);
        auto* a = go->AddComponent<Animation>();
        a->playAutomatically = false;
        a->clips = {Swing(go->name, staged && i == 0 ? Cover : WingLen, false)};
    }
    root->SetActive(true);
    return {root, kanat, kit, section};
}

float At(Animation* a) { return a->state()->normalizedTime(); }

class WingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        GameGUI::Clear();
        Log::SetQuiet(true);
    }
    void TearDown() override { Log::SetQuiet(false); }
    static void Frames(int n) { Engine::Get().RunFrames(n, Dt); }
    static void Seconds(float s) { Frames(static_cast<int>(s / Dt + 0.5f)); }
    static void Setwings(bool b) { GameGUI::Call("setwings", {Value(b)}); }
    static int OneShots(float pitch) {
        int n = 0;
        for (GameObject* go : Engine::Get().activeScene().roots()) {
            auto* s = go->name == "One Shoot" ? go->GetComponent<AudioSource>() : nullptr;
            if (s && s->pitch() == pitch) ++n;
        }
        return n;
    }
};
} // namespace

TEST_F(WingsTest, StagedWingsOpenAfterTheCoverAndFoldBeforeIt) {
    Plane p = Make(2, true);
    Frames(2);
    for (Animation* a : p.parts) EXPECT_EQ(At(a), 0) << "every clip rests folded";

    Setwings(true);
    Seconds(Cover * 0.6f);
    EXPECT_GT(At(p.parts[0]), 0);
    EXPECT_EQ(At(p.parts[1]), 0) << "the wings wait for the cover";
    Seconds(Cover * 0.4f + WingLen * 0.5f);
    EXPECT_EQ(At(p.parts[0]), 1);
    EXPECT_GT(At(p.parts[1]), 0);
    EXPECT_FALSE(p.pilot->enabled()) << "flight starts only with the wings open";
    Seconds(WingLen);
    EXPECT_EQ(At(p.parts[1]), 1);
    EXPECT_EQ(At(p.parts[2]), 1);
    EXPECT_TRUE(p.pilot->enabled());

    Setwings(false);
    Seconds(WingLen * 0.5f);
    EXPECT_LT(At(p.parts[1]), 1);
    EXPECT_EQ(At(p.parts[0]), 1) << "the cover waits for the wings to fold";
    Seconds(WingLen * 0.6f);
    EXPECT_EQ(At(p.parts[1]), 0);
    EXPECT_FALSE(p.pilot->enabled());
    Seconds(Cover + 0.1f);
    EXPECT_EQ(At(p.parts[0]), 0);
}

TEST_F(WingsTest, AReversalDuringTheFirstStageKeepsTheWingsFolded) {
    Plane p = Make(2, true);
    Frames(2);
    Setwings(true);
    Seconds(Cover * 0.5f);
    Setwings(false);
    EXPECT_FALSE(p.kanat->valx);
    for (int i = 0; i < 100; ++i) {
        Frames(1);
        ASSERT_EQ(At(p.parts[1]), 0) << "frame " << i << ": the pending unfolding was cancelled";
        ASSERT_FALSE(p.pilot->enabled()) << "frame " << i;
    }
    EXPECT_EQ(At(p.parts[0]), 0);
}

// Whatever the player taps and when, once the clips have come to rest the wings and the flight
// controls both match the last request, and folded wings never fly on the way.
TEST_F(WingsTest, RapidTogglingEndsWithWingsAndFlightAsLastAsked) {
    struct Tap {
        float after; // (s) since the previous tap
        bool open;
    };
    std::vector<std::vector<Tap>> cases = {
        {{0, false}},                                          // folding folded wings
        {{0, true}, {2, false}, {0.02f, false}},               // folding twice
        {{0, true}, {0.1f, false}, {0.1f, true}},              // back and forth in the first stage
        {{0, true}, {0.6f, false}, {0.1f, true}, {0.1f, false}}, // and in the second
        {{0, true}, {2, false}, {0.3f, true}},                 // opening again while folding
        {{0, true}, {2, false}, {0.9f, true}, {0.05f, false}}, // while the cover folds
        {{0, true}, {0.3f, true}, {0.3f, true}},               // opening again while opening
        {{0.5f, false}, {0.72f, true}},                        // folding folded wings, then opening
        {{0.12f, false}, {0, true}},                           // the same in one frame
        {{0, true}, {0.98f, true}, {0.02f, true}, {0.34f, false}, {0.68f, true}},
    };
    // And a fixed sweep of taps a frame to a second and a half apart.
    std::mt19937 random(7);
    for (int k = 0; k < 200; ++k) {
        std::vector<Tap> taps;
        for (int j = 0, n = 2 + static_cast<int>(random() % 4); j < n; ++j) {
            taps.push_back({static_cast<float>(random() % 60) * Dt, random() % 2 == 0});
        }
        cases.push_back(taps);
    }
    for (size_t c = 0; c < cases.size(); ++c) {
        SetUp();
        Plane p = Make(2, true);
        Frames(2);
        bool last = false;
        for (const Tap& t : cases[c]) {
            Seconds(t.after);
            Setwings(t.open);
            last = t.open;
        }
        for (int i = 0; i < 200; ++i) {
            Frames(1);
            bool folded = At(p.parts[1]) == 0 && At(p.parts[2]) == 0;
            ASSERT_FALSE(folded && p.pilot->enabled()) << "case " << c << " frame " << i << ": flying folded";
        }
        float want = last ? 1.0f : 0.0f;
        for (Animation* a : p.parts) EXPECT_EQ(At(a), want) << "case " << c << " " << a->gameObject()->name;
        EXPECT_EQ(p.pilot->enabled(), last) << "case " << c;
    }
}

TEST_F(WingsTest, PlainAndInverseSetsPlayTogether) {
    struct Case {
        bool inverse;
        bool open;
        float rest; // normalised time the clips end at
    };
    for (Case c : {Case{false, true, 1}, Case{false, false, 0}, Case{true, true, 0}, Case{true, false, 1}}) {
        SetUp();
        Plane p = Make(4, false, c.inverse);
        Frames(2);
        float folded = c.inverse ? 1.0f : 0.0f;
        for (Animation* a : p.parts) EXPECT_EQ(At(a), folded) << "inverse " << c.inverse << ": rests folded";
        Setwings(c.open);
        EXPECT_EQ(p.kanat->valx, c.inverse != c.open);
        Seconds(WingLen * 0.5f);
        if (c.rest != folded) {
            for (Animation* a : p.parts) EXPECT_GT(At(a), 0) << "all four move at once";
        }
        Seconds(WingLen);
        for (Animation* a : p.parts) EXPECT_EQ(At(a), c.rest) << "inverse " << c.inverse << " open " << c.open;
    }
}

// The kit aircraft follows the request the moment it is made, whichever way the clips are authored;
// a staged set leaves it to the clips' events, and a legacy vehicle has none to switch.
TEST_F(WingsTest, APlainSetSwitchesTheKitAircraftAsAsked) {
    struct Case {
        int clips;
        bool staged, inverse, legacy;
        bool open;
        bool enabled; // the kit aircraft, straight after the request
    };
    const std::vector<Case> cases = {
        {4, false, false, false, true, true},  {4, false, false, false, false, false},
        {4, false, true, false, true, true},   {4, false, true, false, false, false},
        {2, false, true, false, true, true},   {3, true, false, false, true, false},
        {3, true, true, false, true, false},   {4, false, false, true, true, false},
    };
    for (const Case& c : cases) {
        SetUp();
        KitCar car = MakeKit(c.clips, c.staged, c.inverse, c.legacy);
        Frames(2);
        ASSERT_FALSE(car.kit->AircraftEnabled) << "it starts on its wheels";
        ASSERT_FALSE(car.section->activeSelf());
        if (!c.open) {
            Setwings(true);
            Frames(1);
        }
        Setwings(c.open);
        std::string what = std::to_string(c.clips) + " clips, inverse " + std::to_string(c.inverse) + ", legacy " +
                           std::to_string(c.legacy) + ", open " + std::to_string(c.open);
        bool want = c.enabled;
        EXPECT_EQ(car.kit->AircraftEnabled, want) << what;
        EXPECT_EQ(car.section->activeSelf(), want) << what << ": the wing section goes with it";
        Seconds(WingLen + 0.1f);
        EXPECT_EQ(car.kit->AircraftEnabled, want) << what << ": and stays so as the clips end";
    }
}

// Staged wings hand the kit aircraft over through their clips' events, as they do the pilot.
TEST_F(WingsTest, WingEventsSwitchTheKitAircraftInTheirParents) {
    KitCar car = MakeKit(0, false, false, false);
    Frames(2);
    auto* wing = car.root->AddComponent<AnimWing>();
    wing->SetWings(Value(1));
    EXPECT_TRUE(car.kit->AircraftEnabled);
    EXPECT_TRUE(car.section->activeSelf());
    wing->SetWings(Value(0));
    EXPECT_FALSE(car.kit->AircraftEnabled);
    EXPECT_FALSE(car.section->activeSelf());
}

TEST_F(WingsTest, WingSoundsPlayForwardsOpeningAndBackwardsFolding) {
    Plane p = Make(2, false);
    Frames(2);
    Setwings(true);
    Seconds(WingLen * 0.6f);
    EXPECT_EQ(OneShots(1), 2) << "each wing's forward flap";
    EXPECT_EQ(OneShots(-1), 0) << "no backward sound while the clip plays forwards";
    Seconds(WingLen);
    Setwings(false);
    Seconds(WingLen * 0.6f);
    EXPECT_EQ(OneShots(-1), 2) << "the same event plays the flap reversed on the way back";
}

TEST_F(WingsTest, AnimatorsGetOpenAndTheirSoundsFollowTheStateDirection) {
    GameObject* root = GameObject::Create("Rotorcar");
    root->SetActive(false);
    root->AddComponent<KanatController>()->legacy = true;
    GameObject* arm = GameObject::Create("Arm");
    arm->transform().SetParent(&root->transform(), false);
    auto* animator = arm->AddComponent<Animator>();
    animator->parameters = {{"open", AnimatorParameterType::Bool}};
    animator->states = {{"folded", Swing("folded", 0.5f, false), -1, ""}, {"open", Swing("open", 0.5f, false), 1, ""}};
    animator->transitions = {{"", "open", {{"open", AnimatorConditionMode::If}}},
                             {"", "folded", {{"open", AnimatorConditionMode::IfNot}}}};
    auto* sound = arm->AddComponent<AnimSound>();
    sound->clips = {{"whirr", AudioClip::FromSamples("whirr", std::vector<int16_t>(2205, 1000), 1, 22050)}};
    root->SetActive(true);
    Frames(2);
    Setwings(true);
    Frames(2);
    EXPECT_TRUE(animator->GetBool("open"));
    sound->PlayBackward(Value("whirr"));
    EXPECT_EQ(OneShots(-1), 0);
    sound->PlayForward(Value("whirr"));
    EXPECT_EQ(OneShots(1), 1);
    Setwings(false);
    Frames(2);
    EXPECT_FALSE(animator->GetBool("open"));
    sound->PlayForward(Value("whirr"));
    sound->PlayBackward(Value("whirr"));
    EXPECT_EQ(OneShots(1), 1);
    EXPECT_EQ(OneShots(-1), 1);
}

TEST_F(WingsTest, ARequestBeforeTheFirstFrameOpensTheWholeSet) {
    Plane p = Make(2, true);
    Setwings(true); // as the garage's selector does with the car it has just made
    Seconds(Cover + WingLen + 0.2f);
    for (Animation* a : p.parts) EXPECT_EQ(At(a), 1) << a->gameObject()->name;
    EXPECT_TRUE(p.pilot->enabled());
}

TEST_F(WingsTest, ACarriedVehicleStartsTheNextSceneFoldedAndTakesSetwingsBack) {
    for (bool inverse : {false, true}) {
        SetUp();
        Plane p = Make(2, false, inverse);
        // Inverse clips rest folded at their end; their events are the plain ones', so only the
        // plain set's pilot is checked.
        const float folded = inverse ? 1.0f : 0.0f;
        Frames(2);
        Setwings(true);
        Seconds(WingLen + 0.1f);
        for (Animation* a : p.parts) ASSERT_EQ(At(a), 1 - folded) << "inverse " << inverse << ": open";
        if (!inverse) ASSERT_TRUE(p.pilot->enabled());
        DontDestroyOnLoad(p.root);
        TestFolder dir("wings");
        Engine::Get().LoadScene(dir.Write("level.json", R"({ "name": "level", "objects": [
            { "name": "GM", "components": [ { "type": "GameManager" } ] } ] })"));
        Frames(2);
        ASSERT_EQ(Engine::Get().activeScene().name(), "level");
        EXPECT_TRUE(GameGUI::Holds("setwings", *p.kanat));
        Seconds(WingLen + 0.1f);
        for (Animation* a : p.parts) EXPECT_EQ(At(a), folded) << "inverse " << inverse << ": on its wheels";
        if (!inverse) EXPECT_FALSE(p.pilot->enabled());
        Setwings(true);
        Seconds(WingLen + 0.1f);
        for (Animation* a : p.parts) EXPECT_EQ(At(a), 1 - folded) << "inverse " << inverse << ": one call opens";
        if (!inverse) EXPECT_TRUE(p.pilot->enabled()) << "one call opens the wings of the carried vehicle";
    }
}

TEST_F(WingsTest, BrokenWingsShrinkTheirPartOrWeakenTheAeroplane) {
    Plane p = Make(2, false);
    GameObject* flap = GameObject::Create("Flap");
    flap->transform().SetParent(&p.root->transform(), false);
    auto* legacy = p.parts[0]->gameObject()->AddComponent<EffectWing>();
    legacy->target = flap;
    legacy->scalex = 0.2f;
    GameObject* tip = GameObject::Create("RightTip");
    tip->transform().SetParent(&p.root->transform(), false);
    tip->transform().setLocalPosition({3, 0, 0});
    auto* modern = tip->AddComponent<EffectWing>();
    modern->legacy = false;
    Frames(2);
    legacy->OnBreak();
    EXPECT_FLOAT_EQ(flap->transform().localScale().x, 0.2f);
    Flylay& plane = *p.root->GetComponent<Flylay>();
    float lift = plane.m_Lift;
    modern->OnBreak();
    EXPECT_FLOAT_EQ(plane.rkanat, 0.9f);
    EXPECT_FLOAT_EQ(plane.lkanat, -1);
    EXPECT_FLOAT_EQ(plane.m_Lift, lift * 0.6f);
}
