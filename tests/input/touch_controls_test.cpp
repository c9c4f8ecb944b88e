// The on-screen steering controls, driven by pointer events through the UI toolkit's dispatch.
#include <cmath>

#include <gtest/gtest.h>

#include "tests/support/TestFolder.h"
#include "tests/support/UIBuild.h"

#include "input/CrossAxis.h"
#include "input/CrossInput.h"
#include "input/Direksiyon.h"
#include "input/KovOrbitHelper.h"
#include "input/TouchInput.h"
#include "input/TouchPad.h"
#include "input/YokePad.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIEvents.h"

namespace tw {
void PrintTo(const Vector2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
} // namespace tw

using namespace tw;
using Axis = CrossInput::Axis;

namespace {

constexpr float kUntouched = 0.7f; // a value some other control left on an axis

// The wheel layout the game authors: a 1920-wide canvas, the wheel measured from the lower left.
const Vector2 kWheelAnchored{300, 300}; // (canvas units)
// The canvas is scaled by width, so 300 x 1280 / 1920 = 200. The wheel's 300 units also become 200
// px, which leaves the 80 px finger circle inside it.
const Vector2 kWheelCentre{200, 200};   // (px) the same on a 1280-px-wide screen
constexpr float kFingerRadius = 80;     // (px) how far from the centre the finger circles

// Angles run counter-clockwise from the right-hand side with y upwards, so -90 is straight below
// the centre: round (200, 200) that gives (200, 120).
Vector2 OnCircle(Vector2 centre, float deg, float r = kFingerRadius) {
    float rad = deg * Mathf::Deg2Rad;
    return {centre.x + r * std::cos(rad), centre.y + r * std::sin(rad)};
}

// Queues moves round the wheel centre from `from` to `to` degrees in steps of at most `step`.
void Circle(int finger, Vector2 centre, float from, float to, float step = 10) {
    // The number of moves is rounded up, so no move exceeds `step`: from -90 to 10 in steps of 10
    // makes ten moves, and equal ends make none. The steps must stay small because the wheel
    // discards large angle jumps as slips across its centre.
    int n = static_cast<int>(std::ceil(std::fabs(to - from) / step));
    for (int i = 1; i <= n; ++i) UIEvents::PointerMove(finger, OnCircle(centre, from + (to - from) * i / n));
}

} // namespace

class TouchControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The wheel looks at the stored steering choice, so a settings database has to be open
        // before one runs. It lives in the test's own folder.
        ASSERT_TRUE(Settings::Open((dir_ / "settings.db").string()));
        Fresh(1280, 720);
    }
    // gtest destroys the fixture after TearDown, so the database is closed while dir_ still
    // exists.
    void TearDown() override { Settings::Close(); }

    // A clean engine, input and blackboard on a screen of this size.
    static void Fresh(int width, int height) {
        // The axes, the buttons and KovOrbitHelper::rotate are static and would outlive a test, so
        // each is cleared by hand. Tests that build new controls for every row call this again to
        // keep the rows independent.
        Engine::Reset();
        UIEvents::Reset();
        Input::Reset();
        CrossInput::axis.clear();
        CrossInput::button.clear();
        CrossInput::axisn = {};
        KovOrbitHelper::rotate = false;
        Canvas::SetScreenSize(width, height);
        // Set after Engine::Reset so that the reset cannot undo it. Through this hook RunFrames
        // delivers the queued pointer events, so what a test queues reaches a control only once a
        // frame runs.
        Engine::Get().inputEvents = [] { UIEvents::Process(); };
    }

    static GameObject* MakeCanvas(Vector2 reference) {
        GameObject* go = GameObject::Create("Canvas");
        go->AddComponent<RectTransform>();
        auto* canvas = go->AddComponent<Canvas>();
        canvas->referenceResolution = reference;
        // Zero means the scale follows the width alone: 1280 px over a 1920 reference gives 2/3 px
        // per unit, whatever the height.
        canvas->matchWidthOrHeight = 0;
        return go;
    }
    // A wheel with its pivot at its centre, under `parent`.
    static Direksiyon* MakeWheel(GameObject* parent) {
        GameObject* go = MakeBox(parent, "Wheel", {0, 0}, {0.5f, 0.5f}, kWheelAnchored, {300, 300});
        return go->AddComponent<Direksiyon>();
    }
    static float Horizontal() { return CrossInput::GetAxis("Horizontal"); }

    TestFolder dir_{"touch"};
};

