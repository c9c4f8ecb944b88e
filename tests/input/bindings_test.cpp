// The keyboard, pad and mouse bindings of the README, as the vehicles and cameras read them:
// through the game's input blackboard, named and enumerated.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/CrossInput.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/window/DeviceInput.h"
#include "tests/support/SdlEvents.h"

using namespace tw;

namespace {
using namespace sdl_events;

// The remaining arguments are the same for each event, so the values expected below depend on the
// event alone.
void Feed(const SDL_Event& e) { DeviceInput::Handle(e, {1, 1}, 720); }

// The blackboard and the device state are static and outlive a test. The table rows press keys
// without letting them go, so without this a key from one row would still be held in the next and
// add to its axis.
void Fresh() {
    Engine::Reset();
    Input::Reset();
    CrossInput::axis.clear();
    CrossInput::button.clear();
    CrossInput::axisn = {};
    DeviceInput::Reset();
}
} // namespace

TEST(BindingsTest, EveryBindingReachesTheAxisTheGameReadsByName) {
    struct Case {
        const char* what;
        SDL_Event event;
        std::string axis;
        float value;
    };
    // Some inputs appear twice because they feed two axes at once: the pad shoulders drive Yaw and
    // Water with opposite signs, and pad X is both Fire3 and brake. Stick forward is negative in
    // SDL but reads as +1 on Pitch, and both ends of the uneven range, -32768 and 32767, give a
    // full 1. The wheel is not limited to 1, so two steps read 2. Mouse movement is scaled by a
    // tenth: 30 gives 3.
    const std::vector<Case> cases{
        {"D", Key(SDL_SCANCODE_D), "Horizontal", 1},
        {"right arrow", Key(SDL_SCANCODE_RIGHT), "Horizontal", 1},
        {"A", Key(SDL_SCANCODE_A), "Horizontal", -1},
        {"left arrow", Key(SDL_SCANCODE_LEFT), "Horizontal", -1},
        {"pad left stick right", PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767), "Horizontal", 1},
        {"pad d-pad left", PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT), "Horizontal", -1},
        {"pad d-pad right", PadButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), "Horizontal", 1},
        {"W", Key(SDL_SCANCODE_W), "Vertical", 1},
        {"up arrow", Key(SDL_SCANCODE_UP), "Vertical", 1},
        {"S", Key(SDL_SCANCODE_S), "Vertical", -1},
        {"down arrow", Key(SDL_SCANCODE_DOWN), "Vertical", -1},
        {"pad right trigger", PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767), "Vertical", 1},
        {"pad left trigger", PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767), "Vertical", -1},
        {"I", Key(SDL_SCANCODE_I), "Pitch", 1},
        {"K", Key(SDL_SCANCODE_K), "Pitch", -1},
        {"pad left stick forward", PadAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768), "Pitch", 1},
        {"pad left stick back", PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 32767), "Pitch", -1},
        {"Q", Key(SDL_SCANCODE_Q), "Yaw", -1},
        {"E", Key(SDL_SCANCODE_E), "Yaw", 1},
        {"pad left shoulder", PadButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER), "Yaw", -1},
        {"pad right shoulder", PadButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), "Yaw", 1},
        {"wheel away", Wheel(2), "CameraZoom", 2},
        {"+", Key(SDL_SCANCODE_EQUALS), "CameraZoom", 1},
        {"keypad -", Key(SDL_SCANCODE_KP_MINUS), "CameraZoom", -1},
        {"J", Key(SDL_SCANCODE_J), "Water", 1},
        {"U", Key(SDL_SCANCODE_U), "Water", -1},
        {"pad left shoulder", PadButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER), "Water", 1},
        {"pad right shoulder", PadButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), "Water", -1},
        {"Left Alt", Key(SDL_SCANCODE_LALT), "Fire2", 1},
        {"right mouse button", MouseButton(SDL_BUTTON_RIGHT), "Fire2", 1},
        {"pad B", PadButton(SDL_CONTROLLER_BUTTON_B), "Fire2", 1},
        {"Left Shift", Key(SDL_SCANCODE_LSHIFT), "Fire3", 1},
        {"middle mouse button", MouseButton(SDL_BUTTON_MIDDLE), "Fire3", 1},
        {"pad X", PadButton(SDL_CONTROLLER_BUTTON_X), "Fire3", 1},
        {"Space", Key(SDL_SCANCODE_SPACE), "Jump", 1},
        {"pad A", PadButton(SDL_CONTROLLER_BUTTON_A), "Jump", 1},
        {"B", Key(SDL_SCANCODE_B), "brake", 1},
        {"pad X", PadButton(SDL_CONTROLLER_BUTTON_X), "brake", 1},
        {"R", Key(SDL_SCANCODE_R), "enginestart", 1},
        {"pad Start", PadButton(SDL_CONTROLLER_BUTTON_START), "enginestart", 1},
        {"C", Key(SDL_SCANCODE_C), "camera", 1},
        {"pad Y", PadButton(SDL_CONTROLLER_BUTTON_Y), "camera", 1},
        {"mouse right", MouseMotion(30, 0), "Mouse X", 3},
        {"mouse left", MouseMotion(-10, 0), "Mouse X", -1},
        {"mouse up (SDL's y grows down)", MouseMotion(0, -20), "Mouse Y", 2},
        {"mouse down", MouseMotion(0, 5), "Mouse Y", -0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        Feed(c.event);
        // Handle takes in the event; the axes are read only after Apply has passed the device
        // state on.
        DeviceInput::Apply();
        EXPECT_FLOAT_EQ(CrossInput::GetAxis(c.axis), c.value) << "named \"" << c.axis << "\"";
        // Only some names have an enumerated twin. The others, such as Throttle, give no value and
        // are checked by name alone. Where there is a twin, both ways of reading must agree,
        // although each has its own store.
        if (std::optional<CrossInput::Axis> a = CrossInput::GetAxisFromName(c.axis)) {
            EXPECT_FLOAT_EQ(CrossInput::GetAxis(*a), c.value) << "enumerated " << c.axis;
        }
    }
}

