// Widgets bound to named actions and to stored settings, on the real frame loop: a widget scene
// loaded from a file, clicks and drags through the toolkit's dispatch, a real settings file.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/GameGUI.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Terrain.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIEvents.h"
#include "tests/support/TestFolder.h"
#include "tests/support/UIBuild.h"
#include "ui/GGUI.h"
#include "ui/OnClickEvent.h"
#include "ui/PrefUI.h"
#include "ui/QualityButtons.h"
#include "ui/QualitySlider.h"

using namespace tw;

namespace {

// A widget in a grid cell of the canvas (bottom-left anchored, 200 x 60 px cells).
std::string Widget(const std::string& name, int row, int col, const std::string& parts,
                   const std::string& children = "") {
    // `parts` is a comma-separated run of component objects with no leading or trailing comma, and
    // it lands after the RectTransform and the Image; `children` is the same for child objects. An
    // empty string leaves its separator or its whole "children" key out, which keeps the JSON
    // valid. The cell at row 3, column 2 starts at x = 20 + 210 * 2 = 440 and y = 20 + 70 * 3 =
    // 230.
    return R"({ "name": ")" + name + R"(", "components": [ { "type": "RectTransform", "anchorMin": [0, 0],
        "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [)" +
           std::to_string(20 + 210 * col) + ", " + std::to_string(20 + 70 * row) + R"(], "sizeDelta": [200, 60] },
        { "type": "Image", "color": [0.2, 0.2, 0.2, 1] })" +
           (parts.empty() ? "" : ", " + parts) + " ]" + (children.empty() ? "" : R"(, "children": [ )" + children + " ]") +
           " }";
}

// A 200 px wide parent with three 60 px buttons at x = 0, 66 and 132, so the last one ends at 192,
// inside the parent. It sits at y = 580, above the widget rows, whose top row 4 ends at 20 + 70 *
// 4 + 60 = 360, so no press meant for one reaches the other.
std::string QualityRow() {
    auto button = [](const std::string& name, int i) {
        return R"({ "name": ")" + name + R"(", "components": [ { "type": "RectTransform", "anchorMin": [0, 0],
            "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [)" +
               std::to_string(66 * i) + R"(, 0], "sizeDelta": [60, 60] }, { "type": "Image" }, { "type": "Button" } ] })";
    };
    // `qualitys` pairs with the children by position: Low is level 0, Mid is 2 and High is 5.
    // Reordering the buttons or the list changes what the quality tests expect.
    return R"({ "name": "Quality", "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
        "pivot": [0, 0], "anchoredPosition": [20, 580], "sizeDelta": [200, 60] },
        { "type": "QualityButtons", "qualitys": [0, 2, 5] } ], "children": [ )" +
           button("Low", 0) + ", " + button("Mid", 1) + ", " + button("High", 2) + " ] }";
}