TEST_F(TouchControlsTest, DraggingRoundTheWheelTurnsItAndItsAxis) {
    struct Case {
        const char* what;
        float from;       // (deg) where the finger goes down round the centre
        float turn;       // (deg) counter-clockwise finger travel
        float wheelrot;   // (deg)
        float horizontal;
    };
    // The axis is minus the turn over the 400-degree lock, so 100 to the left gives -0.25. The row
    // from 90 to 290 crosses 180 degrees, where an atan2 angle jumps to -180, and must still add
    // up to 200. Finger travel of 450 stops at 400, and -500 at -400.
    const std::vector<Case> cases{
        {"a quarter-plus to the left", -90, 100, 100, -0.25f},
        {"200 degrees counter-clockwise", -90, 200, 200, -0.5f},
        {"the same across the left-hand seam", 90, 200, 200, -0.5f},
        {"to the right", 0, -100, -100, 0.25f},
        {"past full lock holds it", 0, 450, 400, -1},
        {"past full right lock", 30, -500, -400, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh(1280, 720);
        GameObject* canvas = MakeCanvas({1920, 1080});
        Direksiyon* wheel = MakeWheel(canvas);
        // The wheel fills in recti and normalekranpos in its first frame, so one has to run before
        // they are checked and before the press.
        Engine::Get().RunFrames(1);
        ASSERT_EQ(wheel->recti.get(), wheel->gameObject()->GetComponent<RectTransform>());
        EXPECT_NEAR(wheel->normalekranpos.x, kWheelAnchored.x * 1280 / 1920, 1e-3f) << "anchored position scaled to the screen";
        EXPECT_NEAR(wheel->normalekranpos.y, kWheelAnchored.y * 1280 / 1920, 1e-3f);

        Vector2 press = OnCircle(kWheelCentre, c.from);
        Vector2 grabbed; // the wheel's own point under the finger at the press
        // Taken while the wheel is still upright, so the same local point mapped back to the
        // screen later shows where the grabbed spot has gone.
        ASSERT_TRUE(wheel->recti->ScreenToLocal(press, grabbed));
        UIEvents::PointerDown(0, press);
        Circle(0, kWheelCentre, c.from, c.from + c.turn);
        Engine::Get().RunFrames(1);
        EXPECT_TRUE(wheel->dokundumu);
        EXPECT_NEAR(wheel->wheelrot, c.wheelrot, 1e-2f);
        EXPECT_NEAR(Horizontal(), c.horizontal, 1e-4f);
        EXPECT_NEAR(CrossInput::horizontal(), c.horizontal, 1e-4f) << "the axis the cars steer by";
        // DeltaAngle folds both sides into half a turn either way, because Euler angles forget
        // whole turns: a wheel at 400 reads as 40.
        EXPECT_NEAR(Mathf::DeltaAngle(0, wheel->transform()->eulerAngles().z), Mathf::DeltaAngle(0, c.wheelrot), 1e-2f)
            << "the image turns with the axis";
        // Past full lock the finger travels on while the wheel stops, so the grabbed point only
        // matches the finger within maxRot.
        if (std::fabs(c.turn) <= wheel->maxRot) {
            Vector2 now = wheel->recti->localToScreen().Apply(grabbed);
            Vector2 finger = OnCircle(kWheelCentre, c.from + c.turn);
            EXPECT_NEAR(now.x, finger.x, 0.05f) << "the wheel stays under the finger";
            EXPECT_NEAR(now.y, finger.y, 0.05f);
        }
        UIEvents::PointerUp(0, OnCircle(kWheelCentre, c.from + c.turn));
        Engine::Get().RunFrames(1);
        EXPECT_FALSE(wheel->dokundumu);
    }
}

TEST_F(TouchControlsTest, WheelIgnoresJumpsAcrossItsCentre) {
    Direksiyon* wheel = MakeWheel(MakeCanvas({1920, 1080}));
    Engine::Get().RunFrames(1);
    struct Step {
        float to;       // (deg) where the finger is now round the centre
        float wheelrot; // (deg) after it
    };
    // Down at 0; each row is one pointer event.
    const std::vector<Step> steps{{10, 10}, {180, 10}, {190, 20}, {10, 20}, {-60, -50}, {100, -50}, {110, -40}};
    UIEvents::PointerDown(0, OnCircle(kWheelCentre, 0));
    // A turn between two events counts only while it is small. From 10 to 180 is 170 degrees and
    // is dropped, yet 180 becomes the new reference, so 190 adds just 10 and the wheel reads 20.
    // Going back to 10 is a half turn and is dropped too; -60 is 70 degrees away and counts,
    // giving -50; 100 is 160 away and does not.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.to);
        UIEvents::PointerMove(0, OnCircle(kWheelCentre, s.to));
        Engine::Get().RunFrames(1);
        EXPECT_NEAR(wheel->wheelrot, s.wheelrot, 1e-3f);
        EXPECT_NEAR(Horizontal(), -s.wheelrot / 400, 1e-5f);
    }
}

TEST_F(TouchControlsTest, WheelSpringsBackOnlyOnceLetGo) {
    Direksiyon* wheel = MakeWheel(MakeCanvas({1920, 1080}));
    Engine::Get().RunFrames(1);
    UIEvents::PointerDown(0, OnCircle(kWheelCentre, -90));
    // From -90 to 110 is 200 degrees, half of the 400-degree lock, hence the -0.5 below.
    Circle(0, kWheelCentre, -90, 110);
    Engine::Get().RunFrames(30);
    EXPECT_NEAR(Horizontal(), -0.5f, 1e-4f) << "a finger held still keeps the wheel where it is";

    UIEvents::PointerUp(0, OnCircle(kWheelCentre, 110));
    std::vector<float> seen;
    for (int i = 0; i < 3; ++i) {
        Engine::Get().RunFrames(1);
        seen.push_back(Horizontal());
    }
    // Each frame the turn moves 5 x (1/60) of the way back to the middle.
    const float keep = 1 - 5.0f / 60;
    for (size_t i = 0; i < seen.size(); ++i) {
        // The spring already acts in the frame that handles the release, so frame 0 is one step
        // in: -0.5 x 11/12 is about -0.458, then come -0.420 and -0.385.
        EXPECT_NEAR(seen[i], -0.5f * std::pow(keep, static_cast<float>(i + 1)), 1e-4f) << "frame " << i;
    }
    Engine::Get().RunFrames(180);
    EXPECT_NEAR(Horizontal(), 0, 1e-4f);
    EXPECT_NEAR(CrossInput::horizontal(), 0, 1e-4f);
    EXPECT_NEAR(Mathf::DeltaAngle(0, wheel->transform()->eulerAngles().z), 0, 0.05f);
}

