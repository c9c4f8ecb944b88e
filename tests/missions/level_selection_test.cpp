// Level selection on the real frame loop: a menu scene from a file in a data folder of its own
// (menu, filler, pack1, other by build index), stored progress in a real SQLite file, and clicks
// through the UI toolkit's dispatch.
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/GameGUI.h"
#include "core/GameManager.h"
#include "core/NavigationManager.h"
#include "missions/LevelSelector.h"
#include "missions/LevelSelectorHelper.h"
#include "missions/LevelTag.h"
#include "missions/LoadLevelOnDown.h"
#include "missions/LoadScreen.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizationTable.h"
#include "platform/ui/ScrollRect.h"
#include "tests/missions/MissionTest.h"
#include "tests/support/UIBuild.h"

using namespace tw;

namespace {

// A 200x40 button in the left column at `row`, with extra components.
std::string Button(const std::string& name, int row, const std::string& parts) {
    // The trailing comma after the Button component means `parts` must hold at least one
    // component, or the JSON breaks. Rows are 45 apart and buttons 40 high, so neighbours never
    // overlap and a click lands on one button: row 0 sits at y -20, row 8 at -380. The
    // hand-written Locked button at -425 is row 9 of the same column.
    return R"({ "name": ")" + name + R"(", "components": [
        { "type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
          "anchoredPosition": [20, )" + std::to_string(-20 - 45 * row) + R"(], "sizeDelta": [200, 40] },
        { "type": "Image" }, { "type": "Button" }, )" + parts + " ] }";
}

// The rect has no position because the grid on Levels places it. The names L1 to L3 are part of
// the paths that Usable() and the clicks look up, so they must follow the level number.
std::string LevelButton(int level) {
    return R"({ "name": "L)" + std::to_string(level) + R"(", "components": [
        { "type": "RectTransform" }, { "type": "Image" }, { "type": "Button" },
        { "type": "LevelSelectorHelper", "selector": { "ref": "Canvas/Scroll/Levels" }, "level": )" +
           std::to_string(level) + " } ] }";
}