// One widget per case under test. The tests reach them by path ("Canvas/Wings"), so names must
// stay unique under the canvas, and "ref" values spell the full path from the root object.
std::string WidgetScene() {
    std::vector<std::string> w = {
        Widget("Pause", 0, 0, R"({ "type": "GGUI_Button", "key": "tap" })"),
        Widget("Wings", 0, 1,
               R"({ "type": "GGUI_Switch", "key": "wings", "useColors": true, "cenabled": [0, 1, 0, 1],
                    "cdisabled": [1, 0, 0, 1], "animate": true, "torotate": 90, "toanimate": { "ref": "Canvas/Wings/Arrow" } })",
               R"({ "name": "Arrow", "rotation": [0, 0, 10], "components": [ { "type": "RectTransform" } ] })"),
        Widget("Speed", 0, 2, R"({ "type": "Text", "text": "0 kmh" }, { "type": "GGUI_Text", "key": "speed" })"),
        Widget("Late", 0, 3, R"({ "type": "Text", "text": "--" }, { "type": "GGUI_Text", "key": "late" })"),
        Widget("Gauge", 0, 4,
               R"({ "type": "Slider", "minValue": 0, "maxValue": 500 }, { "type": "GGUI_Slider", "key": "altitude" })"),
        Widget("Trees", 1, 0, R"({ "type": "Toggle" }, { "type": "PrefToggle", "pref": "drawtree", "defval": true })"),
        Widget("Tilt", 1, 1, R"({ "type": "Toggle" }, { "type": "PrefToggle", "pref": "accelerometer" })"),
        Widget("NoKey", 1, 2, R"({ "type": "Toggle" }, { "type": "PrefToggle" })"),
        Widget("Detail", 2, 0,
               R"({ "type": "Slider", "minValue": 0, "maxValue": 199, "value": 100 },
                  { "type": "PrefSlider", "pref": "terrainerror" })"),
        Widget("Volume", 2, 1, R"({ "type": "Slider", "value": 0.3 }, { "type": "PrefSlider", "pref": "volume", "defval": 0.8 })"),
        Widget("Easy", 3, 0, R"({ "type": "PrefButton", "pref": "input", "val": 1 })"),
        Widget("Hard", 3, 1, R"({ "type": "PrefButton", "pref": "input", "val": 0 })"),
        Widget("EasyBadge", 3, 2, R"({ "type": "PrefObj", "pref": "input", "val": 1 })"),
        Widget("QSlider", 4, 0, R"({ "type": "Slider", "minValue": 0, "maxValue": 5 }, { "type": "QualitySlider" })"),
        Widget("Relay", 4, 1, R"({ "type": "OnClickEvent" })"),
        QualityRow(),
    };
    // Joins the widgets with a comma before each one except the first, since JSON takes no
    // trailing comma.
    std::string widgets;
    for (const std::string& s : w) widgets += (widgets.empty() ? "" : ", ") + s;
    // The canvas's reference resolution equals the 1280 x 720 screen that LoadUIScene sets.
    // GameManager and Terrain are there for the test that follows stored settings into the
    // terrain.
    return R"({ "name": "widgets", "objects": [
      { "name": "GameManager", "components": [ { "type": "GameManager" } ] },
      { "name": "Land", "components": [ { "type": "Terrain" } ] },
      { "name": "Canvas", "components": [ { "type": "RectTransform" },
          { "type": "Canvas", "referenceResolution": [1280, 720] } ], "children": [ )" +
           widgets + " ] } ] }";
}

