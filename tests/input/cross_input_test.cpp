// The input blackboard and the small controls that write it.
#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "input/CrossAxis.h"
#include "input/CrossButton.h"
#include "input/CrossInput.h"
#include "input/CrossSwitch.h"
#include "input/SliderAxis.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "tests/support/TestFolder.h"

using namespace tw;
using Axis = CrossInput::Axis;

// The stores are static, so each test has to start by emptying them. The named axes and buttons
// are maps that lose their entries; the enumerated axes are a fixed set that goes back to its
// initial values.
class CrossInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Input::Reset();
        CrossInput::axis.clear();
        CrossInput::button.clear();
        CrossInput::axisn = {};
    }
};

TEST_F(CrossInputTest, ReadingAnUnwrittenNameCreatesItAtZero) {
    EXPECT_EQ(CrossInput::GetAxis("Water"), 0.0f);
    // Reading inserts the name, so the maps grow with each new name asked for, and a misspelt one
    // becomes a silent axis at 0 instead of an error.
    ASSERT_EQ(CrossInput::axis.count("Water"), 1u);
    EXPECT_EQ(CrossInput::axis["Water"], 0.0f);
    EXPECT_FALSE(CrossInput::GetButton("horn"));
    EXPECT_FALSE(CrossInput::GetButtonDown("brake"));
    EXPECT_EQ(CrossInput::button.count("horn"), 1u);
    EXPECT_EQ(CrossInput::button.count("brake"), 1u);
    CrossInput::SetButtonUp("gear");
    EXPECT_FALSE(CrossInput::GetButton("gear")) << "a release without a press stays released";
}

// Two stores hold axes: one keyed by name, one by enumerator. Each read adds the platform axis of
// the same name to its own store: 0.5 + 0.25 = 0.75 for the enumerated one, 0.3 + 0.25 = 0.55 for
// the named one. A control that writes one store is therefore not seen by code that reads the
// other.
TEST_F(CrossInputTest, BothStoresAddThePlatformAxisAndStayApart) {
    CrossInput::SetAxis("Horizontal", 0.3f);
    EXPECT_EQ(CrossInput::GetAxis(Axis::Horizontal), 0.0f) << "the named store is a different axis";
    CrossInput::SetAxis(Axis::Horizontal, 0.5f);
    Input::SetAxis("Horizontal", 0.25f);
    EXPECT_FLOAT_EQ(CrossInput::GetAxis(Axis::Horizontal), 0.75f);
    EXPECT_FLOAT_EQ(CrossInput::horizontal(), 0.75f);
    EXPECT_FLOAT_EQ(CrossInput::GetAxis("Horizontal"), 0.55f) << "a named axis adds the platform axis too";
    // Zeroing the enumerated axis must leave the named sum at 0.55.
    CrossInput::SetAxis(Axis::Horizontal, 0);
    EXPECT_FLOAT_EQ(CrossInput::GetAxis("Horizontal"), 0.55f) << "but not the enumerated store";
    CrossInput::SetAxis(Axis::Yaw, -1);
    EXPECT_FLOAT_EQ(CrossInput::GetAxis(Axis::Yaw), -1);
    EXPECT_FLOAT_EQ(CrossInput::vertical(), 0);

    // The log is silenced for just the two bad writes. Both stores need the guard, because a NaN
    // would spread through every sum and force computed from it.
    Log::SetQuiet(true);
    CrossInput::SetAxis(Axis::Pitch, std::nanf(""));
    CrossInput::SetAxis("Throttle", std::nanf(""));
    Log::SetQuiet(false);
    EXPECT_EQ(CrossInput::GetAxis(Axis::Pitch), 0.0f) << "a NaN never reaches a vehicle";
    EXPECT_EQ(CrossInput::GetAxis("Throttle"), 0.0f);
}

