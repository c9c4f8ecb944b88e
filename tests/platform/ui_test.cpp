// The retained UI toolkit, driven headless through the real frame loop.
#include <functional>

#include <gtest/gtest.h>

#include "tests/support/TestFolder.h"
#include "tests/support/UIBuild.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIEvents.h"

using namespace tw;

namespace {

// The shared record of what was delivered, in order of delivery. PointerLog, Receiver and the
// click listeners of MakeButton append to it; SetUp empties it, and tests that loop over cases
// clear it again before each tap.
std::vector<std::string> events;

// Notes every pointer event it gets as "object:Kind:finger".
class PointerLog : public Behaviour {
public:
    // Besides the text entry, the whole event is kept, so that a test can look at positions and
    // deltas of the latest one.
    void Note(const char* kind, const PointerEvent& e) {
        events.push_back(gameObject()->name + ":" + kind + ":" + std::to_string(e.pointerId));
        last = e;
    }
    void OnPointerDown(const PointerEvent& e) override { Note("Down", e); }
    void OnPointerUp(const PointerEvent& e) override { Note("Up", e); }
    void OnPointerClick(const PointerEvent& e) override { Note("Click", e); }
    void OnBeginDrag(const PointerEvent& e) override { Note("BeginDrag", e); }
    void OnDrag(const PointerEvent& e) override { Note("Drag", e); }
    void OnEndDrag(const PointerEvent& e) override { Note("EndDrag", e); }
    PointerEvent last;
};

// A game component with no pointer hooks (a localiser on a label, say).
class Silent : public Behaviour {};

// Takes a message from a scene-file event call.
class Receiver : public Behaviour {
public:
    void Got(const Value& v) { events.push_back("got:" + v.AsString()); }
    // Binds the method to the name "got", which event calls in a scene file give as their
    // "message".
    static void Reflect(FieldList<Receiver>& f) { f.Message("got", &Receiver::Got); }
};

} // namespace

TW_COMPONENT(PointerLog, Behaviour)
TW_COMPONENT(Receiver, Behaviour)

class UITest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        // Pointer state does not belong to a single test: a finger left down by the previous one
        // must not carry over.
        UIEvents::Reset();
        events.clear();
        Canvas::SetScreenSize(1280, 720);
        // Runs the pointer processing as part of the frame. PointerDown, PointerMove and PointerUp
        // take effect for the widgets when a test next runs a frame, so expectations about events
        // have to follow RunFrames.
        Engine::Get().inputEvents = [] { UIEvents::Process(); };
    }

    // A canvas with a higher order is drawn above and hit before one with a lower order, whichever
    // was made first.
    static GameObject* MakeCanvas(const std::string& name = "Canvas", int order = 0) {
        GameObject* go = GameObject::Create(name);
        go->AddComponent<RectTransform>();
        go->AddComponent<Canvas>()->sortingOrder = order;
        return go;
    }
    // A box measured from the canvas's bottom left, pivot at its bottom left.
    static GameObject* MakeAt(GameObject* parent, const std::string& name, Rect r) {
        // The two zero pairs are the anchor and the pivot, followed by position and size. Boxes
        // from MakeBox carry an Image, which tests fetch with GetComponent and which makes the box
        // something a pointer can hit.
        return MakeBox(parent, name, {0, 0}, {0, 0}, {r.x, r.y}, {r.width, r.height});
    }
    static GameObject* MakeButton(GameObject* parent, const std::string& name, Rect r) {
        GameObject* go = MakeAt(parent, name, r);
        // The listener keeps its own copy of the name, because the parameter is a reference that
        // may be gone by the time of the click. The null owner ties the listener to no object's
        // lifetime.
        go->AddComponent<Button>()->onClick.AddListener([name] { events.push_back(name + ":onClick"); }, nullptr);
        return go;
    }
    // Press and release are both reported before the single frame runs, so one frame has to handle
    // a complete tap without losing either half.
    static void Tap(Vector2 p, int finger = 0) {
        UIEvents::PointerDown(finger, p);
        UIEvents::PointerUp(finger, p);
        Engine::Get().RunFrames(1);
    }
    static void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
        EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
        EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
        EXPECT_NEAR(got.width, want.width, 1e-3f) << what;
        EXPECT_NEAR(got.height, want.height, 1e-3f) << what;
    }
};