// References are full paths from the scene root, so renaming or moving an object means changing
// its refs and the paths in the tests. The order under Loads matters too: Next is the third child,
// sibling index 2, and its target scene is counted from that. Loads itself stretches over the
// whole canvas, so its buttons share the row coordinates of the pack buttons above them.
std::string MenuScene() {
    return R"({ "name": "menu", "objects": [
      { "name": "Manager", "components": [ { "type": "NavigationManager" } ] },
      { "name": "Canvas", "components": [ { "type": "RectTransform" }, { "type": "Canvas" } ], "children": [ )" +
           Button("PackA", 0, R"({ "type": "LevelTag", "lvltag": "", "levelindex": 2 })") + ", " +
           Button("PackB", 1, R"({ "type": "LevelTag", "lvltag": "city", "levelindex": 3 })") + ", " +
           Button("Broken", 2, R"({ "type": "LevelTag", "lvltag": "gone", "levelindex": 9 })") + ", " +
           Button("Solo", 3, R"({ "type": "LevelSelectorHelper", "level": 7, "standalone": true })") + R"(,
        { "name": "Loads", "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
            "sizeDelta": [0, 0] } ], "children": [ )" +
           Button("Reload", 4, R"({ "type": "LoadLevelOnDown", "level": 999 })") + ", " +
           Button("Additive", 5, R"({ "type": "LoadLevelOnDown", "level": 2, "additive": true })") + ", " +
           Button("Next", 6, R"({ "type": "LoadLevelOnDown", "nextlevel": true, "levelbutton": true })") + ", " +
           Button("Bad", 7, R"({ "type": "LoadLevelOnDown", "level": 42 })") + ", " +
           Button("Delayed", 8, R"({ "type": "LoadLevelOnDown", "level": 3, "delay": 0.5, "gamelevel": 5 })") +
           ", " +
           R"({ "name": "Locked", "components": [
            { "type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
              "anchoredPosition": [20, -425], "sizeDelta": [200, 40] },
            { "type": "Image" }, { "type": "Button" },
            { "type": "LoadLevelOnDown", "level": 3, "gamelevel": 4, "disablegamelvel": true,
              "images": [ { "ref": "Canvas/Loads/Locked" }, { "ref": "Canvas/Loads/Locked/Badge" } ] } ],
          "children": [ { "name": "Badge", "components": [ { "type": "RectTransform", "sizeDelta": [20, 20] },
              { "type": "Image", "color": [0.2, 0.6, 1, 0.8], "raycastTarget": false } ] } ] } ] },
        { "name": "Scroll", "components": [
            { "type": "RectTransform", "anchoredPosition": [200, 0], "sizeDelta": [600, 400] },
            { "type": "ScrollRect", "content": { "ref": "Canvas/Scroll/Levels" } } ], "children": [
          { "name": "Levels", "components": [
              { "type": "RectTransform", "sizeDelta": [1000, 800] },
              { "type": "GridLayoutGroup", "cellSize": [150, 100], "spacing": [10, 10], "startCorner": "UpperRight",
                "constraint": "FixedColumnCount", "constraintCount": 3 },
              { "type": "LevelSelector" } ],
            "children": [ )" +
           LevelButton(1) + ", " + LevelButton(2) + ", " + LevelButton(3) + R"( ] } ] } ] },
      { "name": "LoadingScreen", "active": false, "components": [
          { "type": "RectTransform" }, { "type": "Canvas", "sortingOrder": 10 },
          { "type": "NavigationObject", "key": "Loading", "time": 0 },
          { "type": "LoadScreen", "bar": { "ref": "LoadingScreen/Content/Bar/Fill" },
            "alpha": { "ref": "LoadingScreen/Content" }, "sc1": { "ref": "LoadingScreen/Content/Logo" },
            "sc2": { "ref": "LoadingScreen/Content" }, "destroy": { "ref": "LoadingScreen/Content/Bar" } } ],
        "children": [
          { "name": "Content", "components": [
              { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
              { "type": "Image", "color": [0, 0, 0, 1] }, { "type": "CanvasGroup" },
              { "type": "TweenAlpha", "enabled": false, "from": 1, "to": 0, "duration": 0.5 },
              { "type": "TweenScale", "enabled": false, "to": [0.8, 0.8, 1], "duration": 0.5 } ],
            "children": [
              { "name": "Logo", "components": [ { "type": "RectTransform" },
                  { "type": "TweenScale", "from": [1, 1, 1], "to": [1.2, 1.2, 1], "duration": 4 } ] },
              { "name": "Bar", "components": [ { "type": "RectTransform", "sizeDelta": [400, 20] }, { "type": "Image" } ],
                "children": [ { "name": "Fill", "components": [ { "type": "RectTransform", "sizeDelta": [400, 20] },
                    { "type": "Image", "fields": { "type": "Filled" }, "fillAmount": 0 } ] } ] } ] } ] } ] })";
}

