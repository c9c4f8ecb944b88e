// Navigation buttons on the real frame loop: clicks go through the UI toolkit's dispatch to
// buttons of a menu scene loaded from a file, with its screens, click sound and garage camera.
#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include "cameras/StarterCam.h"
#include "core/AssetManager.h"
#include "core/NavigationManager.h"
#include "core/NavigationObject.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/settings/Settings.h"
#include "platform/ui/UIEvents.h"
#include "tests/support/TestFolder.h"
#include "tests/support/UIBuild.h"
#include "ui/NGotoObject.h"

using namespace tw;

namespace {

constexpr float kFade = 0.25f; // (s) every screen's fade time
constexpr int kSettle = 20;    // frames: more than a fade time

// The components of a navigation button at its own row, so buttons of screens shown together never overlap.
std::string ButtonParts(int row, const std::string& togo, const std::string& todisable, bool interactable = true) {
    return R"({ "type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
          "anchoredPosition": [20, )" + std::to_string(-20 - 45 * row) + R"(], "sizeDelta": [200, 40] },
        { "type": "Image" }, { "type": "Button", "interactable": )" + (interactable ? "true" : "false") + R"( },
        { "type": "NGotoObject", "togo": ")" + togo + R"(", "todisable": ")" + todisable + R"(" })";
}

std::string NavButton(const std::string& name, int row, const std::string& togo, const std::string& todisable,
                      bool interactable = true) {
    return R"({ "name": ")" + name + R"(", "components": [ )" + ButtonParts(row, togo, todisable, interactable) +
           " ] }";
}

std::string NavigationPart(const std::string& key) {
    return R"({ "type": "NavigationObject", "key": ")" + key + R"(", "time": )" + std::to_string(kFade) + " }";
}

// A full-screen page; its object name differs from its key, as in the garage.
std::string Screen(const std::string& object, const std::string& key, bool active, const std::string& buttons) {
    return R"({ "name": ")" + object + R"(", "active": )" + (active ? "true" : "false") + R"(, "components": [
        { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] }, )" +
           NavigationPart(key) + R"( ], "children": [ )" + buttons + " ] }";
}

std::string Pose(const std::string& name, float x, float y, float z, float yaw) {
    return R"({ "name": ")" + name + R"(", "position": [)" + std::to_string(x) + ", " + std::to_string(y) + ", " +
           std::to_string(z) + R"(], "rotation": [0, )" + std::to_string(yaw) + ", 0] }";
}

// Main -> paint (closes by key) -> wheels (closes "current") -> levels (closes by key), each
// with a back button; a help overlay; a card that is a screen and a button at once; and
// buttons that aim at a screen already shown.
std::string MenuScene() {
    return R"({ "name": "menu", "objects": [
      { "name": "Manager", "components": [ { "type": "NavigationManager" } ] },
      { "name": "Assets", "components": [ { "type": "AssetManager",
          "audioclips": [ { "name": "Click", "mold": ["Click"] } ] } ] },
      { "name": "CamPoses", "children": [ )" +
           Pose("Main", 0, 2, -8, 0) + ", " + Pose("paint", 3, 1, -4, -30) + ", " + Pose("wheels", -2, 0.6f, -3, 40) +
           ", " + Pose("levels", 0, 6, -12, 0) + ", " + Pose("Default", 1, 3, -9, 10) + R"( ] },
      { "name": "Garage Camera", "position": [0, 2, -8],
        "components": [ { "type": "Camera" }, { "type": "StarterCam", "poses": { "ref": "CamPoses" } } ] },
      { "name": "Canvas", "components": [ { "type": "RectTransform" }, { "type": "Canvas", "referenceResolution": [1280, 720] } ],
        "children": [ )" +
           Screen("MainScreen", "Main", true,
                  NavButton("ToPaint", 0, "paint", "Main") + ", " + NavButton("Help", 1, "help", "dontset") + ", " +
                      NavButton("Peek", 2, "help", "") + ", " + NavButton("Nowhere", 3, "nosuch", "current") + ", " +
                      NavButton("Locked", 4, "paint", "Main", false) + ", " + NavButton("RootBack", 5, "", "") +
                      ", " + NavButton("ToCard", 6, "card", "current")) +
           ", " +
           Screen("PaintScreen", "paint", false,
                  NavButton("ToWheels", 7, "wheels", "current") + ", " + NavButton("PaintBack", 8, "", "") + ", " +
                      NavButton("SelfCurrent", 9, "paint", "current") + ", " +
                      NavButton("SelfNamed", 10, "paint", "paint") + ", " +
                      NavButton("SelfOver", 11, "paint", "dontset") + ", " +
                      NavButton("SelfChild", 12, "paint", "")) +
           ", " +
           Screen("WheelsScreen", "wheels", false,
                  NavButton("ToLevels", 7, "levels", "wheels") + ", " + NavButton("WheelsBack", 8, "", "")) +
           ", " + Screen("LevelsScreen", "levels", false, NavButton("LevelsBack", 8, "", "")) + ", " +
           Screen("HelpScreen", "help", false, NavButton("HelpBack", 13, "", "")) + R"(,
          { "name": "CardScreen", "active": false, "components": [ { "type": "RectTransform", "anchorMin": [0.5, 0.5],
              "anchorMax": [0.5, 0.5], "sizeDelta": [300, 200] }, { "type": "Image" },
              )" + NavigationPart("card") + R"(, { "type": "NGotoObject", "togo": "card" } ],
            "children": [ { "name": "CardBack", "components": [
              { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [60, 30] },
              { "type": "Image" }, { "type": "NGotoObject" } ] } ] } ] } ] })";
}

class NavigationButtonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 1);
        ASSERT_TRUE(AudioDevice::Open(true));
        AudioDevice::SetListenerPaused(false);
        Load();
    }
    // The menu scene afresh, after its first frame.
    void Load() {
        NavigationManager::vals().clear();
        NavigationManager::current().reset();
        AssetManager::clips.clear();
        heard.clear();
        seen.clear();
        LoadUIScene(dir_.Write("menu.json", MenuScene()), [] {
            // The click sound is shorter than a frame: note what plays as the clicks are delivered.
            Engine::Get().inputEvents = [] {
                UIEvents::Process();
                std::erase_if(seen, [](const Ref<GameObject>& r) { return !r; });
                for (AudioSource* a : Engine::Get().FindObjectsOfType<AudioSource>()) {
                    if (a->isPlaying() && a->clip() && !Seen(a->gameObject())) {
                        seen.emplace_back(a->gameObject());
                        heard.push_back({a->gameObject()->name, a->clip()->name(), a->transform()->position(),
                                         a->ignoreListenerPause()});
                    }
                }
            };
        });
    }
    void TearDown() override {
        Engine::Get().inputEvents = nullptr;
        Engine::Reset();
        AssetManager::clips.clear();
        Time::setTimeScale(1);
        AudioDevice::Close();
    }

    // A click on the named button through the toolkit's dispatch, then time for fades to end.
    static void Click(const std::string& button, int frames = kSettle) {
        GameObject* go = GameObject::Find(button);
        ASSERT_NE(go, nullptr) << button;
        UIEvents::Click(*go);
        Engine::Get().RunFrames(frames);
    }
    static NavigationObject* ScreenOf(const std::string& key) { return NavigationManager::Get(key); }
    static bool Shown(const std::string& key) { return ScreenOf(key)->gameObject()->activeInHierarchy(); }
    static std::string Current() {
        NavigationObject* c = NavigationManager::current().get();
        return c ? c->key : "(none)";
    }
    static std::string PreviousOf(const std::string& key) {
        NavigationObject* p = ScreenOf(key)->previous.get();
        return p ? p->key : "(none)";
    }
    static std::string Shown() {
        std::string out;
        for (const char* key : {"Main", "paint", "wheels", "levels", "help", "card"}) {
            if (Shown(key)) out += std::string(out.empty() ? "" : " ") + key;
        }
        return out;
    }
    static std::string CameraPose() {
        Transform* t = StarterCam::Instance()->target.get();
        return t ? t->gameObject()->name : "(none)";
    }
    struct Heard {
        std::string object, clip;
        Vector3 position;
        bool ignorepause;
    };
    static inline std::vector<Heard> heard;
    static inline std::vector<Ref<GameObject>> seen; // sounds already heard and still playing
    static bool Seen(const GameObject* go) {
        return std::any_of(seen.begin(), seen.end(), [&](const Ref<GameObject>& r) { return r.get() == go; });
    }

    TestFolder dir_{"navbuttons"};
};

} // namespace