// Gives each test its own folder with a settings file and the scene file. A test may call Load
// several times: the engine starts afresh while the settings store stays open, which is how the
// tests tell a value kept in a widget from one that was stored.
class BoundWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetQuiet(true);
        // A fatal failure here makes GoogleTest skip the test body, while TearDown still runs.
        ASSERT_TRUE(Settings::Open(db()));
        // The folder may already exist, as TestFolder accepts that, so the store is emptied and
        // the empty state committed before the test writes its own values.
        Settings::DeleteAll();
        Settings::Save();
        // The quality level is static and outlives a test. Level 2 is the one the Mid button
        // stands for, which the quality button test relies on at its start.
        QualitySettings::SetQualityLevel(2);
        dir_.Write("widgets.json", WidgetScene());
    }
    // The engine goes first, while the settings are still open for whatever the scene does as it
    // ends. The action table is cleared because the tests register lambdas that capture their
    // local variables by reference, and those are gone by now. The folder is removed later, with
    // the fixture, after the store is closed.
    void TearDown() override {
        Engine::Get().inputEvents = nullptr;
        Engine::Reset();
        GameGUI::Clear();
        Settings::Close();
        Log::SetQuiet(false);
    }
    std::string db() const { return (dir_ / "settings.db").string(); }

    // Loads the scene; `beforeStart` runs after the creation hooks, before any first-frame step.
    void Load(const std::function<void()>& beforeStart = {}) { LoadUIScene(dir_ / "widgets.json", beforeStart); }
    // Throws instead of using ASSERT, which cannot return from a function with a result;
    // GoogleTest reports the exception as a failure of the test. Look objects up again after Load,
    // since it resets the engine they came from.
    static GameObject& Find(const std::string& path) {
        GameObject* go = Engine::Get().FindByPath(path);
        if (!go) throw std::runtime_error("no object " + path);
        return *go;
    }
    // A press at a fraction of a slider's width, as a finger would.
    static void PressSlider(const std::string& path, float fraction) {
        // The point is worked out in the slider's own rect, at mid height, and then taken to
        // screen space, so it holds wherever the slider sits. A fraction of 0.25 on Detail's range
        // of 0 to 199 aims at 49.75.
        RectTransform::Frame fr = RectTransform::FrameOf(Find(path));
        Vector2 p = fr.toScreen.Apply({fr.rect.x + fr.rect.width * fraction, fr.rect.center().y});
        // Down and up use the same pointer id and the same point, which makes a press and a
        // release without a drag. The frame after them lets the loop react before the caller
        // checks.
        UIEvents::PointerDown(1, p);
        UIEvents::PointerUp(1, p);
        Engine::Get().RunFrames(1);
    }
    // What another process would read from the settings file now.
    int DiskInt(const std::string& key, int def = -99) const {
        // A second store opened on the same path reads the file, not the values held by Settings,
        // so a value that was set but not committed does not show here. The default of -99 matches
        // no value the tests store, so an absent key fails the comparison.
        SettingsStore disk;
        disk.Open(db());
        return disk.GetInt(key, def);
    }
    float DiskFloat(const std::string& key) const {
        // Reads the file through its own store, as DiskInt does, with -99 standing for an absent
        // key.
        SettingsStore disk;
        disk.Open(db());
        return disk.GetFloat(key, -99);
    }
    template <class T>
    static T& Get(const std::string& path) {
        // The message carries the path, so a scene that lacks a component fails with the place
        // named instead of a null dereference.
        T* c = Find(path).GetComponent<T>();
        if (!c) throw std::runtime_error(path + " lacks the component");
        return *c;
    }

    // TestFolder asks GoogleTest for the running test's name, so it has to be built while a test
    // runs; as a fixture member it is.
    TestFolder dir_{"widgets"};
};

} // namespace

TEST_F(BoundWidgetsTest, ButtonAndSwitchRunTheirActionsAndTheSwitchShowsItsState) {
    std::vector<std::string> calls;
    // The actions are registered before the first frame, so they are in place when the widgets
    // start.
    Load([&] {
        GameGUI::RegisterP("tap", [&](const Args& a) { calls.push_back("tap:" + std::to_string(a.size())); });
        // Records "?" for an argument that is not a bool, so a switch that sent a number or a
        // string would fail the comparison below.
        GameGUI::RegisterP("wings", [&](const Args& a) {
            calls.push_back(std::string("wings:") + (a[0].is<bool>() ? (a[0].AsBool() ? "true" : "false") : "?"));
        });
    });
    auto& sw = Get<GGUI_Switch>("Canvas/Wings");
    Image& image = Get<Image>("Canvas/Wings");
    Transform& arrow = Find("Canvas/Wings/Arrow").transform();
    EXPECT_EQ(image.color, (Color{1, 0, 0, 1})) << "tinted off at start";
    // The arrow's 10 degrees come from the scene file. The switch keeps them as the angle to go
    // back to when it is turned off.
    EXPECT_NEAR(sw.startrot.z, 10, 1e-3f);

    ClickPath("Canvas/Pause");
    struct Step {
        const char* call;
        Color tint;
        float z; // (deg)
    };
    // The steps run on one another: 10 to 90, back to 10, then 90 again. The angle for "on" is
    // therefore the target itself and not a turn added to the start, which would give 100.
    // ClickPath runs one frame, so tint and angle must both be right within it.
    for (const Step& s : std::vector<Step>{{"wings:true", {0, 1, 0, 1}, 90}, {"wings:false", {1, 0, 0, 1}, 10},
                                           {"wings:true", {0, 1, 0, 1}, 90}}) {
        ClickPath("Canvas/Wings");
        EXPECT_EQ(calls.back(), s.call);
        EXPECT_EQ(image.color, s.tint) << s.call;
        EXPECT_NEAR(arrow.localEulerAngles().z, s.z, 1e-3f) << s.call;
    }
    EXPECT_EQ(calls.front(), "tap:0") << "a button passes no argument";
    // One call from the button and three from the switch; a click that fired twice, or a call made
    // at start, would raise the count.
    EXPECT_EQ(calls.size(), 4u);
}