TEST(BindingsTest, TiltKeysAndTheRightStickTiltTheDevice) {
    struct Case {
        const char* what;
        SDL_Event event;
        float x, y; // sign of the reading's sideways and forward parts (g)
    };
    const std::vector<Case> cases{
        {"H rolls right", Key(SDL_SCANCODE_H), 1, 0},
        {"F rolls left", Key(SDL_SCANCODE_F), -1, 0},
        {"T tips away", Key(SDL_SCANCODE_T), 0, 1},
        {"G tips back", Key(SDL_SCANCODE_G), 0, -1},
        {"right stick right", PadAxis(SDL_CONTROLLER_AXIS_RIGHTX, 32767), 1, 0},
        {"right stick forward", PadAxis(SDL_CONTROLLER_AXIS_RIGHTY, -32768), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        Feed(c.event);
        DeviceInput::Apply();
        // The reading is gravity in g, so a device lying flat would give (0, 0, -1). Tilt moves
        // part of that into x or y.
        Vector3 g = Input::acceleration();
        // 60 degrees of tilt: sin 60 of one g along the tilted side.
        EXPECT_NEAR(g.x, c.x * 0.866f, 1e-3f);
        EXPECT_NEAR(g.y, c.y * 0.866f, 1e-3f);
        // The rest of the one g: cos 60 = 0.5, still pointing down. The length stays 1, since
        // 0.866² + 0.5² = 1.
        EXPECT_NEAR(g.z, -0.5f, 1e-3f);
    }
}

// Levels the player sets and lets go of: the throttle ramps while its key is held and stays; the
// flaps move a notch a press; a scene load shuts both.
TEST(BindingsTest, HeldThrottleAndFlapsStayWhereTheKeysLeftThem) {
    struct Case {
        const char* what;
        SDL_Event down, up;
        int frames; // held for, at 1/60 s
        std::string axis;
        float value;
    };
    // The throttle moves by 0.5 a second: 60 frames give 0.5, 30 frames give 0.25, and 240 frames
    // would give 2 but stop at 1. It stops at 0 as well, so Page Down from shut changes nothing. A
    // flap notch is a third and counts once per press, so holding the key for 30 frames still
    // moves only one notch.
    const std::vector<Case> cases{
        {"Page Up for a second", Key(SDL_SCANCODE_PAGEUP), Key(SDL_SCANCODE_PAGEUP, false), 60, "Throttle", 0.5f},
        {"Page Up for four seconds", Key(SDL_SCANCODE_PAGEUP), Key(SDL_SCANCODE_PAGEUP, false), 240, "Throttle", 1},
        {"pad d-pad up", PadButton(SDL_CONTROLLER_BUTTON_DPAD_UP), PadButton(SDL_CONTROLLER_BUTTON_DPAD_UP, false), 30, "Throttle", 0.25f},
        {"Page Down from shut", Key(SDL_SCANCODE_PAGEDOWN), Key(SDL_SCANCODE_PAGEDOWN, false), 60, "Throttle", 0},
        {"]", Key(SDL_SCANCODE_RIGHTBRACKET), Key(SDL_SCANCODE_RIGHTBRACKET, false), 30, "Flaps", 1.0f / 3},
        {"pad right stick click", PadButton(SDL_CONTROLLER_BUTTON_RIGHTSTICK), PadButton(SDL_CONTROLLER_BUTTON_RIGHTSTICK, false), 30, "Flaps", 1.0f / 3},
        {"[ from up", Key(SDL_SCANCODE_LEFTBRACKET), Key(SDL_SCANCODE_LEFTBRACKET, false), 30, "Flaps", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        Feed(c.down);
        // Registers the press before time advances, so the loop below measures the holding time
        // alone.
        DeviceInput::Apply();
        for (int i = 0; i < c.frames; ++i) {
            // The engine frame moves the clock on, and the Apply after it lets the ramp follow.
            // Applying repeatedly without frames between would not stand for a longer hold.
            Engine::Get().RunFrames(1, 1.0 / 60);
            DeviceInput::Apply();
        }
        Feed(c.up);
        DeviceInput::Apply();
        // Half a second with the key up. A level that sprang back or went on ramping would show in
        // the check below.
        Engine::Get().RunFrames(30, 1.0 / 60);
        DeviceInput::Apply();
        // One frame of ramp is 0.5 / 60, about 0.008, so the tolerance forgives a single frame
        // more or less but not two.
        EXPECT_NEAR(CrossInput::GetAxis(c.axis), c.value, 0.01f) << "kept after the key was let go";
        // Clears what the store holds under this name, so that anything still read after the scene
        // load would have to be the level kept for the device.
        CrossInput::SetAxis(c.axis, 0);
        // The handler is called directly on a local object, which tests the reset without loading
        // a scene.
        CrossInput input;
        input.OnSceneLoaded(Engine::Get().activeScene());
        EXPECT_FLOAT_EQ(CrossInput::GetAxis(c.axis), 0) << "a new scene starts shut";
    }
}

TEST(BindingsTest, NamedAxesAddTheDeviceToWhatTheControlsWrote) {
    Fresh();
    CrossInput::SetAxis("Pitch", 0.25f); // a yoke held a little forward
    Feed(Key(SDL_SCANCODE_K));
    DeviceInput::Apply();
    // The key gives -1 and the yoke 0.25, and the two are summed: -0.75. As the device's share is
    // never written into the store, letting the key go brings back exactly 0.25.
    EXPECT_FLOAT_EQ(CrossInput::GetAxis("Pitch"), -0.75f);
    EXPECT_FLOAT_EQ(CrossInput::axis["Pitch"], 0.25f) << "the store keeps the control's own value";
    Feed(Key(SDL_SCANCODE_K, false));
    DeviceInput::Apply();
    EXPECT_FLOAT_EQ(CrossInput::GetAxis("Pitch"), 0.25f);
}

TEST(BindingsTest, MouseMovementLastsItsFrameHoweverOftenItIsApplied) {
    Fresh();
    Feed(MouseMotion(40, 0));
    DeviceInput::Apply();
    // The second Apply must neither add the movement again, which would read 8, nor treat it as
    // used up, which would read 0.
    DeviceInput::Apply(); // a script's key in the same frame
    EXPECT_FLOAT_EQ(CrossInput::GetAxis("Mouse X"), 4);
    // The new frame is what ends the movement. No event says that a mouse has stopped, so the
    // value has to expire by itself.
    Engine::Get().RunFrames(1);
    DeviceInput::Apply();
    EXPECT_FLOAT_EQ(CrossInput::GetAxis("Mouse X"), 0) << "a still mouse in the next frame";
}

// No window: nothing has reset the device state, as in a headless scripted run.
TEST(BindingsTest, KeysPressedByNameLeaveWhatAScriptSetAlone) {
    Engine::Reset();
    Input::Reset();
    // A tilt and an axis value that no key here produces, so that any overwriting by the key
    // presses below would be noticed.
    Input::SetAcceleration({0.3f, 0, -0.95f});
    Input::SetAxis("Vertical", 0.4f);
    // Unknown names are turned down by both calls, so a script can check a name first or rely on
    // the result of the press.
    EXPECT_FALSE(DeviceInput::IsKey("no such key"));
    EXPECT_FALSE(DeviceInput::PressKey("no such key", true));
    // Names match whatever their case: "Left" is accepted here and "left" is pressed below.
    ASSERT_TRUE(DeviceInput::IsKey("Left"));
    ASSERT_TRUE(DeviceInput::PressKey("left", true));
    // No Apply is called here: a press by name shows on the axis at once, and so does the release
    // further down.
    EXPECT_FLOAT_EQ(CrossInput::horizontal(), -1);
    EXPECT_TRUE(Input::GetKey("left"));
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.4f) << "a key does not reset the other axes";
    EXPECT_EQ(Input::acceleration(), Vector3(0.3f, 0, -0.95f)) << "nor the tilt";
    ASSERT_TRUE(DeviceInput::PressKey("left", false));
    EXPECT_FLOAT_EQ(CrossInput::horizontal(), 0);
    ASSERT_TRUE(DeviceInput::PressKey("escape", true));
    EXPECT_TRUE(Input::GetKey("escape")) << "the back key";
}