TEST_F(UITest, RectsFollowAnchorsPivotAndCanvasScaleAtTwoScreenSizes) {
    GameObject* canvas = MakeCanvas();
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, pos, size;
        Rect at720;  // (px) on 1280x720, the reference
        Rect at1440; // (px) on 2560x1440, a scale of 2
    };
    // Offsets are taken from the anchor, and the pivot says which point of the box is placed
    // there. For "centre" the anchor is at (640, 360), and half of 200x100 taken off gives (540,
    // 310). For "stretched" the size is added to the parent's: 1280 - 20 = 1260, which leaves a
    // margin of 10 on both sides. For "top-right" x is 1280 - 10 - 100 = 1170.
    const std::vector<Case> cases = {
        {"bottom-left", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}, {20, 40, 200, 100}},
        {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {540, 310, 200, 100}, {1080, 620, 400, 200}},
        {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {10, 10, 1260, 700}, {20, 20, 2520, 1400}},
        {"top-right", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 40}, {1170, 670, 100, 40}, {2340, 1340, 200, 80}},
        {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 5}, {0, 30}, {0, 5, 1280, 30}, {0, 10, 2560, 60}},
    };
    std::vector<RectTransform*> rts;
    for (const Case& c : cases) {
        GameObject* go = MakeBox(canvas, c.name, c.anchorMin, c.pivot, c.pos, c.size);
        auto* rt = go->GetComponent<RectTransform>();
        // MakeBox takes a single anchor, so the stretched cases get their second anchor here,
        // before the first frame lays the boxes out.
        rt->anchorMax = c.anchorMax;
        rts.push_back(rt);
    }
    // A child of the centred box, hung from its top-left corner.
    GameObject* child = MakeBox(canvas->transform().Find("centre")->gameObject(), "child", {0, 1}, {0, 1}, {5, -5}, {20, 10});
    Engine::Get().RunFrames(1);
    for (size_t i = 0; i < cases.size(); ++i) ExpectRect(rts[i]->screenRect(), cases[i].at720, cases[i].name);
    // The parent's top left corner is at (540, 410). The offset (5, -5) puts the child's own top
    // left at (545, 405), and its height of 10 brings the bottom edge to 395.
    ExpectRect(child->GetComponent<RectTransform>()->screenRect(), {545, 395, 20, 10}, "child");
    ExpectRect(rts[1]->rect(), {-100, -50, 200, 100}, "centre rect() is local to the pivot");

    Canvas::SetScreenSize(2560, 1440);
    Engine::Get().RunFrames(1);
    // The screen is twice the 1280x720 reference in both directions, so the result is 2 however
    // width and height are weighted.
    EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->scaleFactor(), 2);
    for (size_t i = 0; i < cases.size(); ++i) ExpectRect(rts[i]->screenRect(), cases[i].at1440, cases[i].name);
    ExpectRect(child->GetComponent<RectTransform>()->screenRect(), {1090, 790, 40, 20}, "child");
    // The layout is in canvas units, so the local rect does not change with the screen.
    ExpectRect(rts[1]->rect(), {-100, -50, 200, 100}, "centre rect() at 2560x1440");
}

TEST_F(UITest, CanvasScaleMatchesWidthHeightOrBetween) {
    Canvas* c = MakeCanvas()->GetComponent<Canvas>();
    struct Case {
        int w, h;
        float match, scale;
    };
    // The width ratio counts at match 0 and the height ratio at match 1: 2560x720 gives 2 and 1.
    // In between, the ratios are blended as powers and not as a plain average. For 2560x360 they
    // are 2 and 0.5, whose geometric mean is 1, where an average would give 1.25.
    const std::vector<Case> cases = {
        {1280, 720, 0, 1}, {2560, 720, 0, 2}, {2560, 720, 1, 1}, {2560, 360, 0.5f, 1}, {640, 360, 0.5f, 0.5f},
    };
    for (const Case& k : cases) {
        Canvas::SetScreenSize(k.w, k.h);
        c->matchWidthOrHeight = k.match;
        EXPECT_NEAR(c->scaleFactor(), k.scale, 1e-5f) << k.w << "x" << k.h << " match " << k.match;
    }
    // The screen is still 640x360 from the last case, where matching gave 0.5. A constant pixel
    // size ignores that and stays at 1.
    c->scaleMode = CanvasScaleMode::ConstantPixelSize;
    EXPECT_FLOAT_EQ(c->scaleFactor(), 1);
}