TEST_F(BoundWidgetsTest, TextAndSliderReadTheirGettersEveryFrameAndAnEntryAddedLaterIsNeverSeen) {
    float altitude = 120;
    int kmh = 0;
    Load([&] {
        GameGUI::Register("speed", [&] { return Value(std::to_string(kmh) + " kmh"); });
        GameGUI::Register("altitude", [&] { return Value(altitude); });
    });
    // Load has already run the first frame, so the label has started without finding this key.
    GameGUI::Register("late", [] { return Value("registered too late"); });
    // The variables change before the frame and the getters read them by reference, so one frame
    // has to carry the new value through. Frame 2 shows "80 kmh" and 200.5; the highest altitude,
    // 300.5, stays under the gauge's maximum of 500, so clamping plays no part.
    for (int frame = 1; frame <= 3; ++frame) {
        kmh = 40 * frame;
        altitude = 100.0f * static_cast<float>(frame) + 0.5f;
        Engine::Get().RunFrames(1);
        EXPECT_EQ(Get<Text>("Canvas/Speed").text, std::to_string(kmh) + " kmh");
        EXPECT_FLOAT_EQ(Get<Slider>("Canvas/Gauge").value(), altitude);
    }
    EXPECT_EQ(Get<Text>("Canvas/Late").text, "--") << "the key was not registered when the label started";
}

TEST_F(BoundWidgetsTest, TogglesShowTheStoredOrDefaultValueAndStoreAndSaveEachChange) {
    // Stored ahead of Load so that Tilt, which has no defval in the scene, has a value to show.
    Settings::SetInt("accelerometer", 1);
    Settings::Save();
    // The capture spans the whole load because the message about the missing key is logged while
    // the scene comes up.
    Log::StartCapture();
    Load();
    EXPECT_NE(Log::StopCapture().find("PrefToggle on \"Canvas/NoKey\": no pref key"), std::string::npos);
    EXPECT_TRUE(Get<Toggle>("Canvas/Trees").isOn()) << "defval on while \"drawtree\" is absent";
    EXPECT_TRUE(Get<Toggle>("Canvas/Tilt").isOn()) << "stored 1";
    EXPECT_FALSE(Settings::HasKey("drawtree")) << "showing stores nothing";
    EXPECT_EQ(Find("Canvas/NoKey").GetComponent<PrefToggle>(), nullptr) << "removed without a key";

    struct Step {
        const char* widget;
        const char* key;
        int stored;
    };
    // Both toggles start on, so the first click on each stores 0, and the second click on Trees
    // stores 1. The memory and the file are checked separately: the first shows the store was set,
    // the second that it was committed.
    for (const Step& s : std::vector<Step>{{"Canvas/Trees", "drawtree", 0}, {"Canvas/Tilt", "accelerometer", 0},
                                           {"Canvas/Trees", "drawtree", 1}}) {
        ClickPath(s.widget);
        EXPECT_EQ(Settings::GetInt(s.key, -1), s.stored) << s.widget;
        EXPECT_EQ(DiskInt(s.key), s.stored) << s.widget << ": saved at once";
    }
    // Turns Trees off again so that the stored 0 and the defval of true disagree when the scene is
    // loaded next.
    ClickPath("Canvas/Trees");
    Load();
    EXPECT_FALSE(Get<Toggle>("Canvas/Trees").isOn()) << "stored 0 beats defval";
}

