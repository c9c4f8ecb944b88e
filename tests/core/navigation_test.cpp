// Screens by name on the real frame loop: opening and closing with fade times,
// pause, the registry build, the back key, and real-time effects inside screens.
#include <filesystem>

#include <gtest/gtest.h>

#include "core/GameGUI.h"
#include "core/NavigationManager.h"
#include "core/NavigationObject.h"
#include "core/UnscaledTimeParticle.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/tween/Tweener.h"
#include "tests/support/TestFolder.h"

using namespace tw;

namespace {
// Stands in for the game manager's per-frame back-key check.
class BackKeyProbe : public Behaviour {
public:
    // The build index handed on to the back-key handler as the scene to return to.
    int starter = 0;
    void Update() override { NavigationManager::HandleBackKey(starter); }
};

// Looks "Main" up before its own first frame, as menus do.
class MainProbe : public Behaviour {
public:
    // Static, so the test can read the result without looking up the component that the scene
    // loader made.
    static inline bool sawMain = false;
    void Start() override { sawMain = NavigationManager::Get("Main") != nullptr; }
};
} // namespace

TW_COMPONENT(BackKeyProbe, Behaviour)
TW_COMPONENT(MainProbe, Behaviour)

namespace {
class NavigationTest : public ::testing::Test {
protected:
    // The registry and the current screen are static, so they are cleared by hand. One test calls
    // this again between its cases, so it has to work more than once.
    void SetUp() override {
        Engine::Reset();
        Input::Reset();
        GameGUI::Clear();
        NavigationManager::vals().clear();
        NavigationManager::current().reset();
    }
    // The hook belongs to the engine, and one left in place would keep pressing keys in later
    // tests.
    void TearDown() override { Engine::Get().inputEvents = nullptr; }

    // A registered screen, inactive, with a half-second fade-in of its canvas alpha.
    static NavigationObject* Screen(const std::string& key, float time, TweenAlpha** alpha = nullptr) {
        // The tween must be on the object before the navigation component, which collects tweens
        // once at creation. In the other order the screen would have none and its fades would do
        // nothing.
        GameObject* go = GameObject::Create(key);
        auto* fade = go->AddComponent<TweenAlpha>();
        fade->from = 0;
        fade->to = 1;
        fade->duration = 0.5f;
        auto* nav = go->AddComponent<NavigationObject>(); // gathers the tween on creation
        nav->key = key;
        nav->time = time;
        // Hidden only after the components were added to an active object, so their creation steps
        // have already run. The registry entry then points to a screen that is ready but not
        // shown.
        go->SetActive(false);
        NavigationManager::Set(key, nav);
        if (alpha) *alpha = fade;
        return nav;
    }
    // Asks for the state in the hierarchy, so a screen under a hidden parent counts as not shown.
    static bool Shown(const NavigationObject* nav) { return nav->gameObject()->activeInHierarchy(); }

    TestFolder dir_{"nav"};
};
} // namespace

// A time of 0 means no fade at all: the screen is switched directly, and its tweens keep whatever
// state they had.
TEST_F(NavigationTest, ZeroTimeScreenShowsAndHidesAtOnceAndLeavesItsTweensAlone) {
    TweenAlpha* alpha = nullptr;
    NavigationObject* nav = Screen("Main", 0, &alpha);
    ASSERT_EQ(nav->tweeners.size(), 1u);
    // Puts the tween in a state that opening would visibly change: reversed, disabled and halfway,
    // as 0.25 s of its 0.5 s gives a factor of 0.5.
    alpha->PlayReverse();
    alpha->Initialise();
    alpha->Step(0.25f);
    alpha->setEnabled(false);
    const float before = alpha->factor();
    ASSERT_FLOAT_EQ(before, 0.5f);

    NavigationManager::SetActive("Main", true);
    EXPECT_TRUE(Shown(nav)) << "shown in the same frame";
    // Ten frames would move the factor if opening had enabled the tween.
    Engine::Get().RunFrames(10);
    EXPECT_FLOAT_EQ(alpha->factor(), before);
    EXPECT_EQ(alpha->direction, Tweener::Direction::Reverse);
    EXPECT_TRUE(alpha->resetOnEnable);
    EXPECT_FALSE(alpha->enabled());

    nav->Fade();
    EXPECT_FALSE(Shown(nav)) << "hidden in the same frame";
    EXPECT_FLOAT_EQ(alpha->factor(), before);
}