TEST_F(UITest, ScreenPositionRoundTripsThroughRotationAndScale) {
    GameObject* canvas = MakeCanvas();
    GameObject* wheel = MakeBox(canvas, "wheel", {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 0}, {200, 100});
    // The pivot is at 640 + 100 = 740 across and 360 up. The turned box reaches 50 to either side
    // and 100 up and down, so its screen rect starts at (690, 260).
    wheel->transform().setLocalEulerAngles({0, 0, 90});
    auto* rt = wheel->GetComponent<RectTransform>();
    // A quarter turn about the pivot makes the 200x100 box 100 wide and 200 high.
    ExpectRect(rt->screenRect(), {690, 260, 100, 200}, "turned");
    // The new place is stored as an anchored position, an offset from the anchor in the middle of
    // the canvas: (300 - 640, 400 - 360) = (-340, 40) at a scale of 1.
    rt->setScreenPosition({300, 400});
    EXPECT_TRUE(rt->screenPosition().ApproxEqual({300, 400}, 1e-3f));
    EXPECT_TRUE(rt->anchoredPosition.ApproxEqual({300 - 640, 400 - 360}, 1e-3f));
    // The turned box now covers x 250..350 and y 300..500. Unturned it would cover x 200..400 and
    // y 350..450, so both this point and the next would get the opposite answer if the rotation
    // were ignored.
    EXPECT_TRUE(rt->ContainsScreenPoint({300, 490}));  // within the turned box's height
    EXPECT_FALSE(rt->ContainsScreenPoint({390, 400})); // beyond its width
    // A zero scale on x leaves no way back from screen to local coordinates. The point tested next
    // is the pivot itself, which must still count as a miss rather than lead to a division by
    // zero.
    wheel->transform().setLocalScale({0, 1, 1});
    EXPECT_FALSE(rt->ContainsScreenPoint({300, 400})) << "a squashed rect is never hit";
}

TEST_F(UITest, ClickReachesTopMostButtonOnly) {
    GameObject* canvas = MakeCanvas("Low", 0);
    MakeButton(canvas, "A", {100, 100, 200, 100});
    // A covers x 100..300 and B x 200..400, so they share the strip 200..300 in which the sibling
    // order decides.
    GameObject* b = MakeButton(canvas, "B", {200, 100, 200, 100}); // later sibling: on top of A
    // A label on B that pointers hit bubbles to B, also with a game component of its own.
    GameObject* label = MakeAt(b, "label", {0, 0, 50, 50});
    // The label is invisible but remains a raycast target, so it is the first thing hit at (210,
    // 110) and the click has to travel up to B.
    label->GetComponent<Image>()->color = Color::clear();
    // Having a script is not the same as handling pointers: Silent overrides no hook, so it must
    // not stop the click on its way to the button.
    label->AddComponent<Silent>();
    GameObject* top = MakeCanvas("High", 5);
    MakeButton(top, "C", {600, 100, 100, 100});
    // Made later but sorted below: its button never covers C.
    GameObject* under = MakeCanvas("Under", -1);
    // D has exactly C's rect, so a hit test that went by creation order would pick D here.
    MakeButton(under, "D", {600, 100, 100, 100});
    Engine::Get().RunFrames(1);

    struct Case {
        Vector2 at;
        std::vector<std::string> want;
    };
    const std::vector<Case> cases = {
        {{250, 150}, {"B:onClick"}}, // overlap of A and B
        {{150, 150}, {"A:onClick"}}, // A alone
        {{210, 110}, {"B:onClick"}}, // on B's label
        {{650, 150}, {"C:onClick"}}, // higher canvas over lower
        {{50, 50}, {}},              // nothing there
    };
    for (const Case& c : cases) {
        events.clear();
        Tap(c.at);
        EXPECT_EQ(events, c.want) << "at " << c.at.x << "," << c.at.y;
    }
}

TEST_F(UITest, EachFingerStaysWithTheWidgetItWentDownOn) {
    GameObject* canvas = MakeCanvas();
    MakeAt(canvas, "wheel", {0, 0, 300, 300})->AddComponent<PointerLog>();
    MakeAt(canvas, "pedal", {1000, 0, 200, 300})->AddComponent<PointerLog>();
    Engine::Get().RunFrames(1);

    // Two fingers go down in the same frame, and the ids alone keep their events apart.
    UIEvents::PointerDown(1, {150, 150});
    UIEvents::PointerDown(2, {1100, 150});
    Engine::Get().RunFrames(1);
    // Each finger slides over the other's widget; neither changes hands.
    UIEvents::PointerMove(1, {1100, 100});
    // After both moves finger 1 is over the pedal and finger 2 over the wheel. A hit test repeated
    // on every move would swap the two widgets.
    UIEvents::PointerMove(2, {150, 100});
    Engine::Get().RunFrames(1);
    EXPECT_TRUE(UIEvents::IsFingerDown(1));
    EXPECT_TRUE(UIEvents::IsFingerDown(2));
    // Finger 2 is lifted first, so its Up and EndDrag come before those of finger 1 in the
    // expected list.
    UIEvents::PointerUp(2, {150, 100});
    UIEvents::PointerUp(1, {1100, 100});
    Engine::Get().RunFrames(1);

    const std::vector<std::string> want = {
        "wheel:Down:1", "pedal:Down:2",
        "wheel:BeginDrag:1", "wheel:Drag:1", "pedal:BeginDrag:2", "pedal:Drag:2",
        "pedal:Up:2", "pedal:EndDrag:2", // released over the wheel: no click
        "wheel:Up:1", "wheel:EndDrag:1",
    };
    EXPECT_EQ(events, want);
    EXPECT_FALSE(UIEvents::IsFingerDown(1));
}