TEST_F(CrossInputTest, AxisNamesMatchExactly) {
    struct Case {
        const char* name;
        std::optional<Axis> axis;
    };
    // The match is case-sensitive, and names that live only in the named store, such as Throttle,
    // have no enumerator. Callers must handle the empty result.
    const std::vector<Case> cases{{"Vertical", Axis::Vertical}, {"Horizontal", Axis::Horizontal},
                                  {"Pitch", Axis::Pitch},       {"Yaw", Axis::Yaw},
                                  {"vertical", std::nullopt},   {"Throttle", std::nullopt},
                                  {"", std::nullopt}};
    for (const Case& c : cases) {
        EXPECT_EQ(CrossInput::GetAxisFromName(c.name), c.axis) << '"' << c.name << '"';
    }
}

namespace {
// Reads a button every frame, as a vehicle would; presses it in one chosen frame.
class ButtonProbe : public Behaviour {
public:
    // No frame has the number -1, so by default the probe only reads and never presses.
    int64_t pressAt = -1;
    // One entry per frame, in frame order, so the index of an entry tells the frame it was read
    // in.
    std::vector<bool> down, held;
    void Update() override {
        // The press comes before the reads of the same Update, so the recorded values show whether
        // a press is already visible in its own frame.
        if (Time::frameCount() == pressAt) CrossInput::SetButtonDown("nitro");
        down.push_back(CrossInput::GetButtonDown("nitro"));
        held.push_back(CrossInput::GetButton("nitro"));
    }
};
} // namespace

TEST_F(CrossInputTest, ButtonDownOnlyInTheFrameAfterThePress) {
    auto* probe = GameObject::Create("Probe")->AddComponent<ButtonProbe>();
    probe->pressAt = 2;
    Engine::Get().RunFrames(5);
    // The first entry is frame 1, so the press in frame 2 falls at index 1. It counts as held at
    // once, but as down only at index 2, the frame after. That delay lets each reader see the
    // press for one whole frame, whether it updates before or after the code that pressed.
    EXPECT_EQ(probe->down, (std::vector<bool>{false, false, true, false, false}));
    EXPECT_EQ(probe->held, (std::vector<bool>{false, true, true, true, true}));
}

// Down means that the press was recorded one frame ago. A button that was never pressed must not
// carry a record that fits by accident: a default of frame 0 would make it look pressed in frame
// 1.
TEST_F(CrossInputTest, ANeverPressedButtonIsNotDownInTheFirstFrames) {
    EXPECT_FALSE(CrossInput::GetButtonDown("nitro")) << "before any frame";
    auto* probe = GameObject::Create("Probe")->AddComponent<ButtonProbe>();
    Engine::Get().RunFrames(2);
    EXPECT_EQ(probe->down, (std::vector<bool>{false, false}));
    CrossInput::SetButtonUp("nitro");
    Engine::Get().RunFrames(1);
    EXPECT_FALSE(probe->down.back()) << "a release records no press";
}

TEST_F(CrossInputTest, SwitchTogglesOnEveryClick) {
    auto* sw = GameObject::Create("Lights")->AddComponent<CrossSwitch>();
    sw->button = "lights";
    Engine::Get().RunFrames(1);
    sw->OnPointerClick({});
    EXPECT_TRUE(CrossInput::GetButton("lights"));
    // A click presses the button like any other press, so the down signal appears one frame later
    // while the button stays held.
    Engine::Get().RunFrames(1);
    EXPECT_TRUE(CrossInput::GetButtonDown("lights"));
    sw->OnPointerClick({});
    EXPECT_FALSE(CrossInput::GetButton("lights")) << "two clicks leave it released";
}