// The half-second tween takes 30 frames at 60 a second, so each frame is worth 1/30 of the way.
TEST_F(NavigationTest, OpeningPlaysTheTweensFromTheStartEvenWhilePaused) {
    TweenAlpha* alpha = nullptr;
    NavigationObject* nav = Screen("levelcomplete", 0.5f, &alpha);
    Engine::Get().RunFrames(1); // opened between frames, so the one step at once is a frame's worth
    // With game time stopped, progress can come only from real time.
    Time::setTimeScale(0);
    NavigationManager::SetActive("levelcomplete", true);
    EXPECT_TRUE(Shown(nav));
    EXPECT_FALSE(alpha->resetOnEnable);
    EXPECT_TRUE(alpha->enabled());
    EXPECT_NEAR(alpha->value(), 1.0f / 30.0f, 1e-4f) << "one step in at once";
    Engine::Get().RunFrames(15);
    // One step on opening plus 15 frames makes 16 of 30. The 30 frames after that overshoot the
    // end, and the value stops at 1.
    EXPECT_NEAR(alpha->value(), 16.0f / 30.0f, 1e-4f);
    Engine::Get().RunFrames(30);
    EXPECT_FLOAT_EQ(alpha->value(), 1.0f);
}

// A close plays the tweens backwards and hides the screen after its 0.5 s, or 30 frames. Reopening
// within that time sets `canceldisable`, which keeps the pending hide from taking effect.
TEST_F(NavigationTest, CloseDeactivatesAfterItsTimeUnlessReopened) {
    struct Case {
        const char* name;
        int reopenAfterFrames; // -1: not reopened
        bool shownAtTheEnd;
    };
    for (const Case& c : std::vector<Case>{{"closed", -1, false}, {"reopened after 0.2 s", 12, true}}) {
        // Gives the second case a new engine and an empty registry, since both cases use the same
        // key.
        SetUp();
        TweenAlpha* alpha = nullptr;
        NavigationObject* nav = Screen("insufficent", 0.5f, &alpha);
        NavigationManager::SetActive("insufficent", true);
        Engine::Get().RunFrames(40);
        nav->Fade();
        EXPECT_TRUE(alpha->enabled()) << c.name;
        EXPECT_EQ(alpha->direction, Tweener::Direction::Reverse) << c.name;
        EXPECT_FALSE(nav->canceldisable) << c.name;
        if (c.reopenAfterFrames >= 0) {
            Engine::Get().RunFrames(c.reopenAfterFrames);
            nav->Animate();
            EXPECT_TRUE(nav->canceldisable) << c.name;
        }
        // The closed screen is at frame 26 of its 30 and still shown. The reopened one is at frame
        // 38, already past the moment the cancelled hide was due.
        Engine::Get().RunFrames(26);
        EXPECT_TRUE(Shown(nav)) << c.name << ": before the fade time is up";
        Engine::Get().RunFrames(40);
        EXPECT_EQ(Shown(nav), c.shownAtTheEnd) << c.name;
    }
}

// Guards against the first close's timer hiding the screen early after a reopen and a second
// close.
TEST_F(NavigationTest, ClosingAgainRestartsTheWait) {
    NavigationObject* nav = Screen("Loading", 0.5f);
    NavigationManager::SetActive("Loading", true);
    nav->Fade();
    Engine::Get().RunFrames(12);
    nav->Animate();
    Engine::Get().RunFrames(6);
    nav->Fade(); // at 0.3 s: hidden at 0.8 s, not at the first close's 0.5 s
    // The second close comes 18 frames after the first. These 24 bring the count to 42, past the
    // first deadline at 30 but short of the second at 48. The 10 that follow pass it.
    Engine::Get().RunFrames(24);
    EXPECT_TRUE(Shown(nav));
    Engine::Get().RunFrames(10);
    EXPECT_FALSE(Shown(nav));
}