TEST_F(NavigationButtonsTest, ForwardButtonsBuildTheWayBackAndBackButtonsWalkItWithoutChangingIt) {
    ASSERT_EQ(Current(), "Main");
    struct Step {
        const char* button;
        const char* current; // after the click
        const char* shown;   // screens shown once the fades are over
    };
    const std::vector<Step> steps = {
        {"ToPaint", "paint", "paint"},   // closes a screen named by key
        {"ToWheels", "wheels", "wheels"}, // closes "current"
        {"ToLevels", "levels", "levels"},
        {"LevelsBack", "wheels", "wheels"},
        {"WheelsBack", "paint", "paint"},
        {"PaintBack", "Main", "Main"},
        {"ToPaint", "paint", "paint"},   // and forward again from the start
        {"PaintBack", "Main", "Main"},
    };
    for (const Step& s : steps) {
        Click(s.button);
        EXPECT_EQ(Current(), s.current) << s.button;
        EXPECT_EQ(Shown(), s.shown) << s.button;
        EXPECT_EQ(CameraPose(), s.current) << s.button << ": the camera follows to the opened screen's pose";
    }
    EXPECT_EQ(PreviousOf("paint"), "Main");
    EXPECT_EQ(PreviousOf("wheels"), "paint");
    EXPECT_EQ(PreviousOf("levels"), "wheels");
    EXPECT_EQ(PreviousOf("Main"), "(none)");
}

TEST_F(NavigationButtonsTest, WhatAForwardButtonClosesAndWhereItLeadsBack) {
    struct Case {
        const char* button;
        const char* shown;
        const char* current;
        const char* helpPrevious;
    };
    const std::vector<Case> cases = {
        {"Help", "Main help", "Main", "(none)"}, // "dontset": over the current screen, current stays
        {"Peek", "Main help", "help", "(none)"}, // "" on a button that is not itself a screen: closes nothing
    };
    for (const Case& c : cases) {
        Load();
        Click(c.button);
        EXPECT_EQ(Shown(), c.shown) << c.button;
        EXPECT_EQ(Current(), c.current) << c.button;
        EXPECT_EQ(PreviousOf("help"), c.helpPrevious) << c.button;
        EXPECT_EQ(CameraPose(), "Default") << c.button << ": help has no pose of its own";
    }
    // "" on a screen that is itself the button closes that screen.
    Load();
    Click("ToCard");
    ASSERT_EQ(Shown(), "card");
    GameObject::Find("CardScreen")->GetComponent<NGotoObject>()->togo = "wheels";
    Click("CardScreen");
    EXPECT_EQ(Shown(), "wheels");
    EXPECT_EQ(PreviousOf("wheels"), "card");
}

TEST_F(NavigationButtonsTest, BackOnTheFirstScreenClosesItAndOpensNothing) {
    Click("RootBack");
    EXPECT_EQ(heard.size(), 1u) << "the click still sounds";
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(Current(), "Main") << "current moves only when there is somewhere to go";
    EXPECT_EQ(CameraPose(), "(none)") << "the camera has had no pose yet";
}

TEST_F(NavigationButtonsTest, ABackButtonActsOnlyWhileItsOwnScreenIsTheCurrentOne) {
    struct Case {
        const char* opener;
        const char* back;
        int gap;           // frames between the two taps on back; the fade is 15
        const char* shown; // once the fades are over
        size_t clicks;     // sounds heard: an ignored tap makes none
    };
    const std::vector<Case> cases = {
        {"ToPaint", "PaintBack", 3, "Main", 2},        // the second tap finds Main current: Main stays
        {"Help", "HelpBack", kSettle, "Main help", 1}, // opened over Main, which stays current
    };
    for (const Case& c : cases) {
        Load();
        Click(c.opener);
        Click(c.back, c.gap);
        Click(c.back);
        EXPECT_EQ(Current(), "Main") << c.back;
        EXPECT_EQ(Shown(), c.shown) << c.back;
        EXPECT_EQ(heard.size(), c.clicks) << c.back;
    }
}

TEST_F(NavigationButtonsTest, AButtonForTheScreenAlreadyShownNeitherClosesItNorLoopsItsWayBack) {
    struct Case {
        const char* opener;
        const char* self; // a button of the shown screen that aims at that screen
        const char* key;
        const char* back;
    };
    const std::vector<Case> cases = {
        {"ToPaint", "SelfCurrent", "paint", "PaintBack"}, // closes "current", which is itself
        {"ToPaint", "SelfNamed", "paint", "PaintBack"},   // closes itself by key
        {"ToPaint", "SelfOver", "paint", "PaintBack"},    // "dontset" would have emptied its way back
        {"ToPaint", "SelfChild", "paint", "PaintBack"},   // closes nothing
        {"ToCard", "CardScreen", "card", "CardBack"},     // the screen is the button: "" closes itself
    };
    for (const Case& c : cases) {
        Load();
        Click(c.opener);
        ASSERT_EQ(PreviousOf(c.key), "Main") << c.self;
        Click(c.self);
        EXPECT_EQ(Shown(), c.key) << c.self << ": still shown after its fade time";
        EXPECT_EQ(Current(), c.key) << c.self;
        EXPECT_EQ(PreviousOf(c.key), "Main") << c.self;
        Click(c.back);
        EXPECT_EQ(Current(), "Main") << c.self << ": back still leaves it";
        EXPECT_EQ(Shown(), "Main") << c.self;
    }
}