TEST_F(TouchControlsTest, TiltSteeringHidesTheWheelOrItsSteeringFrame) {
    struct Case {
        const char* parentName;
        int accelerometer; // stored choice; 1 = tilt
        bool parentShown;
        bool wheelShown;
    };
    // When tilt is chosen, the wheel hides a parent called Steering, whether written in mixed case
    // or capitals, and under another parent it hides itself. With the choice at 0 both stay.
    const std::vector<Case> cases{
        {"Steering", 1, false, false},
        {"STEERING", 1, false, false},
        {"Panel", 1, true, false},
        {"Steering", 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.parentName) + " " + std::to_string(c.accelerometer));
        Fresh(1280, 720);
        // The stored value is not part of Fresh, so each row writes its own, and does so before
        // the wheel's first frame reads it.
        Settings::SetInt("accelerometer", c.accelerometer);
        ASSERT_TRUE(Settings::Save());
        GameObject* canvas = MakeCanvas({1920, 1080});
        GameObject* frame = MakeBox(canvas, c.parentName, {0, 0}, {0, 0}, {0, 0}, {600, 600});
        Direksiyon* wheel = MakeWheel(frame);
        GameObject* wheelObject = wheel->gameObject();
        Engine::Get().RunFrames(1);
        EXPECT_EQ(frame->activeSelf(), c.parentShown);
        EXPECT_EQ(wheelObject->activeInHierarchy(), c.wheelShown);
        // activeInHierarchy is false under a hidden parent, while activeSelf still tells of the
        // object's own switch, so this line shows that the wheel was not switched off as well.
        EXPECT_EQ(wheelObject->activeSelf(), c.parentShown ? c.wheelShown : true) << "only one of the two is switched off";
        EXPECT_EQ(Horizontal(), 0.0f);
    }
}

TEST_F(TouchControlsTest, WheelPedalAndLookSurfaceTakeTheirOwnFingersAtOnce) {
    GameObject* canvas = MakeCanvas({1920, 1080});
    // The look surface is the first child so that the wheel and the pedal, added later, lie on top
    // of it and catch presses in their own areas; the raycasts below confirm it.
    GameObject* look = GameObject::Create("Look");
    look->transform().SetParent(&canvas->transform(), false);
    auto* lookRect = look->AddComponent<RectTransform>();
    lookRect->anchorMin = {0, 0};
    lookRect->anchorMax = {1, 1};
    lookRect->sizeDelta = {0, 0};
    look->AddComponent<KovOrbitHelper>();
    Direksiyon* wheel = MakeWheel(canvas);
    GameObject* gas = MakeBox(canvas, "Gas", {1, 0}, {1, 0}, {-60, 60}, {200, 300});
    auto* pedal = gas->AddComponent<CrossAxis>();
    pedal->axis = Axis::Vertical;
    pedal->val = 1;
    Engine::Get().RunFrames(1);
    const Vector2 onPedal = gas->GetComponent<RectTransform>()->screenRect().center();
    ASSERT_EQ(UIEvents::Raycast(onPedal), gas);
    ASSERT_EQ(UIEvents::Raycast(kWheelCentre), wheel->gameObject());
    ASSERT_EQ(UIEvents::Raycast({640, 600}), look) << "the look surface draws nothing but catches pointers";

    // From here each pointer id belongs to the control it went down on: 1 to the wheel, 2 to the
    // pedal, 3 to the look surface.
    UIEvents::PointerDown(1, OnCircle(kWheelCentre, -90));
    UIEvents::PointerDown(2, onPedal);
    UIEvents::PointerDown(3, {640, 600});
    Circle(1, kWheelCentre, -90, 10);
    UIEvents::PointerMove(3, {740, 600});
    Engine::Get().RunFrames(1);
    EXPECT_NEAR(Horizontal(), -0.25f, 1e-4f);
    EXPECT_EQ(CrossInput::vertical(), 1.0f);
    EXPECT_NEAR(CrossInput::GetAxis("Mouse X"), 3, 1e-4f);
    EXPECT_TRUE(KovOrbitHelper::rotate);

    UIEvents::PointerUp(2, onPedal);
    UIEvents::PointerDown(4, OnCircle(kWheelCentre, 90));
    // Had it counted, its 80 degrees would bring the wheel to 280 and the axis to -0.7 rather than
    // -0.5.
    Circle(4, kWheelCentre, 90, 170); // a second finger on the wheel does not steer
    Circle(1, kWheelCentre, 10, 110);
    Engine::Get().RunFrames(1);
    EXPECT_EQ(CrossInput::vertical(), 0.0f) << "the pedal let go while the wheel is still held";
    EXPECT_NEAR(Horizontal(), -0.5f, 1e-4f) << "the wheel goes on with its own finger";
    // The value loses 11/60 of itself per frame: 3 becomes 2.45, although finger 3 is still down.
    EXPECT_NEAR(CrossInput::GetAxis("Mouse X"), 3 * (1 - 11.0f / 60), 1e-4f) << "the look value dies away once the finger stops";

    UIEvents::PointerUp(3, {740, 600});
    UIEvents::PointerUp(4, OnCircle(kWheelCentre, 170));
    Engine::Get().RunFrames(1);
    EXPECT_FALSE(KovOrbitHelper::rotate);
    EXPECT_TRUE(wheel->dokundumu) << "lifting the second finger does not let go of the wheel";
    UIEvents::PointerUp(1, OnCircle(kWheelCentre, 110));
    Engine::Get().RunFrames(1);
    EXPECT_FALSE(wheel->dokundumu);
}