// The two halves of a close run on different clocks: the tweens on real time, the wait before
// hiding on game time. While paused, the screen ends up fully faded but still active.
TEST_F(NavigationTest, FadeWhilePausedStaysUntilGameTimePasses) {
    TweenAlpha* alpha = nullptr;
    NavigationObject* nav = Screen("levelfailed", 0.5f, &alpha);
    NavigationManager::SetActive("levelfailed", true);
    Engine::Get().RunFrames(40);
    Time::setTimeScale(0);
    nav->Fade();
    // Two seconds of real time, four times the fade, with no game time passing.
    Engine::Get().RunFrames(120);
    EXPECT_TRUE(Shown(nav)) << "the wait is in game time";
    EXPECT_FLOAT_EQ(alpha->value(), 0.0f) << "the tweens run in real time";
    Time::setTimeScale(1);
    // The wait starts counting when the time scale returns. 26 frames fall short of the 30 it
    // needs, and 8 more take it past.
    Engine::Get().RunFrames(26);
    EXPECT_TRUE(Shown(nav));
    Engine::Get().RunFrames(8);
    EXPECT_FALSE(Shown(nav));
}

TEST_F(NavigationTest, SetActiveFalseHidesAtOnceWithNoPendingDeactivation) {
    NavigationObject* nav = Screen("carinput", 0.5f);
    NavigationManager::SetActive("carinput", true);
    Engine::Get().RunFrames(5);
    // Hides without the fade, although the screen has a time of 0.5 s.
    NavigationManager::SetActive("carinput", false);
    EXPECT_FALSE(Shown(nav));
    // Bypasses the manager, so nothing on the opening path could cancel a leftover timer. The 60
    // frames are twice the fade time and would expose one.
    nav->gameObject()->SetActive(true); // shown directly, as the wreck handler does
    Engine::Get().RunFrames(60);
    EXPECT_TRUE(Shown(nav)) << "no delayed deactivation was left behind";

    // An unknown name is tolerated both ways and adds no entry to the registry.
    NavigationManager::SetActive("nothing-by-this-name", true);
    NavigationManager::SetActive("nothing-by-this-name", false);
    EXPECT_EQ(NavigationManager::Get("nothing-by-this-name"), nullptr);
}

TEST_F(NavigationTest, RegistryBuildSkipsTemplatesKeepsTheLaterOfTwoAndPointsCurrentAtMain) {
    // The probe is listed before the manager, so list order alone would let it start first.
    // "Second" comes later in the file and sits under a parent, yet replaces "First". Several
    // screens are inactive and must still be found, while the template reuses the key "Main" and
    // must not be.
    std::string menus = dir_.Write("menus.json", R"({ "name": "menus", "objects": [
        { "name": "Probe", "components": [ { "type": "MainProbe" } ] },
        { "name": "Nav", "components": [ { "type": "NavigationManager" } ] },
        { "name": "First", "active": false, "components": [ { "type": "NavigationObject", "key": "dup" } ] },
        { "name": "Canvas", "children": [
            { "name": "Second", "active": false, "components": [ { "type": "NavigationObject", "key": "dup" } ] } ] },
        { "name": "Menu", "active": false, "components": [ { "type": "NavigationObject", "key": "Main", "time": 0.3 } ] },
        { "name": "Nameless", "components": [ { "type": "NavigationObject" } ] } ],
      "templates": [ { "name": "MoldScreen", "components": [ { "type": "NavigationObject", "key": "Main" } ] } ] })");
    // The entry is null, so a lookup would return null whether or not it was removed. That is why
    // the check below counts keys instead.
    NavigationManager::Set("stale", nullptr);
    Engine::Get().LoadSceneNow(menus);
    Engine::Get().RunFrames(1);
    EXPECT_TRUE(MainProbe::sawMain) << "the registry is built before other first-frame steps";
    ASSERT_NE(NavigationManager::Get("dup"), nullptr);
    EXPECT_EQ(NavigationManager::Get("dup")->gameObject()->name, "Second");
    ASSERT_NE(NavigationManager::current().get(), nullptr);
    EXPECT_EQ(NavigationManager::current()->gameObject()->name, "Menu") << "never the template";
    EXPECT_EQ(NavigationManager::vals().count("stale"), 0u) << "the build starts from an empty registry";
    EXPECT_EQ(NavigationManager::vals().count(""), 0u) << "a screen without a key is not registered";
    EXPECT_FALSE(GameObject::Find("Nav")->GetComponent<NavigationManager>()->init);

    // A scene without screens leaves the old entries, which now read as absent.
    Engine::Get().LoadSceneNow(dir_.Write("empty.json", R"({ "name": "empty", "objects": [] })"));
    // The empty scene has no navigation manager to rebuild the registry. The entries remain, but
    // the screens they refer to went with their scene, so lookups give null.
    EXPECT_EQ(NavigationManager::Get("dup"), nullptr);
    EXPECT_EQ(NavigationManager::current().get(), nullptr);
}