TEST_F(UITest, DragEventsComeInOrderAfterTheThreshold) {
    GameObject* canvas = MakeCanvas();
    auto* log = MakeAt(canvas, "pad", {0, 0, 400, 400})->AddComponent<PointerLog>();
    Engine::Get().RunFrames(1);

    UIEvents::PointerDown(0, {100, 100});
    UIEvents::PointerMove(0, {102, 100}); // under the threshold: no drag yet
    Engine::Get().RunFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"pad:Down:0"}));
    UIEvents::PointerMove(0, {120, 100});
    Engine::Get().RunFrames(1);
    // The delta is counted from the last reported position, 102, and not from the press at 100,
    // even though the small move raised no event. The press position stays at the start.
    EXPECT_TRUE(log->last.delta.ApproxEqual({18, 0}));
    EXPECT_TRUE(log->last.pressPosition.ApproxEqual({100, 100}));
    // The move and the release fall into one frame, yet the last stretch still arrives as a Drag
    // of its own before the Up.
    UIEvents::PointerMove(0, {120, 150});
    UIEvents::PointerUp(0, {120, 150});
    Engine::Get().RunFrames(1);
    // The pad is both the drag target and the widget under the finger at release, so the drag
    // still ends in a click. EndDrag closes the sequence after Up and Click.
    const std::vector<std::string> want = {"pad:Down:0", "pad:BeginDrag:0", "pad:Drag:0", "pad:Drag:0",
                                           "pad:Up:0",   "pad:Click:0",     "pad:EndDrag:0"};
    EXPECT_EQ(events, want);
    EXPECT_TRUE(log->last.position.ApproxEqual({120, 150}));
}

TEST_F(UITest, DragFromAButtonInAScrollViewScrollsAndDoesNotClick) {
    GameObject* canvas = MakeCanvas();
    GameObject* view = MakeAt(canvas, "view", {100, 100, 300, 200});
    view->AddComponent<RectMask2D>();
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    // The content hangs from the view's top left corner and is 600 high in a view of 200, which
    // leaves 600 - 200 = 400 to scroll.
    GameObject* content = MakeBox(view, "content", {0, 1}, {0, 1}, {0, 0}, {300, 600});
    scroll->content = content->GetComponent<RectTransform>();
    GameObject* item = MakeButton(content, "item", {0, 0, 300, 100});
    // MakeButton anchors to the bottom left. Moving anchors and pivot to the top left puts the
    // item at the head of the content, on screen at y 200..300, where the taps land.
    item->GetComponent<RectTransform>()->anchorMin = item->GetComponent<RectTransform>()->anchorMax = {0, 1};
    item->GetComponent<RectTransform>()->pivot = {0, 1};
    item->GetComponent<RectTransform>()->anchoredPosition = {0, 0};
    Engine::Get().RunFrames(1);
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 1) << "starts at the top";

    // A tap without movement still belongs to the button, even inside a scroll view.
    Tap({200, 250});
    EXPECT_EQ(events, (std::vector<std::string>{"item:onClick"}));
    events.clear();
    UIEvents::PointerDown(0, {200, 250});
    // The button takes no drags, so once the finger has moved far enough the scroll view above it
    // in the hierarchy gets the drag, and the release over another place in the list brings no
    // click.
    UIEvents::PointerMove(0, {200, 350});
    UIEvents::PointerUp(0, {200, 350});
    Engine::Get().RunFrames(1);
    EXPECT_TRUE(events.empty()) << "the drag went to the scroll view";
    // The finger went up 100 px, and at a canvas scale of 1 the content follows it by the same 100
    // units.
    EXPECT_NEAR(content->GetComponent<RectTransform>()->anchoredPosition.y, 100, 1e-3f);
    // Dragging far past the end stops at the bottom of the content.
    UIEvents::PointerDown(0, {200, 150});
    UIEvents::PointerMove(0, {200, 2000});
    UIEvents::PointerUp(0, {200, 2000});
    Engine::Get().RunFrames(1);
    // The finger asks for 1850 more on top of the 100 already scrolled. The position stops at the
    // 400 that the content overhangs the view, where the normalised position is 0.
    EXPECT_NEAR(content->GetComponent<RectTransform>()->anchoredPosition.y, 400, 1e-3f);
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 0);
    // Content scrolled out of the view is clipped: the point is over the canvas outside the view.
    EXPECT_EQ(UIEvents::Raycast({200, 50}), nullptr);
}