TEST_F(TouchControlsTest, WheelHiddenUnderTheFingerLetsGo) {
    Direksiyon* wheel = MakeWheel(MakeCanvas({1920, 1080}));
    Engine::Get().RunFrames(1);
    UIEvents::PointerDown(0, OnCircle(kWheelCentre, -90));
    Circle(0, kWheelCentre, -90, 110);
    Engine::Get().RunFrames(1);
    ASSERT_NEAR(Horizontal(), -0.5f, 1e-4f);
    // No frame follows before the checks, so the axes and the touch flag must be cleared by the
    // deactivation itself.
    wheel->gameObject()->SetActive(false);
    EXPECT_EQ(Horizontal(), 0.0f);
    EXPECT_EQ(CrossInput::horizontal(), 0.0f);
    EXPECT_FALSE(wheel->dokundumu);
    // A wheel that is neither held nor turned must not write zero when hidden, or it would wipe
    // out the steering of whichever control has the axis now.
    CrossInput::SetAxis("Horizontal", kUntouched); // tilt steering took over
    wheel->gameObject()->SetActive(true);
    wheel->gameObject()->SetActive(false);
    EXPECT_EQ(Horizontal(), kUntouched) << "an idle wheel leaves the axis to others";
}

TEST_F(TouchControlsTest, WheelHiddenWhileSpringingBackLetsGo) {
    Direksiyon* wheel = MakeWheel(MakeCanvas({1920, 1080}));
    Engine::Get().RunFrames(1);
    UIEvents::PointerDown(0, OnCircle(kWheelCentre, -90));
    Circle(0, kWheelCentre, -90, 110);
    Engine::Get().RunFrames(1);
    UIEvents::PointerUp(0, OnCircle(kWheelCentre, 110));
    Engine::Get().RunFrames(2);
    // Two frames of spring leave -0.5 x (11/12)^2, about -0.42, so the wheel is no longer held but
    // still turned when it is hidden.
    ASSERT_LT(CrossInput::horizontal(), -0.3f) << "on its way back";
    wheel->gameObject()->SetActive(false);
    EXPECT_EQ(CrossInput::horizontal(), 0.0f) << "a hidden wheel does not leave the car turning";
    EXPECT_EQ(Horizontal(), 0.0f);
    EXPECT_EQ(wheel->wheelrot, 0.0f);
}

namespace {
// A floating pad covering the left of a 1280x720 canvas, its base and knob inside.
struct Pad {
    TouchInput* input;
    Image* back;
    Image* handle;
};
} // namespace