// The back key acts on release. With a shown "Game" screen it loads the start scene, and otherwise
// it opens "exit" if there is one.
TEST_F(NavigationTest, BackKeyLeavesALevelOrOffersToQuit) {
    std::filesystem::create_directories(dir_ / "scenes");
    dir_.Write("scenes/index.json", R"({ "scenes": ["garage.json", "level.json"] })");
    dir_.Write("scenes/garage.json", R"({ "name": "garage", "objects": [ { "name": "Showroom" } ] })");
    dir_.Write("scenes/level.json", R"({ "name": "level", "objects": [] })");
    Assets::SetRoot(dir_.path().string());
    SceneIndex::Reload();

    struct Case {
        const char* name;
        bool game;       // a "Game" screen is registered
        bool gameActive; // ... and shown
        bool exit;       // an "exit" screen is registered
        bool release;    // the key comes up again (else it is only held)
        int starter;
        const char* sceneAfter;
        bool exitShown;
        bool actionsKept;
    };
    // Each case begins in the scene "level", so "garage" afterwards means the key caused a load.
    // That is also the one case where the named actions are cleared. In the last row index 7 lies
    // outside the two-scene list, so the scene and the actions both stay.
    const std::vector<Case> cases = {
        {"garage", false, false, true, true, 0, "level", true, true},
        {"in a level", true, true, true, true, 0, "garage", false, false},
        {"level screen hidden", true, false, true, true, 0, "level", true, true},
        {"nothing to show", false, false, false, true, 0, "level", false, true},
        {"held, not released", true, true, true, false, 0, "level", false, true},
        {"start scene missing", true, true, true, true, 7, "level", false, true},
    };
    for (const Case& c : cases) {
        Engine::Reset();
        Input::Reset();
        GameGUI::Clear();
        NavigationManager::vals().clear();
        Engine::Get().LoadSceneNow(1);
        GameObject* root = GameObject::Create("GameManager");
        root->AddComponent<BackKeyProbe>()->starter = c.starter;
        // Serves as a marker: it disappears when the handler clears the actions on leaving and
        // stays in the other cases.
        GameGUI::Register("speed", [] { return Value(3); }, root->GetComponent<BackKeyProbe>());
        NavigationObject* exitScreen = c.exit ? Screen("exit", 0.3f) : nullptr;
        if (c.game) Screen("Game", 0)->gameObject()->SetActive(c.gameActive);

        // The press falls on the second frame from now and the release on the third, so the four
        // frames run below cover both.
        const int64_t press = Time::frameCount() + 2;
        // The values are copied into the hook because the engine keeps it after this pass of the
        // loop has ended.
        Engine::Get().inputEvents = [press, release = c.release] {
            if (Time::frameCount() == press) Input::SetKey("escape", true);
            if (release && Time::frameCount() == press + 1) Input::SetKey("escape", false);
        };
        Log::SetQuiet(true);
        Log::StartCapture();
        Engine::Get().RunFrames(4);
        std::string logged = Log::StopCapture();

        EXPECT_EQ(Engine::Get().activeScene().name(), c.sceneAfter) << c.name;
        // Once the garage has loaded, the exit screen is gone with its scene, so its state is
        // looked at only when the level stayed.
        if (exitScreen && std::string(c.sceneAfter) == "level") {
            EXPECT_EQ(Shown(exitScreen), c.exitShown) << c.name;
        }
        EXPECT_EQ(GameGUI::GetVal("speed") != nullptr, c.actionsKept) << c.name;
        if (c.starter == 7) {
            EXPECT_NE(logged.find("build index 7"), std::string::npos) << logged;
        }
    }
}