TEST_F(UITest, SliderNotifiesOncePerRealChange) {
    GameObject* canvas = MakeCanvas();
    GameObject* go = MakeAt(canvas, "slider", {100, 100, 200, 20});
    auto* slider = go->AddComponent<Slider>();
    std::vector<float> got;
    slider->onValueChanged.AddListener([&](float v) { got.push_back(v); }, nullptr);
    Engine::Get().RunFrames(1);

    struct Case {
        const char* what;
        float min, max;
        bool whole;
        std::vector<float> sets;
        std::vector<float> notified;
        float end;
    };
    // Values are clamped and rounded first and compared with the current one afterwards. In the
    // second case 1.05 becomes 1 and notifies, 2 becomes 1 again and stays silent, and -1 becomes
    // 0 and notifies. In the third, 2.4 gives 2, 2.6 gives 3, and both 3.4 and 3 change nothing.
    const std::vector<Case> cases = {
        {"same value twice", 0, 1, false, {0.5f, 0.5f}, {0.5f}, 0.5f},
        {"clamped to the range", 0, 1, false, {1.05f, 2, -1}, {1, 0}, 0},
        {"whole numbers round", 0, 10, true, {2.4f, 2.6f, 3.4f, 3}, {2, 3}, 3},
        {"a clamp to the current value is no change", 0, 1, false, {1, 1.5f}, {1}, 1},
    };
    for (const Case& c : cases) {
        slider->minValue = c.min;
        slider->maxValue = c.max;
        slider->wholeNumbers = c.whole;
        // Starts the case from its minimum without a notification, once the new range is in place,
        // so the end value of the case before has no influence.
        slider->SetValueWithoutNotify(c.min);
        got.clear();
        for (float v : c.sets) slider->setValue(v);
        EXPECT_EQ(got, c.notified) << c.what;
        EXPECT_FLOAT_EQ(slider->value(), c.end) << c.what;
    }

    // Dragging sets the value from the pointer along the slider.
    slider->minValue = 0;
    slider->maxValue = 1;
    slider->wholeNumbers = false;
    slider->SetValueWithoutNotify(0);
    got.clear();
    // The slider spans x 100..300, so the press alone sets (150 - 100) / 200 = 0.25. The moves
    // give 0.75 and, far past the end, 1. The three positions arrive in one frame and are still
    // notified one by one, while the release adds nothing.
    UIEvents::PointerDown(0, {150, 110});
    UIEvents::PointerMove(0, {250, 110});
    UIEvents::PointerMove(0, {900, 110});
    UIEvents::PointerUp(0, {900, 110});
    Engine::Get().RunFrames(1);
    EXPECT_EQ(got, (std::vector<float>{0.25f, 0.75f, 1}));
}

TEST_F(UITest, InactiveAndNonBlockingWidgetsAreNotHit) {
    GameObject* canvas = MakeCanvas();
    MakeButton(canvas, "under", {0, 0, 400, 400});
    struct Case {
        const char* what;
        std::function<void(GameObject& over, GameObject& group)> setup;
        std::string want;
    };
    // The tap at (150, 150) lies on both buttons. A setup that takes "over" out of the hit test
    // must let the tap through to "under" instead of swallowing it.
    const std::vector<Case> cases = {
        {"visible", [](GameObject&, GameObject&) {}, "over:onClick"},
        {"inactive", [](GameObject& o, GameObject&) { o.SetActive(false); }, "under:onClick"},
        {"parent inactive", [](GameObject&, GameObject& g) { g.SetActive(false); }, "under:onClick"},
        {"group lets rays through", [](GameObject&, GameObject& g) { g.GetComponent<CanvasGroup>()->blocksRaycasts = false; }, "under:onClick"},
        {"image disabled", [](GameObject& o, GameObject&) { o.GetComponent<Image>()->setEnabled(false); }, "under:onClick"},
        {"not a raycast target", [](GameObject& o, GameObject&) { o.GetComponent<Image>()->raycastTarget = false; }, "under:onClick"},
        {"transparent but a target", [](GameObject& o, GameObject&) { o.GetComponent<Image>()->color = Color::clear(); }, "over:onClick"},
    };
    for (const Case& c : cases) {
        // Built anew for each case, since the setups change it for good. Being a later sibling, it
        // lies on top of "under".
        GameObject* group = MakeAt(canvas, "group", {0, 0, 400, 400});
        // The group box has an Image of its own covering the whole area, which would otherwise
        // catch the taps meant for "under".
        group->GetComponent<Image>()->raycastTarget = false;
        group->AddComponent<CanvasGroup>();
        GameObject* over = MakeButton(group, "over", {100, 100, 100, 100});
        c.setup(*over, *group);
        Engine::Get().RunFrames(1);
        events.clear();
        Tap({150, 150});
        EXPECT_EQ(events, std::vector<std::string>{c.want}) << c.what;
        // The group has to be gone before the next round adds another of the same name and place,
        // or the old "over" could still take part in the hit test.
        DestroyImmediate(group);
        Engine::Get().RunFrames(1);
    }
}