class LevelSelection : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before building on a half-made fixture.
        if (HasFatalFailure()) return;
        std::vector<std::pair<std::string, std::string>> scenes;
        // The order here fixes the build indices. With the menu at 0, filler is 1, pack1 is 2 and
        // other is 3, and the levelindex and level fields in the menu scene count on that. Marker
        // gives each of these scenes an object that the tests can hold on to.
        for (const std::string name : {"filler", "pack1", "other"}) {
            scenes.push_back({name, R"({ "name": ")" + name + R"(", "objects": [ { "name": "Marker" } ] })"});
        }
        UseIndex(scenes, MenuScene());
        LocalizationTable::Reset();
    }
    void TearDown() override {
        MissionTest::TearDown();
        LocalizationTable::Reset();
    }

    // The menu afresh with `stored` progress, after its first frame.
    static void Load(const std::vector<std::pair<std::string, int>>& stored = {}) {
        // All of this is static state that outlives a scene, so a table test that loads the menu
        // once per case would otherwise carry the last case's pack, level and named actions into
        // the next one. Level -1 stands for "no level chosen", which the tests check after clicks
        // that must do nothing.
        GameGUI::Clear();
        NavigationManager::vals().clear();
        NavigationManager::current().reset();
        GameManager::level = -1;
        LevelSelector::lvltag.clear();
        LevelSelector::lvlindex = 1;
        Settings::DeleteAll();
        for (const auto& [key, value] : stored) Settings::SetInt(key, value);
        // Progress is written before the scene is built, so its components find it from their
        // first frame on. A failure here only leaves Load(); the calling test goes on without a
        // fresh menu.
        ASSERT_TRUE(Settings::Save());
        LoadUIScene(0);
    }
    // Inactive objects are found as well, which is how the tests read the hidden LoadingScreen. A
    // path that leads nowhere gives null.
    static GameObject* At(const std::string& path) { return Engine::Get().FindByPath(path); }
    // Counts 60 frames to the second. Adding 0.5 rounds to the nearest frame, so a product that
    // falls just under a whole number does not lose one: 0.9 s is 54 frames.
    static void Seconds(float s) { Engine::Get().RunFrames(static_cast<int>(s * 60 + 0.5f)); }
    static std::string SceneName() { return Engine::Get().activeScene().name(); }
    // Also checks that the helper's own flag and the button's interactable state agree, so each
    // caller tests both. `tw::` is needed because the Button() function above hides the class name
    // here. Only levels 1 to 3 exist in the scene; another number would dereference null.
    static bool Usable(int level) {
        auto* h = At("Canvas/Scroll/Levels/L" + std::to_string(level))->GetComponent<LevelSelectorHelper>();
        EXPECT_EQ(h->inter, h->GetComponent<tw::Button>()->interactable) << "level " << level;
        return h->inter;
    }
};

TEST_F(LevelSelection, LevelButtonsUnlockFromTheStoredProgressOfTheChosenPack) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> stored;
        const char* pack; // clicked after the list is shown; null keeps the default pack
        bool usable[3];
    };
    // The key is the pack's tag followed by "lvl" and the level: "lvl3" for the default pack with
    // its empty tag, "citylvl3" for PackB. Level 1 needs no key. Each other level looks only at
    // its own key, so with just lvl3 stored level 3 opens while level 2 stays locked.
    const std::vector<Case> cases = {
        {"nothing stored: level 1 only", {}, nullptr, {true, false, false}},
        {"only lvl1 stored", {{"lvl1", 1}}, nullptr, {true, false, false}},
        {"level 1 completed once", {{"lvl1", 1}, {"lvl2", 1}}, nullptr, {true, true, false}},
        {"a key must hold 1", {{"lvl2", 0}, {"lvl3", 2}}, nullptr, {true, false, false}},
        {"the default pack chosen by its button", {{"lvl3", 1}}, "PackA", {true, false, true}},
        {"another pack's keys do not count", {{"lvl2", 1}, {"lvl3", 1}}, "PackB", {true, false, false}},
        {"the chosen pack's own key", {{"lvl2", 1}, {"citylvl3", 1}}, "PackB", {true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(c.stored);
        if (c.pack) {
            ClickPath(std::string("Canvas/") + c.pack);
            EXPECT_EQ(LevelSelector::lvltag, std::string(c.pack) == "PackB" ? "city" : "");
        }
        // Levels count from 1 and the array from 0, hence the shift.
        for (int level = 1; level <= 3; ++level) EXPECT_EQ(Usable(level), c.usable[level - 1]) << "level " << level;
    }
}

TEST_F(LevelSelection, ChoosingAnotherPackRelocksTheShownList) {
    Load({{"lvl2", 1}});
    EXPECT_TRUE(Usable(2));
    ClickPath("Canvas/PackB");
    // The tag is now "city", so level 2 asks for "citylvl2", which is not stored, and the button
    // locks without the menu being loaded again.
    EXPECT_FALSE(Usable(2));
    ClickPath("Canvas/Scroll/Levels/L2", 60);
    EXPECT_EQ(SceneName(), "menu");
    // A level button that works records its level within two frames of the click, as the loading
    // test below shows, so -1 after 60 frames means the click was ignored.
    EXPECT_EQ(GameManager::level, -1);
    ClickPath("Canvas/PackA");
    EXPECT_TRUE(Usable(2));
}

TEST_F(LevelSelection, TheListShowsTheTopRightEndOfItsScrollView) {
    Load();
    Vector2 p = At("Canvas/Scroll")->GetComponent<ScrollRect>()->normalizedPosition();
    // In normalized terms 1, 1 is the right and top end. The grid fills from its upper right
    // corner, so that is where level 1 sits. The content is 1000x800 in a 600x400 view, which
    // leaves 400 to scroll on both axes and gives the position a meaning.
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 1);
}