TEST_F(CrossInputTest, ButtonIsHeldWhilePressedAndLetGoWhenHidden) {
    GameObject* go = GameObject::Create("Nitro");
    auto* b = go->AddComponent<CrossButton>();
    b->button = "nitro";
    Engine::Get().RunFrames(1);
    b->OnPointerDown({});
    EXPECT_TRUE(CrossInput::GetButton("nitro"));
    b->OnPointerUp({});
    EXPECT_FALSE(CrossInput::GetButton("nitro"));

    b->OnPointerDown({});
    // Hiding takes the place of the missing release. Without it the button would stay held with no
    // finger on it.
    go->SetActive(false);
    EXPECT_FALSE(CrossInput::GetButton("nitro")) << "a hidden button gets no pointer-up";

    // The control is not pressed now, but the shared button is. Hiding must go by the control's
    // own press and not by the state on the blackboard, or it would cancel input from another
    // source.
    CrossInput::SetButtonDown("nitro"); // held by someone else
    go->SetActive(true);
    go->SetActive(false);
    EXPECT_TRUE(CrossInput::GetButton("nitro")) << "a control releases only what it pressed";
}

TEST_F(CrossInputTest, PedalDrivesItsAxisWhileHeld) {
    GameObject* go = GameObject::Create("Gas");
    auto* pedal = go->AddComponent<CrossAxis>();
    pedal->axis = Axis::Vertical;
    pedal->val = 1;
    pedal->defaulval = 0;
    // A leftover value on the axis. The pedal overwrites it with defaulval in its first frame,
    // without having been touched.
    CrossInput::SetAxis(Axis::Vertical, 0.4f);
    Engine::Get().RunFrames(1);
    EXPECT_EQ(CrossInput::vertical(), 0.0f) << "the released value from the first frame on";

    pedal->OnPointerDown({});
    EXPECT_TRUE(pedal->down);
    EXPECT_TRUE(pedal->first);
    EXPECT_EQ(CrossInput::vertical(), 1.0f);
    // The pedal's 1 and the platform's 0.5 are summed without a limit, so readers can get more
    // than 1. After the release the pedal's share is 0 and the platform's 0.5 remains.
    Input::SetAxis("Vertical", 0.5f);
    EXPECT_FLOAT_EQ(CrossInput::vertical(), 1.5f) << "plus the platform axis";
    pedal->OnPointerUp({});
    EXPECT_FALSE(pedal->down);
    EXPECT_TRUE(pedal->first) << "first is never cleared";
    EXPECT_FLOAT_EQ(CrossInput::vertical(), 0.5f);

    // Removes the platform's share, so the check after hiding sees only what the pedal wrote.
    Input::SetAxis("Vertical", 0);
    pedal->OnPointerDown({});
    go->SetActive(false);
    EXPECT_EQ(CrossInput::vertical(), 0.0f) << "a hidden pedal lets go";
}

TEST_F(CrossInputTest, SliderDrivesItsAxisAndABarFromTheMiddle) {
    GameObject* go = GameObject::Create("Throttle");
    auto* area = go->AddComponent<RectTransform>();
    area->sizeDelta = Vector2(30, 200);
    auto* slider = go->AddComponent<Slider>();
    slider->minValue = 0;
    slider->maxValue = 1;
    slider->setValue(0.6f);
    GameObject* barObject = GameObject::Create("Bar");
    barObject->transform().SetParent(&go->transform());
    auto* bar = barObject->AddComponent<RectTransform>();
    bar->sizeDelta = Vector2(20, 10);
    auto* axis = go->AddComponent<SliderAxis>();
    axis->sap = bar;
    // The bar's length is worked out from this height, so the expected values below rest on it
    // being 200.
    ASSERT_FLOAT_EQ(area->rect().height, 200);
    // The slider was set to 0.6 before the control existed, and the first frame must not pass that
    // on: a throttle would otherwise open by itself when the scene starts.
    Engine::Get().RunFrames(1);
    EXPECT_EQ(CrossInput::GetAxis("Throttle"), 0.0f) << "the axis starts at 0 whatever the slider shows";

    struct Case {
        float value;
        float height;   // (ui units)
        float turnedZ;  // (deg)
    };
    // The bar grows from the middle: its height is the distance from 0.5 times the area's height,
    // so 0.75 gives 0.25 * 200 = 50 and 1.0 gives 100. Below the middle it is turned by 180
    // degrees to point down, and at exactly 0.5 it has no height but counts as turned. The last
    // row repeats 0.25 after an unturned one, to show that the angle is set each time and not
    // added to.
    const std::vector<Case> cases{{0.75f, 50, 0}, {0.25f, 50, 180}, {0.5f, 0, 180}, {1.0f, 100, 0}, {0.25f, 50, 180}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        slider->setValue(c.value);
        EXPECT_FLOAT_EQ(CrossInput::GetAxis("Throttle"), c.value);
        EXPECT_NEAR(bar->sizeDelta.y, c.height, 1e-4f);
        EXPECT_NEAR(bar->sizeDelta.x, 20, 1e-4f) << "the bar keeps its width";
        EXPECT_NEAR(barObject->transform().localEulerAngles().z, c.turnedZ, 1e-3f);
    }
}

