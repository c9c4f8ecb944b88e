// The HUD's vector graphics: the speed dial of the shipped car scenes and the buttons' icons.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/GameGUI.h"
#include "platform/audio/AudioDevice.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "tests/support/UIBuild.h"
#include "ui/SpeedGauge.h"
#include "ui/UIIcon.h"

using namespace tw;

namespace {

// Checks the HUD's drawing by numbers instead of pictures: the layout test loads scene files and
// compares screen rects, while the other two build a canvas with a single graphic and read its
// needle angle or its triangles. The engine, the screen size, the GUI value getters and the audio
// device are shared by the whole process. SetUp therefore opens audio before a test builds
// objects, and TearDown puts the shared state back for the next test.
class HudTest : public ::testing::Test {
protected:
    void SetUp() override {
        // OpenAL Soft reads this variable when it starts, so it must be set before the device
        // opens. The null driver lets the tests run on a machine without sound hardware.
        setenv("ALSOFT_DRIVERS", "null", 1);
        ASSERT_TRUE(AudioDevice::Open(true));
    }
    void TearDown() override {
        Engine::Get().inputEvents = nullptr;
        Engine::Reset();
        GameGUI::Clear();
        Canvas::SetScreenSize(1280, 720);
        AudioDevice::Close();
    }
    static Rect ScreenRect(const std::string& path) {
        GameObject* go = Engine::Get().FindByPath(path);
        // A path that is not found gives a default Rect instead of a crash, but an object that is
        // found must have a RectTransform.
        return go ? go->GetComponent<RectTransform>()->screenRect() : Rect{};
    }
    static bool Overlap(const Rect& a, const Rect& b) {
        // The comparisons are strict, so rects that only share an edge do not overlap: one ending
        // at x = 100 and one starting there are apart.
        return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
    }
    // A canvas with one graphic of type T filling a `size` rect at its centre.
    template <class T>
    static T* OnCanvas(Vector2 size) {
        // Tests call this in loops, so each call starts from a reset engine. Do not use a graphic
        // from an earlier call afterwards.
        Engine::Reset();
        Canvas::SetScreenSize(1280, 720);
        GameObject* root = GameObject::Create("Canvas");
        root->AddComponent<RectTransform>();
        root->AddComponent<Canvas>();
        GameObject* go = GameObject::Create("Graphic");
        go->transform().SetParent(&root->transform(), false);
        auto* rt = go->AddComponent<RectTransform>();
        // With both anchors on one point the rect does not stretch with the canvas, so sizeDelta
        // is its actual size.
        rt->anchorMin = rt->anchorMax = Vector2(0.5f, 0.5f);
        rt->sizeDelta = size;
        return go->AddComponent<T>();
    }
};

// The dial hangs under the digits of the old readout and clear of every other control of the
// driving screen, on a desktop and on phones held either way.
TEST_F(HudTest, TheSpeedDialOfEveryCarSceneHoldsItsDigitsAndKeepsClearOfTheControlsAtDesktopAndPhoneSizes) {
    const std::vector<std::string> scenes = {"drive", "pack1", "city", "endless", "range", "water"};
    struct Screen {
        int w, h;
    };
    const std::vector<Screen> screens = {{1280, 720}, {720, 1280}, {800, 480}};
    for (const std::string& scene : scenes) {
        LoadUIScene(std::string(TW_SOURCE_DIR) + "/assets/scenes/" + scene + ".json");
        // Fatal when missing, because the loop over its children dereferences it.
        GameObject* controls = Engine::Get().FindByPath("Canvas/carinput");
        ASSERT_NE(controls, nullptr) << scene;
        ASSERT_NE(Engine::Get().FindByPath("Canvas/carinput/SpeedGauge"), nullptr) << scene;
        for (const Screen& s : screens) {
            Canvas::SetScreenSize(s.w, s.h);
            const std::string where = scene + " at " + std::to_string(s.w) + "x" + std::to_string(s.h);
            // Read again for each screen, since the rects depend on the size set just above.
            const Rect dial = ScreenRect("Canvas/carinput/SpeedGauge");
            const Rect digits = ScreenRect("Canvas/carinput/Speed");
            EXPECT_GE(dial.xMin(), 0) << where;
            EXPECT_LE(dial.xMax(), s.w) << where;
            EXPECT_GE(dial.yMin(), 0) << where;
            EXPECT_GE(std::min(dial.width, dial.height), 90) << where << ": a dial a thumb can read";
            // The digits sit in the dial's open foot, below its hub, where the needle never goes.
            Vector2 mid = digits.center();
            EXPECT_GT(mid.x, dial.xMin()) << where;
            EXPECT_LT(mid.x, dial.xMax()) << where;
            EXPECT_GT(mid.y, dial.yMin()) << where;
            // y grows upwards. For a dial from y = 20 to 220 the hub is at 120, so the middle of
            // the digits must lie between 20 and 60.
            EXPECT_LT(mid.y, dial.center().y - dial.height * 0.3f) << where;
            for (Transform* c : controls->transform().children()) {
                const std::string name = c->gameObject()->name;
                // These two overlap by design; the other direct children must stay clear of the
                // dial.
                if (name == "SpeedGauge" || name == "Speed") continue;
                EXPECT_FALSE(Overlap(dial, ScreenRect("Canvas/carinput/" + name))) << where << ": " << name;
            }
        }
    }
}

TEST_F(HudTest, TheNeedleFollowsTheSpeedReadoutAndStopsAtTheEndsOfTheScale) {
    struct Case {
        const char* readout;
        // One km/h takes one degree, so 120 gives 210 - 120 = 90. Readings past the end stop at
        // -30, unreadable ones rest at 210, and a minus sign is ignored.
        float angle; // (deg) counter-clockwise from +x
    };
    // A 240 km/h scale from lower left (210 degrees) clockwise over the top to lower right.
    const std::vector<Case> cases = {
        {"0 kmh", 210},   {"120 kmh", 90}, {"240 kmh", -30}, {"999 kmh", -30}, {"60", 150},
        {" 30 kmh", 180}, {"", 210},       {"kmh", 210},     {"nan kmh", 210}, {"-120 kmh", 90},
    };
    SpeedGauge* gauge = OnCanvas<SpeedGauge>({220, 220});
    std::string readout;
    // Captured by reference, so assigning to readout changes what the gauge reads without
    // registering again.
    GameGUI::Register("speed", [&readout] { return Value(readout); });
    Engine::Get().RunFrames(1);
    for (const Case& c : cases) {
        readout = c.readout;
        // A single frame per case: the needle has to arrive at once, without easing.
        Engine::Get().RunFrames(1);
        EXPECT_NEAR(gauge->AngleOf(gauge->shown), c.angle, 0.01f) << '"' << c.readout << '"';
    }
    GameGUI::Register("speed", [] { return Value(60.0f); });
    Engine::Get().RunFrames(1);
    EXPECT_NEAR(gauge->AngleOf(gauge->shown), 150, 0.01f) << "a getter that gives a number";
}

// Every icon draws whole triangles, inside its button's rect, at a size that shows.
TEST_F(HudTest, EveryIconDrawsInsideItsRect) {
    // Counted from the name table, so a newly named shape is tested too. The cast below needs the
    // enumerators to run from 0 in the order of the names.
    constexpr int kShapes = static_cast<int>(EnumNames<UIIcon::Shape>::names.size());
    for (Vector2 size : {Vector2(46, 46), Vector2(30, 40), Vector2(80, 20)}) {
        UIIcon* icon = OnCanvas<UIIcon>(size);
        const Rect r = icon->rectTransform()->rect();
        for (int k = 0; k < kShapes; ++k) {
            icon->shape = static_cast<UIIcon::Shape>(k);
            const std::string what = std::string(EnumNames<UIIcon::Shape>::names[k]) + " in " +
                                     std::to_string(static_cast<int>(size.x)) + "x" + std::to_string(static_cast<int>(size.y));
            std::vector<UIVertex> verts;
            icon->PopulateMesh(verts);
            // Fatal, because an empty mesh would pass the multiple-of-three check and leave lo and
            // hi at their start values.
            ASSERT_GE(verts.size(), 3u) << what;
            EXPECT_EQ(verts.size() % 3, 0u) << what;
            float lo = 1e9f, hi = -1e9f;
            for (const UIVertex& v : verts) {
                EXPECT_GE(v.position.x, r.xMin() - 0.01f) << what;
                EXPECT_LE(v.position.x, r.xMax() + 0.01f) << what;
                EXPECT_GE(v.position.y, r.yMin() - 0.01f) << what;
                EXPECT_LE(v.position.y, r.yMax() + 0.01f) << what;
                lo = std::min(lo, v.position.y);
                hi = std::max(hi, v.position.y);
            }
            // The shorter side sets the scale: in 80x20 the icon must be at least 12 high.
            EXPECT_GE(hi - lo, std::min(size.x, size.y) * 0.6f) << what << ": fills most of its square";
        }
    }
}

} // namespace