TEST_F(TouchControlsTest, FloatingPadFollowsTheFingerWithinItsRadius) {
    struct Case {
        const char* what;
        bool sideway;
        bool rotate;
        Axis hor;
        Vector2 drag;     // (canvas units) finger travel
        float sideways;   // axis `hor`
        float pitch;      // enumerated Pitch
        Vector2 knob;     // (canvas units) handle anchored position
        float knobTurn;   // (deg) handle local z
    };
    const float r = 100 / std::sqrt(2.0f);
    // Travel is measured against a radius of 100 canvas units. Each axis is limited by itself but
    // the knob by its distance, so a drag of (100, 100) gives 1 on both axes while the knob stops
    // on the rim at about (70.7, 70.7). With `sideway` the vertical part is dropped before that
    // limit, so the knob reaches (100, 0). The turn is -50 degrees per unit of sideways axis: 0.5
    // gives -25.
    const std::vector<Case> cases{
        {"past the rim sideways", false, false, Axis::Horizontal, {150, 0}, 1, 0, {100, 0}, 0},
        {"diagonal corner", false, false, Axis::Horizontal, {100, 100}, 1, 1, {r, r}, 0},
        {"inside the rim", false, false, Axis::Horizontal, {-50, 25}, -0.5f, 0.25f, {-50, 25}, 0},
        {"sideways only", true, false, Axis::Horizontal, {100, 100}, 1, kUntouched, {100, 0}, 0},
        {"turning knob", false, true, Axis::Horizontal, {50, -20}, 0.5f, -0.2f, {50, -20}, -25},
        {"on the yaw axis", false, false, Axis::Yaw, {-200, 0}, -1, 0, {-100, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh(2560, 1440); // two screen pixels to a canvas unit
        GameObject* canvas = MakeCanvas({1280, 720});
        GameObject* area = MakeBox(canvas, "Pad", {0, 0}, {0, 0}, {0, 0}, {640, 720});
        GameObject* backObject = MakeBox(area, "Back", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
        // The knob is a child of the base, so when the base jumps to the finger the knob comes
        // along, and its anchored position measures just the drag.
        GameObject* knobObject = MakeBox(backObject, "Knob", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {80, 80});
        Pad pad{area->AddComponent<TouchInput>(), backObject->GetComponent<Image>(), knobObject->GetComponent<Image>()};
        // The colours must be set before the first frame, since that is when the pad derives its
        // fainter idle look from them; a press brings these alphas back.
        pad.back->color = Color(1, 1, 1, 0.8f);
        pad.handle->color = Color(1, 0, 0, 1);
        pad.input->back = pad.back;
        pad.input->handle = pad.handle;
        pad.input->sideway = c.sideway;
        pad.input->rotate = c.rotate;
        pad.input->hor = c.hor;
        // A mark on Pitch tells "not written" apart from "written as zero"; in the sideways-only
        // row it has to survive both the drag and the release.
        CrossInput::SetAxis(Axis::Pitch, kUntouched);
        Engine::Get().RunFrames(1);
        ASSERT_EQ(pad.input->c.get(), canvas->GetComponent<Canvas>());
        EXPECT_FLOAT_EQ(pad.input->backdisab.a, 0.3f);
        EXPECT_FLOAT_EQ(pad.input->handdisab.a, 0.3f);

        const Vector2 press{300, 900}; // (px) away from where the base rests
        UIEvents::PointerDown(5, press);
        UIEvents::PointerMove(5, press + c.drag); // half way, in pixels
        // The table gives drags in canvas units and the screen has two pixels to each, so the full
        // travel is twice the entry: (150, 0) becomes 300 px.
        UIEvents::PointerMove(5, press + c.drag * 2);
        Engine::Get().RunFrames(1);
        Vector2 base = pad.back->rectTransform()->screenPosition();
        EXPECT_NEAR(base.x, press.x, 1e-2f) << "the base jumps under the finger";
        EXPECT_NEAR(base.y, press.y, 1e-2f);
        EXPECT_FLOAT_EQ(pad.back->color.a, 0.8f);
        EXPECT_FLOAT_EQ(pad.handle->color.a, 1);
        EXPECT_NEAR(CrossInput::GetAxis(c.hor), c.sideways, 1e-4f);
        EXPECT_NEAR(CrossInput::GetAxis(Axis::Pitch), c.pitch, 1e-4f);
        Vector2 knob = pad.handle->rectTransform()->anchoredPosition;
        EXPECT_NEAR(knob.x, c.knob.x, 1e-2f);
        EXPECT_NEAR(knob.y, c.knob.y, 1e-2f);
        EXPECT_NEAR(Mathf::DeltaAngle(0, knobObject->transform().localEulerAngles().z), c.knobTurn, 1e-3f);

        UIEvents::PointerUp(5, press + c.drag * 2);
        Engine::Get().RunFrames(1);
        EXPECT_EQ(CrossInput::GetAxis(c.hor), 0.0f);
        EXPECT_EQ(CrossInput::GetAxis(Axis::Pitch), c.sideway ? kUntouched : 0.0f);
        EXPECT_EQ(pad.handle->rectTransform()->anchoredPosition, Vector2::zero());
        EXPECT_EQ(pad.back->rectTransform()->anchoredPosition, Vector2::zero());
        EXPECT_FLOAT_EQ(pad.back->color.a, 0.3f) << "idle look";
        EXPECT_FLOAT_EQ(pad.handle->color.a, 0.3f);
        EXPECT_NEAR(Mathf::DeltaAngle(0, knobObject->transform().localEulerAngles().z), 0, 1e-3f);
    }
}

TEST_F(TouchControlsTest, FloatingPadLooksAndLettingGoWhenHidden) {
    GameObject* canvas = MakeCanvas({1280, 720});
    GameObject* area = MakeBox(canvas, "Pad", {0, 0}, {0, 0}, {0, 0}, {640, 720});
    GameObject* backObject = MakeBox(area, "Back", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
    GameObject* knobObject = MakeBox(backObject, "Knob", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {80, 80});
    auto* pad = area->AddComponent<TouchInput>();
    pad->back = backObject->GetComponent<Image>();
    pad->handle = knobObject->GetComponent<Image>();
    // The idle alpha is lowered to 0.3 but not raised to it, so a base at alpha 0 keeps 0.
    pad->back->color = Color::clear(); // an invisible base stays invisible
    pad->rotate = true;
    Engine::Get().RunFrames(1);
    EXPECT_EQ(pad->backdisab.a, 0.0f);
    EXPECT_FLOAT_EQ(pad->handdisab.a, 0.3f);

    CrossInput::SetAxis(Axis::Horizontal, kUntouched); // a pedal holds the axis
    area->SetActive(false);
    area->SetActive(true);
    EXPECT_EQ(CrossInput::GetAxis(Axis::Horizontal), kUntouched) << "an idle pad leaves the axis alone";

    // On this 1280-px-wide screen a pixel is a canvas unit, so a drag of (60, 40) over the radius
    // of 100 gives 0.6 and 0.4.
    UIEvents::PointerDown(0, {200, 200});
    UIEvents::PointerMove(0, {260, 240});
    Engine::Get().RunFrames(1);
    ASSERT_NEAR(CrossInput::GetAxis(Axis::Horizontal), 0.6f, 1e-4f);
    ASSERT_NEAR(CrossInput::GetAxis(Axis::Pitch), 0.4f, 1e-4f);
    area->SetActive(false);
    EXPECT_EQ(CrossInput::GetAxis(Axis::Horizontal), 0.0f) << "a hidden pad never leaves an axis set";
    EXPECT_EQ(CrossInput::GetAxis(Axis::Pitch), 0.0f);
    EXPECT_EQ(pad->handle->rectTransform()->anchoredPosition, Vector2::zero());
    // The turn is 0.6 x -50 = -30. Lifting the finger turns the knob back to 0, whereas hiding the
    // pad clears only the axes and the knob's position.
    EXPECT_NEAR(Mathf::DeltaAngle(0, knobObject->transform().localEulerAngles().z), -30, 1e-3f)
        << "hiding keeps the knob's turn";
}

TEST_F(TouchControlsTest, KnobPadStaysWithinItsScaledRadius) {
    Fresh(2560, 1440);
    GameObject* canvas = MakeCanvas({1280, 720});
    GameObject* knob = MakeBox(canvas, "Knob", {0, 0}, {0.5f, 0.5f}, {200, 200}, {100, 100});
    auto* pad = knob->AddComponent<TouchPad>();
    pad->max = 100;
    Engine::Get().RunFrames(1);
    // The first frame overwrites the authored max with pixels: 100 x 2560 / 1280 = 200. Code that
    // reads the field later sees the scaled value.
    EXPECT_FLOAT_EQ(pad->max, 200) << "travel scaled from a 1280-px-wide screen";
    const Vector2 rest{400, 400};
    EXPECT_TRUE(pad->pos.ApproxEqual(rest, 1e-3f));

    struct Case {
        Vector2 finger; // (px) from the rest position
        float horizontal;
        float vertical;
        Vector2 knob;   // (px) from the rest position
    };
    // The drag is limited by its length here, and the axes follow the limited position: (300, 400)
    // is 500 long, shrinks to (120, 160), and over 200 gives 0.6 and 0.8.
    const std::vector<Case> cases{
        {{100, 0}, 0.5f, 0, {100, 0}},
        {{300, 400}, 0.6f, 0.8f, {120, 160}},
        {{0, -200}, 0, -1, {0, -200}},
        {{-30, 40}, -0.15f, 0.2f, {-30, 40}},
    };
    RectTransform* rt = knob->GetComponent<RectTransform>();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.finger.x) + "," + std::to_string(c.finger.y));
        // One pad serves all the rows, so each press at `rest` relies on the previous release
        // having brought the knob back.
        UIEvents::PointerDown(0, rest);
        UIEvents::PointerMove(0, rest + c.finger);
        Engine::Get().RunFrames(1);
        EXPECT_NEAR(CrossInput::GetAxis("Horizontal"), c.horizontal, 1e-4f);
        EXPECT_NEAR(CrossInput::horizontal(), c.horizontal, 1e-4f) << "the axis the cars steer by";
        EXPECT_NEAR(CrossInput::GetAxis("Vertical"), c.vertical, 1e-4f);
        Vector2 at = rt->screenPosition() - rest;
        EXPECT_NEAR(at.x, c.knob.x, 1e-2f);
        EXPECT_NEAR(at.y, c.knob.y, 1e-2f);
        UIEvents::PointerUp(0, rest + c.finger);
        Engine::Get().RunFrames(1);
        EXPECT_EQ(CrossInput::GetAxis("Horizontal"), 0.0f);
        EXPECT_EQ(CrossInput::horizontal(), 0.0f);
        EXPECT_EQ(CrossInput::GetAxis("Vertical"), 0.0f);
        EXPECT_TRUE(rt->screenPosition().ApproxEqual(rest, 1e-3f)) << "the knob is back at rest";
    }
}

TEST_F(TouchControlsTest, YokeMovesByRelativeDragsWithDeadZoneAndTrim) {
    struct Case {
        const char* what;
        float deadzone;
        bool resetpitch;
        Vector2 drag;        // (px) on a 1280-px-wide screen: 1.5 reference units each
        float horizontal;
        float pitch;
        Vector2 moved;       // (canvas units) from rest
        float turn;          // (deg) local z
        float pitchAfter;    // once let go
    };
    // At 1.5 units a pixel, a drag of (20, 40) moves the yoke (30, 60), which over a max of 100
    // gives 0.3 and 0.6; the turn is a tenth of the sideways travel, the other way. Travel is
    // limited per axis: 100 px would be 150 and stops at 100. With a dead zone of 0.2, travel of
    // 0.6 gives 2, which equals (0.6 - 0.2) / 0.2, so the axis may exceed 1.
    const std::vector<Case> cases{
        {"plain", 0, false, {20, 40}, 0.3f, 0.6f, {30, 60}, -3, 0.6f},
        {"pitch reset on release", 0, true, {20, 40}, 0.3f, 0.6f, {30, 60}, -3, 0},
        {"inside the dead zone", 0.2f, false, {6, 0}, 0, 0, {9, 0}, -0.9f, 0},
        {"past the dead zone", 0.2f, false, {40, 0}, 2, 0, {60, 0}, -6, 0},
        {"past the dead zone leftwards", 0.2f, false, {-40, 0}, -2, 0, {-60, 0}, 6, 0},
        {"held at its travel limit", 0, false, {100, -100}, 1, -1, {100, -100}, -10, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh(1280, 720);
        GameObject* canvas = MakeCanvas({1280, 720});
        GameObject* yokeObject = MakeBox(canvas, "Yoke", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -200}, {150, 150});
        auto* yoke = yokeObject->AddComponent<YokePad>();
        yoke->max = 100;
        yoke->deadzone = c.deadzone;
        yoke->resetpitch = c.resetpitch;
        // The yoke needs more than one frame before it has settled on its rest position; without
        // the wait, recpos and pos could not be relied on as the origin of the drag.
        Engine::Get().RunFrames(3);
        ASSERT_TRUE(yoke->settled());
        EXPECT_EQ(yoke->recpos, Vector2(0, -200));
        EXPECT_TRUE(yoke->pos.ApproxEqual({640, 160}, 1e-3f));

        UIEvents::PointerDown(0, yoke->pos);
        UIEvents::PointerMove(0, yoke->pos + c.drag * 0.5f);
        // The yoke works from the movement between events, so the two halves must add up to the
        // whole drag.
        UIEvents::PointerMove(0, yoke->pos + c.drag);
        Engine::Get().RunFrames(1);
        EXPECT_NEAR(CrossInput::GetAxis("Horizontal"), c.horizontal, 1e-4f);
        EXPECT_NEAR(CrossInput::horizontal(), c.horizontal, 1e-4f) << "the axis the cars steer by";
        EXPECT_NEAR(CrossInput::GetAxis("Pitch"), c.pitch, 1e-4f);
        EXPECT_TRUE(yoke->trans->anchoredPosition.ApproxEqual(yoke->recpos + c.moved, 1e-3f));
        EXPECT_NEAR(Mathf::DeltaAngle(0, yokeObject->transform().localEulerAngles().z), c.turn, 1e-3f);

        UIEvents::PointerUp(0, yoke->pos + c.drag);
        Engine::Get().RunFrames(1);
        EXPECT_EQ(CrossInput::GetAxis("Horizontal"), 0.0f);
        EXPECT_EQ(CrossInput::horizontal(), 0.0f);
        // Pitch acts as a trim: without resetpitch the last value stays on the axis after the
        // release, though the yoke itself returns to rest.
        EXPECT_NEAR(CrossInput::GetAxis("Pitch"), c.pitchAfter, 1e-4f);
        EXPECT_EQ(yoke->trans->anchoredPosition, yoke->recpos);
        EXPECT_EQ(yoke->currdel, Vector2::zero());
        EXPECT_NEAR(Mathf::DeltaAngle(0, yokeObject->transform().localEulerAngles().z), 0, 1e-3f);
    }
}

TEST_F(TouchControlsTest, YokeDraggedBeforeItsLayoutSettledKeepsItsRest) {
    GameObject* canvas = MakeCanvas({1280, 720});
    GameObject* yokeObject = MakeBox(canvas, "Yoke", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -200}, {150, 150});
    auto* yoke = yokeObject->AddComponent<YokePad>();
    Engine::Get().RunFrames(1);
    ASSERT_FALSE(yoke->settled());
    // The yoke has not settled when these are queued, so the press and the 40 px drag arrive in
    // the first of the three frames, ahead of the layout being done.
    UIEvents::PointerDown(0, {640, 160});
    UIEvents::PointerMove(0, {680, 160});
    Engine::Get().RunFrames(3);
    EXPECT_EQ(yoke->recpos, Vector2(0, -200)) << "the rest was taken before the drag moved it";
    yokeObject->SetActive(false);
    EXPECT_EQ(yoke->trans->anchoredPosition, Vector2(0, -200)) << "hidden under the finger it goes back to rest";
    EXPECT_EQ(CrossInput::GetAxis("Horizontal"), 0.0f);
}