TEST_F(CrossInputTest, SliderWithoutABarStillDrivesItsAxis) {
    GameObject* go = GameObject::Create("Water");
    go->AddComponent<RectTransform>()->sizeDelta = Vector2(30, 100);
    auto* slider = go->AddComponent<Slider>();
    // The bar is left unset and the axis name is changed. The slider test above left the name
    // alone and wrote to Throttle, which is why that axis is checked below.
    go->AddComponent<SliderAxis>()->Axis = "Water";
    Engine::Get().RunFrames(1);
    slider->setValue(0.9f);
    EXPECT_FLOAT_EQ(CrossInput::GetAxis("Water"), 0.9f);
    EXPECT_EQ(CrossInput::GetAxis("Throttle"), 0.0f) << "only the configured name is written";
}

TEST_F(CrossInputTest, NamedAxesReadZeroAfterASceneLoad) {
    TestFolder dir("cross");
    std::string plain = dir.Write("plain.json", R"({ "name": "plain", "objects": [ { "name": "Ground" } ] })");
    std::string managed = dir.Write("managed.json", R"({ "name": "managed", "objects": [
        { "name": "GameManager", "components": [ { "type": "GameManager" } ] } ] })");

    // The other tests use only the static functions. This one needs the component on an object,
    // because it is what reacts to a scene load.
    GameObject::Create("CrossInput")->AddComponent<CrossInput>();
    Engine::Get().RunFrames(1);
    // One value of each kind, named, enumerated and button, because a scene load treats them
    // differently.
    CrossInput::SetAxis("Throttle", 0.8f);
    CrossInput::SetAxis("Mouse X", -3);
    CrossInput::SetAxis(Axis::Vertical, 1);
    CrossInput::SetButtonDown("nitro");

    // The load is only requested here and happens in the frame that follows.
    Engine::Get().LoadScene(plain);
    Engine::Get().RunFrames(1);
    ASSERT_NE(GameObject::Find("CrossInput"), nullptr) << "the blackboard survives scene loads";
    // Counted before the reads below, since reading a missing name would create it and hide that
    // it had been dropped.
    EXPECT_EQ(CrossInput::axis.size(), 2u) << "the names stay";
    EXPECT_EQ(CrossInput::GetAxis("Throttle"), 0.0f);
    EXPECT_EQ(CrossInput::GetAxis("Mouse X"), 0.0f);
    EXPECT_EQ(CrossInput::GetAxis(Axis::Vertical), 1.0f) << "enumerated axes keep their value";
    EXPECT_TRUE(CrossInput::GetButton("nitro")) << "buttons are the manager's to clear";

    // This scene contains a GameManager, whose arrival releases the buttons. The enumerated axes
    // outlast this load too, so a control that leaves one set has to clear it by itself.
    Engine::Get().LoadScene(managed);
    Engine::Get().RunFrames(1);
    EXPECT_FALSE(CrossInput::GetButton("nitro"));
    EXPECT_EQ(CrossInput::GetAxis(Axis::Vertical), 1.0f);
}