TEST_F(UITest, NonInteractableButtonGetsNoClick) {
    GameObject* canvas = MakeCanvas();
    GameObject* go = MakeButton(canvas, "b", {100, 100, 100, 100});
    go->AddComponent<PointerLog>(); // a click relay on the same object is kept out too
    auto* button = go->GetComponent<Button>();
    auto* image = go->GetComponent<Image>();
    // Red, green and blue differ from white and from each other, so a state colour written into
    // the image's own colour would show in the checks.
    image->color = Color(0.2f, 0.4f, 0.6f, 1);
    auto* group = canvas->AddComponent<CanvasGroup>();
    Engine::Get().RunFrames(1);

    struct Case {
        const char* what;
        bool interactable, groupInteractable;
        std::vector<std::string> want;
    };
    // The Button was added before the PointerLog, so onClick is recorded ahead of Click. When
    // either flag is off, the relay loses Down and Click but still receives Up.
    const std::vector<Case> cases = {
        {"interactable", true, true, {"b:Down:0", "b:Up:0", "b:onClick", "b:Click:0"}}, // in component order
        {"not interactable", false, true, {"b:Up:0"}},
        {"group not interactable", true, false, {"b:Up:0"}},
    };
    for (const Case& c : cases) {
        button->interactable = c.interactable;
        group->interactable = c.groupInteractable;
        Engine::Get().RunFrames(1);
        events.clear();
        Tap({150, 150});
        EXPECT_EQ(events, c.want) << c.what;
        EXPECT_EQ(image->color.r, 0.2f) << "the look is a tint, never the image's own colour";
        // One flag being off is enough for the disabled look. With both on, the tint has returned
        // to full alpha by the end of the tap's frame.
        EXPECT_EQ(image->tint().a, c.interactable && c.groupInteractable ? 1.0f : button->disabledColor.a) << c.what;
    }
    // The pressed look lasts while the finger is down.
    button->interactable = true;
    // The last case left the group off, and a button in such a group would not take the press that
    // follows.
    group->interactable = true;
    UIEvents::PointerDown(0, {150, 150});
    // The frame runs between press and release here, unlike in Tap, because the pressed state
    // could not be seen after both were handled together.
    Engine::Get().RunFrames(1);
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(image->tint().r, button->pressedColor.r);
    UIEvents::PointerUp(0, {150, 150});
    Engine::Get().RunFrames(1);
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(image->tint().r, 1.0f);
    EXPECT_EQ(image->color.r, 0.2f);
}

TEST_F(UITest, ToggleFlipsOnClickAndNotifiesRealChanges) {
    GameObject* canvas = MakeCanvas();
    GameObject* go = MakeAt(canvas, "t", {0, 0, 50, 50});
    auto* toggle = go->AddComponent<Toggle>();
    GameObject* check = MakeAt(go, "check", {0, 0, 50, 50});
    // The toggle shows and hides this image by its enabled flag. It is a child on the same area,
    // so the tap hits the check first and has to bubble up to the toggle.
    toggle->graphic = check->GetComponent<Image>();
    std::vector<bool> got;
    toggle->onValueChanged.AddListener([&](bool on) { got.push_back(on); }, nullptr);
    Engine::Get().RunFrames(1);
    EXPECT_TRUE(toggle->isOn());
    Tap({25, 25});
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FALSE(check->GetComponent<Image>()->enabled()) << "the check hides while off";
    // The tap has already switched the toggle off, so this sets the value it has and stays silent.
    // The next call is a real change and notifies true, and the last one changes the value without
    // telling anybody. With the tap's own false, that makes two entries.
    toggle->setIsOn(false);
    toggle->setIsOn(true);
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_EQ(got, (std::vector<bool>{false, true}));
}

TEST_F(UITest, ListenersOfDestroyedOwnersAreSkipped) {
    GameObject* canvas = MakeCanvas();
    GameObject* go = MakeAt(canvas, "b", {0, 0, 50, 50});
    auto* button = go->AddComponent<Button>();
    GameObject* owner = GameObject::Create("owner");
    auto* log = owner->AddComponent<PointerLog>();
    int calls = 0;
    // The second argument names the owner. The callback itself does not use the log, so what stops
    // the second call is the owner's destruction and nothing in the callback.
    button->onClick.AddListener([&] { ++calls; }, log);
    Engine::Get().RunFrames(1);
    Tap({25, 25});
    Destroy(owner);
    Tap({25, 25});
    EXPECT_EQ(calls, 1);
}