TEST_F(BoundWidgetsTest, SlidersKeepTheSceneValueOrDefvalWhenAbsentAndStoreEveryChange) {
    Load();
    EXPECT_FLOAT_EQ(Get<Slider>("Canvas/Detail").value(), 100) << "defval -1 keeps the scene's value";
    EXPECT_FLOAT_EQ(Get<Slider>("Canvas/Volume").value(), 0.8f) << "defval when absent";
    EXPECT_FALSE(Settings::HasKey("terrainerror"));
    // The slider's value may differ a little from the pressed fraction, hence the tolerance of 1.5
    // around 49.75 and 149.25. The stored value must equal the slider's own.
    for (float fraction : {0.25f, 0.75f}) {
        PressSlider("Canvas/Detail", fraction);
        float v = Get<Slider>("Canvas/Detail").value();
        EXPECT_NEAR(v, 199 * fraction, 1.5f);
        EXPECT_FLOAT_EQ(Settings::GetFloat("terrainerror", -1), v);
    }
    PressSlider("Canvas/Volume", 0.5f);
    // Keeps the value that was really stored, so the check after the reload does not depend on
    // where exactly the press landed.
    float volume = Settings::GetFloat("volume", -1);
    EXPECT_NEAR(volume, 0.5f, 0.01f);
    Load();
    EXPECT_FLOAT_EQ(Get<Slider>("Canvas/Volume").value(), volume) << "the stored value beats defval";
}

TEST_F(BoundWidgetsTest, ASliderIsSavedWhenItIsReleased) {
    Load();
    // The test itself calls no Save after the press, so a value found in the file was committed by
    // what the press and release set off.
    PressSlider("Canvas/Detail", 0.25f);
    EXPECT_FLOAT_EQ(DiskFloat("terrainerror"), Get<Slider>("Canvas/Detail").value()) << "a kill now keeps it";
}

TEST_F(BoundWidgetsTest, TheGameManagerAppliesTheTreeAndDetailSettingsTheWidgetsStored) {
    Load();
    EXPECT_TRUE(Get<Terrain>("Land").drawTreesAndFoliage);
    ClickPath("Canvas/Trees");
    // Half of the range gives about 99.5, which becomes a pixel error of about 100.5. The slider
    // counts upwards for more detail and the error downwards, and its maximum of 199 leaves an
    // error of 1.
    PressSlider("Canvas/Detail", 0.5f);
    float detail = Get<Slider>("Canvas/Detail").value();
    // The stored values are applied to the terrain as the scene comes up, so a second load is
    // needed before they are checked.
    Load();
    EXPECT_FALSE(Get<Terrain>("Land").drawTreesAndFoliage);
    EXPECT_NEAR(Get<Terrain>("Land").heightmapPixelError, 200 - detail, 1e-3f);
}

TEST_F(BoundWidgetsTest, PrefButtonsStoreTheirValueAndPrefObjShowsOnlyForItsValue) {
    Load();
    EXPECT_FALSE(Find("Canvas/EasyBadge").activeSelf()) << "\"input\" absent reads 0";
    ClickPath("Canvas/Easy");
    EXPECT_EQ(DiskInt("input"), 1);
    // The badge compares the setting with its own `val` of 1 when the scene starts, so the scene
    // is loaded again to see the click's effect.
    Load();
    EXPECT_TRUE(Find("Canvas/EasyBadge").activeSelf());
    ClickPath("Canvas/Hard");
    EXPECT_EQ(DiskInt("input"), 0);
    // Called directly with 7, the handler stores its argument and not the button's own `val`,
    // which is 1.
    Get<PrefButton>("Canvas/Easy").valuechanged(7);
    EXPECT_EQ(DiskInt("input"), 7);
}