TEST_F(LevelSelection, LevelButtonLoadsThePackSceneBehindTheLoadingScreen) {
    Load({{"lvl2", 1}});
    ClickPath("Canvas/PackA");
    // PackA's levelindex, the build index of pack1, which is the scene the level button has to
    // load.
    EXPECT_EQ(LevelSelector::lvlindex, 2);
    Log::StartCapture();
    // Taken before the click, so the frames that ClickPath runs are part of the measured wait and
    // fall within the tolerance used below.
    const float clicked = Time::unscaledTime();
    ClickPath("Canvas/Scroll/Levels/L2", 2);
    EXPECT_NE(Log::StopCapture().find("Loading level 2"), std::string::npos);
    EXPECT_EQ(GameManager::level, 2);

    GameObject* overlay = At("LoadingScreen");
    ASSERT_NE(overlay, nullptr);
    // These objects are destroyed during the test. A Ref turns false when that happens, where a
    // raw pointer would dangle, so after the scene change only the Refs are used.
    Ref<GameObject> overlayRef(overlay);
    Ref<Image> bar(At("LoadingScreen/Content/Bar/Fill")->GetComponent<Image>());
    Ref<CanvasGroup> group(At("LoadingScreen/Content")->GetComponent<CanvasGroup>());
    EXPECT_TRUE(overlay->activeInHierarchy());
    EXPECT_TRUE(overlay->GetComponent<LoadScreen>()->running());
    EXPECT_FLOAT_EQ(bar->fillAmount, 0);

    // A second before the background load starts; the menu stays under the overlay.
    Seconds(0.9f);
    // The 2 frames of the click and these 54 make 56, just short of the 60 after which the load
    // begins.
    EXPECT_EQ(SceneName(), "menu");
    // The file is read on a worker thread: give it wall-clock time between frames.
    for (int i = 0; i < 2000 && SceneName() != "pack1"; ++i) {
        Engine::Get().RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(SceneName(), "pack1");
    EXPECT_EQ(Engine::Get().activeScene().buildIndex(), 2);
    // The load screen's `time` holds the unscaled moment at which the load began; the checks below
    // count from it.
    const float loadStart = overlayRef->GetComponent<LoadScreen>()->time;
    EXPECT_NEAR(loadStart - clicked, 1.0f, 0.1f) << "a second behind the overlay before the load starts";

    // The load was quick, yet the overlay stays whole for a second from its start.
    Engine::Get().RunFrames(1);
    // The menu scene is gone by now, so this also shows that the overlay outlives the scene it
    // came from.
    ASSERT_TRUE(overlayRef);
    EXPECT_FLOAT_EQ(bar->fillAmount, 1);
    // Checked on each frame, so that a short dip in alpha is caught too. The loop ends 0.05 s
    // before the full second to stay clear of the first frame of the fade.
    while (Time::unscaledTime() < loadStart + 0.95f) {
        EXPECT_FLOAT_EQ(group->alpha, 1) << "at " << Time::unscaledTime();
        Engine::Get().RunFrames(1);
    }
    // Now about 1.55 s after the load began. The fade starts at 1 s and its tween takes 0.5 s, so
    // it has just ended.
    Seconds(0.6f);
    EXPECT_LT(group->alpha, 0.05f) << "faded once loading is done";
    EXPECT_FALSE(group->blocksRaycasts);
    // About 2.15 s after the start: past the 2 s at which the bar goes, short of the 3 s at which
    // the overlay goes. The last wait, to about 3.25 s, passes that as well.
    Seconds(0.6f);
    EXPECT_FALSE(bar) << "the bar goes a second after loading is done";
    EXPECT_TRUE(overlayRef);
    Seconds(1.1f);
    EXPECT_FALSE(overlayRef) << "the overlay goes two seconds after loading is done";
    EXPECT_EQ(GameManager::level, 2);
}

TEST_F(LevelSelection, LockedAndStandaloneLevelButtons) {
    Load();
    // Two seconds of frames, longer than the one-second wait behind the overlay, so a load started
    // by mistake would have had time to show.
    ClickPath("Canvas/Scroll/Levels/L3", 120);
    EXPECT_EQ(SceneName(), "menu");
    EXPECT_EQ(GameManager::level, -1);
    EXPECT_FALSE(At("LoadingScreen")->activeSelf());

    // Locked or not, a standalone button only records its level.
    ClickPath("Canvas/Solo", 120);
    // No "lvl7" is stored, so the number is recorded without any unlocked progress.
    EXPECT_EQ(GameManager::level, 7);
    EXPECT_EQ(SceneName(), "menu");
    EXPECT_FALSE(At("LoadingScreen")->activeSelf());
}

TEST_F(LevelSelection, PackWhoseSceneIsNotListedIsReported) {
    Load();
    // Choosing the pack is allowed although its levelindex 9 lies beyond the last scene, 3. The
    // capture starts after this click, so the message must come from the level button.
    ClickPath("Canvas/Broken");
    Log::StartCapture();
    // Level 1 is open in any pack, so the click gets as far as looking for the scene.
    ClickPath("Canvas/Scroll/Levels/L1", 120);
    const std::string log = Log::StopCapture();
    EXPECT_NE(log.find("level pack \"gone\""), std::string::npos) << log;
    EXPECT_EQ(SceneName(), "menu");
    // The bad index is found before the level is recorded or the overlay shown, so the menu stays
    // usable.
    EXPECT_EQ(GameManager::level, -1);
    EXPECT_FALSE(At("LoadingScreen")->activeSelf());
}

TEST_F(LevelSelection, LoadButtonTargets) {
    struct Case {
        const char* button;
        const char* scene; // the scene shown afterwards
        bool reloaded;     // the menu was built again
    };
    const std::vector<Case> cases = {
        {"Reload", "menu", true},     // 999: the active scene
        {"Additive", "pack1", false}, // 2 after the active one
        {"Next", "other", false},     // the next one plus the sibling index 2
        {"Bad", "menu", false},       // 42 is not listed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Load();
        // Manager exists only in the menu. Reload and Bad both end in a scene named "menu", and
        // only this object tells them apart: it dies when the menu is built again and lives when
        // nothing was loaded.
        Ref<GameObject> marker(At("Manager"));
        Log::StartCapture();
        ClickPath(std::string("Canvas/Loads/") + c.button, 3);
        const std::string log = Log::StopCapture();
        EXPECT_NE(log.find("loading"), std::string::npos);
        EXPECT_EQ(SceneName(), c.scene);
        EXPECT_EQ(static_cast<bool>(marker), std::string(c.scene) == "menu" && !c.reloaded);
        EXPECT_EQ(GameManager::level, -1) << "no game level on these buttons";
        if (std::string(c.button) == "Bad") {
            EXPECT_NE(log.find("LoadLevelOnDown on Canvas/Loads/Bad: field \"level\" leads to scene 42"),
                      std::string::npos)
                << log;
        }
    }
}

// The wait is in real time: from a paused screen the scaled clock never moves. With a load
// screen on "Loading" the pause is lifted as it shows; without one the game stays paused.
TEST_F(LevelSelection, LoadButtonDelayWaitsInRealTimeSoAPausedScreenLoads) {
    struct Case {
        const char* what;
        bool loadScreen;
        float timeScaleWhileWaiting;
    };
    const std::vector<Case> cases = {
        {"plain loading page", false, 0},
        {"loading page with a load screen", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load();
        // Only the component goes. The page object and its "Loading" key stay, so the page still
        // shows but nothing lifts the pause.
        if (!c.loadScreen) DestroyImmediate(At("LoadingScreen")->GetComponent<LoadScreen>());
        // A named action to watch: it must still be there while the delay runs and be gone once
        // the next scene is in.
        GameGUI::RegisterP("probe", [](const Args&) {});
        Time::setTimeScale(0);
        ClickPath("Canvas/Loads/Delayed", 2);
        EXPECT_EQ(GameManager::level, 5);
        EXPECT_TRUE(At("LoadingScreen")->activeInHierarchy()) << "the loading screen shows during the wait";
        Seconds(0.2f);
        EXPECT_FLOAT_EQ(Time::timeScale(), c.timeScaleWhileWaiting);
        if (c.loadScreen) {
            EXPECT_FALSE(At("LoadingScreen")->GetComponent<LoadScreen>()->running()) << "it only shows";
        }
        // A second click while the delay runs starts nothing more.
        ClickPath("Canvas/Loads/Delayed", 1);
        // About 15 frames, 0.25 s, have run since the first click, half of the 0.5 s delay.
        EXPECT_EQ(SceneName(), "menu");
        ASSERT_NE(GameGUI::GetVal("probe"), nullptr);
        Seconds(0.4f);
        // Around 39 frames, 0.65 s, after the first click. Had the second click started the wait
        // again, it would end near 0.73 s and the menu would still be showing here.
        ASSERT_EQ(SceneName(), "other");
        Ref<GameObject> marker(At("Marker"));
        EXPECT_EQ(GameGUI::GetVal("probe"), nullptr) << "the named actions are emptied for the next scene";
        EXPECT_EQ(At("LoadingScreen"), nullptr) << "a loading page that did not load leaves with its scene";
        Seconds(1);
        // A second load of the same scene would have replaced this Marker with a new one, although
        // the scene name would look the same.
        EXPECT_TRUE(marker) << "loaded once";
    }
}

TEST_F(LevelSelection, LockedLoadButtonIsGreyAndIgnoresClicks) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> stored;
        bool usable;
    };
    // The button has gamelevel 4, so it follows "lvl4" alone; "lvl3" in the first case shows that
    // the level before it does not open it.
    const std::vector<Case> cases = {
        {"level 4 locked", {{"lvl3", 1}}, false},
        {"level 4 unlocked", {{"lvl4", 1}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(c.stored);
        EXPECT_EQ(At("Canvas/Loads/Locked")->GetComponent<LoadLevelOnDown>()->inter, c.usable);
        // Locking halves red, green and blue of each image in the button's list, starting from the
        // image's own colour: the badge goes from 0.2, 0.6, 1 to 0.1, 0.3, 0.5, while its alpha
        // stays at 0.8.
        const float k = c.usable ? 1.0f : 0.5f;
        const Color white = At("Canvas/Loads/Locked")->GetComponent<Image>()->color;
        const Color badge = At("Canvas/Loads/Locked/Badge")->GetComponent<Image>()->color;
        EXPECT_FLOAT_EQ(white.r, k);
        EXPECT_FLOAT_EQ(white.g, k);
        EXPECT_FLOAT_EQ(white.b, k);
        EXPECT_FLOAT_EQ(white.a, 1);
        EXPECT_FLOAT_EQ(badge.r, 0.2f * k);
        EXPECT_FLOAT_EQ(badge.b, 1.0f * k);
        EXPECT_FLOAT_EQ(badge.a, 0.8f) << "the alpha is kept";
        ClickPath("Canvas/Loads/Locked", 3);
        EXPECT_EQ(SceneName(), c.usable ? "other" : "menu");
        // The two numbers are separate: `level` 3 picks the scene, "other", and `gamelevel` 4 is
        // what gets recorded. A locked button does neither.
        EXPECT_EQ(GameManager::level, c.usable ? 4 : -1);
    }
}

} // namespace