TEST_F(TouchControlsTest, LookSurfaceAddsScaledDragsThatDieAway) {
    struct Case {
        int screenWidth; // (px)
        Vector2 drag;    // (px)
        Vector2 look;    // "Mouse X", "Mouse Y" in the frame of the drag
    };
    // Drags are scaled to a 1280-px-wide screen and multiplied by 0.03: 200 px at 2560 counts as
    // 100 and gives 3, as does 100 px at 1280.
    const std::vector<Case> cases{
        {1280, {100, 0}, {3, 0}},
        {2560, {200, 0}, {3, 0}},
        {1280, {100, -50}, {3, -1.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenWidth);
        Fresh(c.screenWidth, c.screenWidth * 9 / 16);
        GameObject* canvas = MakeCanvas({1280, 720});
        GameObject* look = GameObject::Create("Look");
        look->transform().SetParent(&canvas->transform(), false);
        auto* rt = look->AddComponent<RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->sizeDelta = {0, 0};
        auto* orbit = look->AddComponent<KovOrbitHelper>();
        Engine::Get().RunFrames(1);
        // The list starts with one vertex so that an empty result proves BuildMesh clears it, not
        // merely that it adds nothing.
        std::vector<UIVertex> mesh{UIVertex{}};
        orbit->BuildMesh(mesh);
        EXPECT_TRUE(mesh.empty()) << "it draws nothing";

        const Vector2 at{300, 200};
        UIEvents::PointerDown(0, at);
        // Both halves arrive in one frame and have to add up: in the first row 1.5 + 1.5 = 3.
        UIEvents::PointerMove(0, at + c.drag * 0.5f);
        UIEvents::PointerMove(0, at + c.drag);
        Engine::Get().RunFrames(1);
        EXPECT_TRUE(KovOrbitHelper::rotate);
        EXPECT_NEAR(CrossInput::GetAxis("Mouse X"), c.look.x, 1e-4f);
        EXPECT_NEAR(CrossInput::GetAxis("Mouse Y"), c.look.y, 1e-4f);
        Engine::Get().RunFrames(1);
        EXPECT_NEAR(CrossInput::GetAxis("Mouse X"), c.look.x * (1 - 11.0f / 60), 1e-4f) << "dying away";
        UIEvents::PointerUp(0, at + c.drag);
        Engine::Get().RunFrames(120);
        EXPECT_FALSE(KovOrbitHelper::rotate);
        EXPECT_NEAR(CrossInput::GetAxis("Mouse X"), 0, 1e-3f);
        EXPECT_NEAR(CrossInput::GetAxis("Mouse Y"), 0, 1e-3f);
    }
}

TEST_F(TouchControlsTest, BadLimitsAreReportedAndNeverMakeANaN) {
    GameObject* canvas = MakeCanvas({1280, 720});
    GameObject* wheelObject = MakeBox(canvas, "Wheel", {0, 0}, {0.5f, 0.5f}, {200, 200}, {200, 200});
    // The limits set to 0 in this test are what the controls measure their travel against, so
    // dividing by one unchecked would yield NaN or infinity. They are set before the first frame
    // so that the checks at start-up see them.
    wheelObject->AddComponent<Direksiyon>()->maxRot = 0;
    GameObject* knob = MakeBox(canvas, "Knob", {1, 0}, {0.5f, 0.5f}, {-200, 200}, {100, 100});
    knob->AddComponent<TouchPad>()->max = 0;
    GameObject* yoke = MakeBox(canvas, "Yoke", {0.5f, 1}, {0.5f, 0.5f}, {0, -200}, {100, 100});
    auto* yokePad = yoke->AddComponent<YokePad>();
    yokePad->max = 0;
    yokePad->deadzone = -0.5f;
    GameObject* area = MakeBox(canvas, "Pad", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
    // This pad is also given no images, which accounts for the report about `handle` expected
    // below.
    area->AddComponent<TouchInput>()->max = 0;
    Log::SetQuiet(true);
    Log::StartCapture();
    Engine::Get().RunFrames(3);
    std::string log = Log::StopCapture();
    Log::SetQuiet(false);
    for (const char* want : {"Direksiyon on \"Canvas/Wheel\": field maxRot", "TouchPad on \"Canvas/Knob\": field max",
                             "YokePad on \"Canvas/Yoke\": field max", "YokePad on \"Canvas/Yoke\": field deadzone",
                             "TouchInput on \"Canvas/Pad\": field max", "TouchInput on \"Canvas/Pad\": field handle"}) {
        EXPECT_NE(log.find(want), std::string::npos) << want << "\n" << log;
    }

    Log::StartCapture();
    // One finger id serves all four controls, since each is released before the next press, and
    // their boxes do not overlap, so every drag reaches its own control. All sixteen events are
    // queued before a frame handles them.
    for (GameObject* go : {wheelObject, knob, yoke, area}) {
        Vector2 c = go->GetComponent<RectTransform>()->screenRect().center();
        UIEvents::PointerDown(0, c);
        UIEvents::PointerMove(0, c + Vector2(30, 20));
        UIEvents::PointerMove(0, c + Vector2(10, 40));
        UIEvents::PointerUp(0, c + Vector2(10, 40));
    }
    Engine::Get().RunFrames(2);
    log = Log::StopCapture();
    EXPECT_EQ(log.find("not a number"), std::string::npos) << log;
    for (const auto& [name, value] : CrossInput::axis) EXPECT_TRUE(std::isfinite(value)) << name;
    for (float value : CrossInput::axisn) EXPECT_TRUE(std::isfinite(value));
}

TEST_F(TouchControlsTest, ControlsComeFromSceneFilesByTheirGameNames) {
    // The file exercises several kinds of field: numbers, flags, strings, an enumerator written by
    // name ("Yaw"), and references to other objects by their path from the root, here to objects
    // that appear further down in the file.
    const std::string scene = dir_.Write("controls.json", R"({ "name": "controls", "objects": [
      { "name": "Canvas", "components": [ { "type": "RectTransform" },
          { "type": "Canvas", "referenceResolution": [1280, 720] } ],
        "children": [
          { "name": "Look", "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                              "sizeDelta": [0, 0] },
                                            { "type": "KovOrbitHelper", "xaxis": "LookX", "yaxis": "LookY" } ] },
          { "name": "Wheel", "components": [
              { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [200, 200],
                "sizeDelta": [200, 200] },
              { "type": "Image" }, { "type": "Direksiyon", "maxRot": 300 } ] },
          { "name": "Pad", "components": [
              { "type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
                "sizeDelta": [400, 400] },
              { "type": "Image" },
              { "type": "TouchInput", "back": { "ref": "Canvas/Pad/Back" }, "handle": { "ref": "Canvas/Pad/Back/Knob" },
                "max": 50, "sideway": true, "rotate": true, "hor": "Yaw" } ],
            "children": [ { "name": "Back", "components": [ { "type": "RectTransform" }, { "type": "Image" } ],
                            "children": [ { "name": "Knob", "components": [ { "type": "RectTransform" },
                                                                             { "type": "Image" } ] } ] } ] },
          { "name": "Knob", "components": [ { "type": "RectTransform" }, { "type": "Image" },
                                            { "type": "TouchPad", "max": 64 } ] },
          { "name": "Yoke", "components": [ { "type": "RectTransform", "anchoredPosition": [0, 250] }, { "type": "Image" },
              { "type": "YokePad", "max": 80, "deadzone": 0.1, "resetpitch": true } ] } ] } ] })");
    Engine::Get().LoadSceneNow(scene);
    Engine::Get().RunFrames(1);

    auto* wheel = Engine::Get().FindObjectOfType<Direksiyon>();
    auto* pad = Engine::Get().FindObjectOfType<TouchInput>();
    auto* knob = Engine::Get().FindObjectOfType<TouchPad>();
    auto* yoke = Engine::Get().FindObjectOfType<YokePad>();
    auto* look = Engine::Get().FindObjectOfType<KovOrbitHelper>();
    // All five are dereferenced below, so a null one has to end the test here.
    ASSERT_TRUE(wheel && pad && knob && yoke && look);
    EXPECT_EQ(wheel->maxRot, 300);
    EXPECT_EQ(pad->back.get(), GameObject::Find("Canvas/Pad/Back")->GetComponent<Image>());
    EXPECT_EQ(pad->handle.get(), GameObject::Find("Canvas/Pad/Back/Knob")->GetComponent<Image>());
    EXPECT_EQ(pad->max, 50);
    EXPECT_TRUE(pad->sideway);
    EXPECT_TRUE(pad->rotate);
    EXPECT_EQ(pad->hor, Axis::Yaw);
    EXPECT_EQ(knob->max, 64);
    EXPECT_EQ(yoke->max, 80);
    EXPECT_FLOAT_EQ(yoke->deadzone, 0.1f);
    EXPECT_TRUE(yoke->resetpitch);
    EXPECT_EQ(look->xaxis, "LookX");
    EXPECT_EQ(look->yaxis, "LookY");

    // The loaded pad works: a drag on it drives its own axis.
    UIEvents::PointerDown(0, {1100, 100});
    // The pad hangs in the lower right corner and covers x from 880 to 1280, so 1100 is on it. A
    // move of 25 px at one pixel per unit, over the loaded max of 50, gives 0.5.
    UIEvents::PointerMove(0, {1125, 100});
    Engine::Get().RunFrames(1);
    EXPECT_NEAR(CrossInput::GetAxis(Axis::Yaw), 0.5f, 1e-4f);
    UIEvents::PointerUp(0, {1125, 100});
    Engine::Get().RunFrames(1);
    EXPECT_EQ(CrossInput::GetAxis(Axis::Yaw), 0.0f);
}