TEST_F(UITest, LayoutGroupsPlaceChildren) {
    GameObject* canvas = MakeCanvas();
    struct Case {
        const char* what;
        std::function<void(GameObject&)> add;
        std::vector<Rect> want; // (px) screen rects of the three children
    };
    // The group covers x 100..400 and y 300..500, and children are placed from its top edge at 500
    // downwards. The expected y values are bottom edges, so a child 50 high at the very top has y
    // 450.
    const std::vector<Case> cases = {
        {"row with spacing and padding",
         [](GameObject& g) {
             auto* h = g.AddComponent<HorizontalLayoutGroup>();
             h->spacing = 10;
             // The first number is the left padding and the third the top one. The first child
             // starts at 100 + 5 = 105 with its bottom at 500 - 7 - 50 = 443, and the next ones
             // follow at steps of 50 + 10.
             h->padding = {5, 0, 7, 0};
             h->childForceExpandWidth = false;
         },
         {{105, 443, 50, 50}, {165, 443, 50, 50}, {225, 443, 50, 50}}},
        {"row sharing its width",
         [](GameObject& g) {
             auto* h = g.AddComponent<HorizontalLayoutGroup>();
             // The group now sets the children's sizes: 300 / 3 = 100 wide and the full 200 high,
             // whatever size they were made with.
             h->childControlWidth = true;
             h->childControlHeight = true;
         },
         {{100, 300, 100, 200}, {200, 300, 100, 200}, {300, 300, 100, 200}}},
        {"centred column",
         [](GameObject& g) {
             auto* v = g.AddComponent<VerticalLayoutGroup>();
             v->spacing = 5;
             v->childForceExpandHeight = false;
             // The column is 3 * 50 + 2 * 5 = 160 high, which leaves 20 above and below it. The
             // first child's bottom is at 480 - 50 = 430, and x is 100 + (300 - 50) / 2 = 225.
             v->childAlignment = TextAnchor::MiddleCenter;
         },
         {{225, 430, 50, 50}, {225, 375, 50, 50}, {225, 320, 50, 50}}},
        {"grid of two columns",
         [](GameObject& g) {
             auto* grid = g.AddComponent<GridLayoutGroup>();
             // The cell size replaces the children's own 50x50. The second column starts at 100 +
             // 40 + 10 = 150, and the third child wraps into a second row with its bottom at 470 -
             // 5 - 30 = 435.
             grid->cellSize = {40, 30};
             grid->spacing = {10, 5};
             grid->constraint = GridConstraint::FixedColumnCount;
             grid->constraintCount = 2;
         },
         {{100, 470, 40, 30}, {150, 470, 40, 30}, {100, 435, 40, 30}}},
    };
    for (const Case& c : cases) {
        GameObject* group = MakeAt(canvas, "group", {100, 300, 300, 200});
        c.add(*group);
        std::vector<RectTransform*> kids;
        for (int i = 0; i < 3; ++i) {
            kids.push_back(MakeAt(group, "kid" + std::to_string(i), {0, 0, 50, 50})->GetComponent<RectTransform>());
        }
        // An inactive child takes no place.
        MakeAt(group, "hidden", {0, 0, 50, 50})->SetActive(false);
        // Moves the hidden child between the first and the second visible one. At the end of the
        // row its taking a place would go unnoticed, while here it would push the later children
        // along.
        group->transform().GetChild(3)->SetSiblingIndex(1);
        Engine::Get().RunFrames(1);
        for (size_t i = 0; i < kids.size(); ++i) ExpectRect(kids[i]->screenRect(), c.want[i], c.what);
        DestroyImmediate(group);
        Engine::Get().RunFrames(1);
    }
}

TEST_F(UITest, ScriptClickReachesTheWidget) {
    GameObject* canvas = MakeCanvas();
    GameObject* b = MakeButton(canvas, "b", {300, 300, 80, 40});
    MakeButton(canvas, "cover", {0, 0, 100, 100});
    Engine::Get().RunFrames(1);
    // The click is addressed to the object and not to a point on the screen, so the test needs no
    // coordinates for it.
    UIEvents::Click(*b);
    Engine::Get().RunFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"b:onClick"}));
    b->SetActive(false);
    events.clear();
    // An inactive widget must ignore clicks from scripts just as it ignores those from fingers.
    UIEvents::Click(*b);
    Engine::Get().RunFrames(1);
    EXPECT_TRUE(events.empty());
}