TEST_F(BoundWidgetsTest, QualityButtonsSelectStoreAndLockTheLevelInUse) {
    Load();
    auto interactable = [](const char* b) { return Get<Button>(std::string("Canvas/Quality/") + b).interactable; };
    EXPECT_FALSE(interactable("Mid")) << "level 2 is in use";
    EXPECT_TRUE(interactable("Low"));
    EXPECT_EQ(Get<QualityButtons>("Canvas/Quality").curr.get(), &Get<Button>("Canvas/Quality/Mid"));

    struct Step {
        const char* button;
        int level;
    };
    // Each step starts with the previous step's button locked, so it shows both halves of the
    // change: the clicked button locks and the other two become free. The level in use and the
    // value in the file must move together.
    for (const Step& s : std::vector<Step>{{"High", 5}, {"Low", 0}, {"Mid", 2}}) {
        ClickPath(std::string("Canvas/Quality/") + s.button);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), s.level) << s.button;
        EXPECT_EQ(DiskInt("quality"), s.level) << s.button;
        // Converting to std::string compares the names by their text; two `const char*` would be
        // compared by address.
        for (const char* b : {"Low", "Mid", "High"}) EXPECT_EQ(interactable(b), b != std::string(s.button)) << b;
    }
    // The button in use takes no click.
    Settings::SetInt("quality", 4);
    // The stored 4 is a marker that differs from Mid's level. Had the click been taken, it would
    // have been overwritten with 2.
    ClickPath("Canvas/Quality/Mid");
    EXPECT_EQ(Settings::GetInt("quality"), 4);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
}

TEST_F(BoundWidgetsTest, QualitySliderTruncatesStoresAndAppliesTheStoredLevelAtStart) {
    // Level 4 differs from the level 2 set in SetUp, so the checks below can pass only if the
    // stored value was applied.
    Settings::SetInt("quality", 4);
    Settings::Save();
    Load();
    EXPECT_FLOAT_EQ(Get<Slider>("Canvas/QSlider").value(), 4);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 4);

    struct Case {
        float value;
        int level;
    };
    // Rounding would turn 2.7 into 3, so the first case tells truncation from rounding; 5 is the
    // end of the slider's range.
    for (const Case& c : std::vector<Case>{{2.7f, 2}, {0.2f, 0}, {5, 5}}) {
        Get<Slider>("Canvas/QSlider").setValue(c.value);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), c.level) << c.value;
        EXPECT_EQ(DiskInt("quality"), c.level) << c.value;
    }
    // Nothing stored: the level in use differs from the scene's value (0), so it is applied and stored.
    Settings::DeleteKey("quality");
    // Commits the deletion. Without it the file could still hold the last case's 5, and a 3 found
    // there later would be a weaker proof of a fresh write.
    Settings::Save();
    // Sets the level between the creation hooks and the first frame, so it is already 3 when the
    // slider starts.
    Load([] { QualitySettings::SetQualityLevel(3); });
    EXPECT_FLOAT_EQ(Get<Slider>("Canvas/QSlider").value(), 3);
    EXPECT_EQ(DiskInt("quality"), 3);
}

TEST_F(BoundWidgetsTest, ClickRelaySendsItsOwnObjectUntilUnsubscribed) {
    Load();
    std::vector<std::string> got;
    auto& relay = Get<OnClickEvent>("Canvas/Relay");
    // Land serves as the listener's owner, the handle by which RemoveListeners finds it again. The
    // argument passed on is the relay's own object, as the recorded paths show.
    relay.sendit.AddListener([&](GameObject* g) { got.push_back(g ? g->path() : "(null)"); }, &Find("Land"));
    ClickPath("Canvas/Relay");
    ClickPath("Canvas/Relay");
    relay.sendit.RemoveListeners(&Find("Land"));
    // With the listener removed this click must add nothing, which leaves two entries.
    ClickPath("Canvas/Relay");
    EXPECT_EQ(got, (std::vector<std::string>{"Canvas/Relay", "Canvas/Relay"}));
}