TEST_F(NavigationButtonsTest, AnUnknownTargetOpensNothingAndNamesTheField) {
    Log::StartCapture();
    Click("Nowhere");
    const std::string log = Log::StopCapture();
    EXPECT_EQ(Current(), "Main");
    EXPECT_EQ(Shown(), "") << "the screen it closes still closes";
    EXPECT_EQ(CameraPose(), "(none)");
    EXPECT_NE(log.find("Canvas/MainScreen/Nowhere"), std::string::npos) << log;
    EXPECT_NE(log.find("\"togo\""), std::string::npos) << log;
    EXPECT_NE(log.find("nosuch"), std::string::npos) << log;
}

TEST_F(NavigationButtonsTest, EachClickPlaysClickAtTheOriginSubjectToPause) {
    Click("ToPaint");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].object, "One Shoot");
    EXPECT_EQ(heard[0].clip, "Click");
    EXPECT_EQ(heard[0].position, Vector3::zero());
    EXPECT_FALSE(heard[0].ignorepause);
    Click("PaintBack");
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(NavigationButtonsTest, ALockedButtonDoesNothing) {
    Click("Locked");
    EXPECT_EQ(Current(), "Main");
    EXPECT_EQ(Shown(), "Main");
    EXPECT_TRUE(heard.empty());
}

TEST_F(NavigationButtonsTest, ClosingWhilePausedWaitsForGameTime) {
    Time::setTimeScale(0);
    Click("ToPaint", 60);
    EXPECT_EQ(Current(), "paint");
    EXPECT_EQ(Shown(), "Main paint") << "the closed screen waits for game time";
    Time::setTimeScale(1);
    Engine::Get().RunFrames(kSettle);
    EXPECT_EQ(Shown(), "paint");
}

TEST_F(NavigationButtonsTest, TheLogNamesTheScreenObjectsOpenedAndClosed) {
    Log::StartCapture();
    Click("ToPaint");
    Click("PaintBack");
    const std::string log = Log::StopCapture();
    const size_t first = log.find("current PaintScreen");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find("prev MainScreen", first), std::string::npos) << log;
    const size_t second = log.find("current MainScreen", first);
    ASSERT_NE(second, std::string::npos) << log;
    EXPECT_NE(log.find("prev PaintScreen", second), std::string::npos) << log;
}

// The garage's own menu buttons, as the game ships them.
TEST_F(NavigationButtonsTest, GarageMenuButtonsOpenTheirScreensAndComeBack) {
    ASSERT_TRUE(Settings::Open((dir_ / "settings.db").string()));
    Settings::SetInt("conrolhelp", 1); // the first-start help would hold every click
    struct Case {
        const char* button; // under the garage's main screen
        const char* key;    // the screen it opens, and the camera pose
        const char* back;   // that screen's back button
    };
    const std::vector<Case> cases = {
        {"Play", "levels", "Canvas/LevelsMenu/Back"},
        {"Paint", "paint", "Canvas/PaintMenu/Back"},
        {"Wheels", "wheels", "Canvas/WheelsMenu/Back"},
    };
    for (const Case& c : cases) {
        LoadUIScene(std::string(TW_SOURCE_DIR) + "/assets/scenes/garage.json");
        ASSERT_EQ(Current(), "Main");
        ClickPath(std::string("Canvas/Main/") + c.button, kSettle);
        EXPECT_EQ(Current(), c.key) << c.button;
        EXPECT_FALSE(ScreenOf("Main")->gameObject()->activeInHierarchy()) << c.button;
        EXPECT_EQ(CameraPose(), c.key) << c.button;
        ClickPath(c.back, kSettle);
        EXPECT_EQ(Current(), "Main") << c.button;
        EXPECT_TRUE(ScreenOf("Main")->gameObject()->activeInHierarchy()) << c.button;
        EXPECT_FALSE(ScreenOf(c.key)->gameObject()->activeInHierarchy()) << c.button;
        EXPECT_EQ(CameraPose(), "Main") << c.button;
    }
    Settings::Close();
}