TEST_F(UITest, SceneFileBuildsWidgetsAndWiresEventCalls) {
    TestFolder dir("ui");
    // The two event calls differ in their argument. The button's names a fixed string, so the
    // receiver gets "play". The slider's names none, so the receiver gets the new value.
    std::string path = dir.Write("ui.json", R"({ "name": "ui", "objects": [
        { "name": "Menu", "components": [ { "type": "Receiver" } ] },
        { "name": "Canvas", "components": [ { "type": "RectTransform" }, { "type": "Canvas", "sortingOrder": 2 } ],
          "children": [
            { "name": "Play", "components": [
                { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                  "anchoredPosition": [20, 30], "sizeDelta": [100, 40] },
                { "type": "Image", "color": [1, 0, 0, 1] },
                { "type": "Button", "onClick": [ { "target": { "ref": "Menu" }, "message": "got",
                                                   "argument": "string", "string": "play" } ] } ] },
            { "name": "Volume", "components": [
                { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                  "anchoredPosition": [20, 100], "sizeDelta": [200, 20] },
                { "type": "Image" },
                { "type": "Slider", "value": 7, "maxValue": 10, "wholeNumbers": true,
                  "onValueChanged": [ { "target": { "ref": "Menu" }, "message": "got" } ] } ] } ] } ] })");
    Engine::Get().LoadSceneNow(path);
    Engine::Get().RunFrames(1);
    GameObject* play = GameObject::Find("Canvas/Play");
    ASSERT_NE(play, nullptr);
    ExpectRect(play->GetComponent<RectTransform>()->screenRect(), {20, 30, 100, 40}, "Play");
    // (70, 50) is the middle of Play, which covers x 20..120 and y 30..70.
    Tap({70, 50});
    auto* slider = GameObject::Find("Canvas/Volume")->GetComponent<Slider>();
    EXPECT_FLOAT_EQ(slider->value(), 7);
    // Whole numbers turn 3.2 into 3 before the call goes out. The loaded value 7 causes no call,
    // as the list below has nothing between "got:play" and "got:3".
    slider->setValue(3.2f);
    EXPECT_EQ(events, (std::vector<std::string>{"got:play", "got:3"}));
}

TEST_F(UITest, FilledImagesCoverTheirFraction) {
    GameObject* canvas = MakeCanvas();
    auto* image = MakeBox(canvas, "gauge", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100})->GetComponent<Image>();
    image->type = ImageType::Filled;
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        float area;  // (canvas px²) covered
        float xMin;  // (canvas px) leftmost vertex, rect space
    };
    // The full rect is 200 * 100 = 20000 with x from -100 to 100 around the pivot. Horizontal fill
    // from origin 1 grows from the right: a quarter is 50 wide, so it starts at x 50 and covers
    // 5000. The quarter turn has the same area but reaches the left edge. An amount of 0 yields no
    // vertices.
    const std::vector<Case> cases = {
        {FillMethod::Horizontal, 0, 0.5f, 10000, -100},
        {FillMethod::Horizontal, 1, 0.25f, 5000, 50},
        {FillMethod::Vertical, 0, 0.3f, 6000, -100},
        {FillMethod::Radial360, 0, 0.25f, 5000, -100},
        {FillMethod::Radial360, 0, 1, 20000, -100},
        {FillMethod::Radial360, 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->fillAmount = c.amount;
        std::vector<UIVertex> v;
        // The mesh is built directly from the current fields, so neither a frame nor a draw list
        // is needed, and the positions are in rect space.
        image->BuildMesh(v);
        ASSERT_EQ(v.size() % 3, 0u);
        // An empty mesh has no leftmost vertex, so 0 stands in for it. Otherwise the start value
        // 1e9 would be compared with the expected 0.
        float area = 0, xMin = v.empty() ? 0 : 1e9f;
        for (size_t i = 0; i + 2 < v.size(); i += 3) {
            Vector2 a = v[i + 1].position - v[i].position, b = v[i + 2].position - v[i].position;
            // Half the absolute cross product of two sides is the triangle's area whichever way it
            // winds. Overlapping triangles would count twice and gaps not at all, so the sum
            // catches both.
            area += std::fabs(a.x * b.y - a.y * b.x) * 0.5f;
        }
        for (const UIVertex& k : v) xMin = std::min(xMin, k.position.x);
        EXPECT_NEAR(area, c.area, 1) << static_cast<int>(c.method) << " " << c.amount;
        EXPECT_NEAR(xMin, c.xMin, 1e-3f) << static_cast<int>(c.method) << " " << c.amount;
    }
}