// An effect inside a screen runs on real time and follows the screen: closing stops new particles
// at once, and opening starts them again.
TEST_F(NavigationTest, RealTimeEffectRunsWhilePausedAndStopsEmittingWhenItsScreenCloses) {
    NavigationObject* nav = Screen("taxicomplete", 0.5f);
    GameObject* sparks = GameObject::Create("Sparks");
    // As a child of the screen, the effect is switched on and off together with it.
    sparks->transform().SetParent(&nav->gameObject()->transform());
    auto* ps = sparks->AddComponent<ParticleSystem>();
    // Ten particles a second that live for one second settle at 10.
    ps->emissionRate = 10;
    ps->startLifetime = 1;
    auto* effect = sparks->AddComponent<UnscaledTimeParticle>();

    Time::setTimeScale(0);
    NavigationManager::SetActive("taxicomplete", true);
    ASSERT_EQ(effect->particleSystem.get(), ps);
    // Half a second at 10 a second gives 5. The next half second, with game time running again,
    // brings it to 10.
    Engine::Get().RunFrames(30);
    EXPECT_EQ(ps->particleCount(), 5) << "real time while paused";
    Time::setTimeScale(1);
    Engine::Get().RunFrames(30);
    EXPECT_EQ(ps->particleCount(), 10) << "stepped once per frame, not twice";

    Time::setTimeScale(0);
    // Emission stops when the close begins, although the screen itself is still waiting to be
    // hidden.
    nav->Fade();
    EXPECT_FALSE(ps->enableEmission());
    EXPECT_FALSE(ps->isEmitting());
    // After half a second the older particles have expired and the newer ones remain. The 40
    // frames that follow make 70 in total, longer than the one-second life, so none are left.
    Engine::Get().RunFrames(30);
    EXPECT_GT(ps->particleCount(), 0);
    EXPECT_LT(ps->particleCount(), 10) << "no new ones; the old ones live out";
    Engine::Get().RunFrames(40);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(Shown(nav)) << "paused: the screen is still waiting to go";

    Time::setTimeScale(1);
    // With game time running, 40 frames exceed the 30-frame wait, and the close begun during the
    // pause completes.
    Engine::Get().RunFrames(40);
    EXPECT_FALSE(Shown(nav));
    NavigationManager::SetActive("taxicomplete", true);
    EXPECT_TRUE(ps->enableEmission()) << "reopening switches emission back on";
    Engine::Get().RunFrames(60);
    EXPECT_EQ(ps->particleCount(), 10);
}

// The warning is for names that neither the registry nor an indexed scene knows, which points to a
// misspelt key. A screen that merely belongs to another scene stays silent.
TEST_F(NavigationTest, OpeningAScreenThatNoSceneHasIsWarnedOnceByName) {
    Screen("paint", 0);
    struct Case {
        const char* key;
        bool warned; // a screen of no scene in the index
    };
    // The order matters: the second row repeats the first to show that a name is reported once.
    // "paint" is registered above, so opening it simply works.
    const std::vector<Case> cases = {
        {"nosuchscreen", true},
        {"nosuchscreen", false}, // said once
        {"insufficent", false},  // the garage has it
        {"carinput", false},     // the level scenes have it, the garage not
        {"paint", false},
    };
    for (const Case& c : cases) {
        // A new capture for each row keeps an earlier warning from being counted again.
        Log::StartCapture();
        NavigationManager::SetActive(c.key, true);
        const std::string log = Log::StopCapture();
        EXPECT_EQ(log.find("warning") != std::string::npos, c.warned) << c.key << ": " << log;
        if (c.warned) {
            EXPECT_NE(log.find(std::string("\"") + c.key + "\""), std::string::npos) << log;
        }
    }
    Log::StartCapture();
    NavigationManager::SetActive("closedbutnever", false);
    EXPECT_EQ(Log::StopCapture(), "") << "closing a screen that is not there is not a fault";
}
