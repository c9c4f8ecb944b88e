// SDL events as the window feeds them to the game's input, without a window.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/window/DeviceInput.h"
#include "tests/support/SdlEvents.h"

using namespace tw;

namespace {
using namespace sdl_events;

// The same two extra arguments go in with every event, so cases differ only in the events they
// list.
void Feed(const SDL_Event& e) { DeviceInput::Handle(e, {1, 1}, 240); }
} // namespace

// Handle takes events in and Apply turns what is held into axes and buttons, so those are read
// only after Apply; the key checks at the end read GetKey straight after Feed.
TEST(WindowInputTest, KeysAndPadsDriveThePlatformAxesButtonsAndTilt) {
    Engine::Reset();
    Input::Reset();
    DeviceInput::Reset();
    EXPECT_EQ(Input::acceleration(), Vector3(0, 0, -1)) << "a device at rest lies flat";

    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        std::string axis;
        float value;
    };
    // The capped case adds 1 from W and 1 from the full trigger and still expects 1, not 2. SDL
    // counts a stick pushed forward as negative, so -32768 must come out as +1. An offset of 3000
    // is about 0.09 of full travel.
    std::vector<Case> cases = {
        {"D steers right", {Key(SDL_SCANCODE_D, SDLK_d, true)}, "Horizontal", 1},
        {"left and right cancel", {Key(SDL_SCANCODE_D, SDLK_d, true), Key(SDL_SCANCODE_LEFT, SDLK_LEFT, true)}, "Horizontal", 0},
        {"W and the right trigger add up, capped", {Key(SDL_SCANCODE_W, SDLK_w, true), PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767)}, "Vertical", 1},
        {"the left trigger brakes", {PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767)}, "Vertical", -1},
        {"stick forward pitches up", {PadAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768)}, "Pitch", 1},
        {"a small stick offset is dead", {PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 3000)}, "Horizontal", 0},
        {"the right shoulder yaws", {PadButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true)}, "Yaw", 1},
        {"space is Jump, as an axis too", {Key(SDL_SCANCODE_SPACE, SDLK_SPACE, true)}, "Jump", 1},
        {"pad B is Fire2", {PadButton(SDL_CONTROLLER_BUTTON_B, true)}, "Fire2", 1},
    };
    for (const Case& c : cases) {
        // Without this, the W of one case would still be held in the next and spoil the -1
        // expected of the left trigger.
        DeviceInput::Reset();
        for (const SDL_Event& e : c.events) Feed(e);
        DeviceInput::Apply();
        EXPECT_FLOAT_EQ(Input::GetAxis(c.axis), c.value) << c.what;
    }
    DeviceInput::Reset();
    Feed(PadButton(SDL_CONTROLLER_BUTTON_A, true));
    DeviceInput::Apply();
    EXPECT_TRUE(Input::GetButton("Jump"));
    EXPECT_TRUE(Input::GetButtonDown("Jump"));

    // Values a script wrote stay until a device moves them.
    DeviceInput::Reset();
    Input::SetAxis("Horizontal", 0.4f);
    // No event came in since the reset, so Apply must not write a neutral 0 over the script's 0.4.
    DeviceInput::Apply();
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.4f);

    // The right stick tilts the virtual device; the reading stays one g.
    Feed(PadAxis(SDL_CONTROLLER_AXIS_RIGHTX, 32767));
    DeviceInput::Apply();
    Vector3 g = Input::acceleration();
    // With a length of one and x above 0.8, less than 0.6 is left for z, which still has to point
    // down.
    EXPECT_NEAR(g.magnitude(), 1, 1e-5f);
    EXPECT_GT(g.x, 0.8f) << "rolled right";
    EXPECT_LT(g.z, 0);

    // Escape and the pad's Back are one back key: it is held while either is.
    Feed(Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true));
    Feed(PadButton(SDL_CONTROLLER_BUTTON_BACK, true));
    // Escape goes up first while Back is still down, so a single shared flag cleared by either
    // release would fail here.
    Feed(Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false));
    EXPECT_TRUE(Input::GetKey("escape"));
    Feed(PadButton(SDL_CONTROLLER_BUTTON_BACK, false));
    EXPECT_FALSE(Input::GetKey("escape"));
    Feed(Key(SDL_SCANCODE_A, SDLK_a, true));
    EXPECT_TRUE(Input::GetKey("a")) << "keys go by lower-case name";
    DeviceInput::ReleaseAll();
    EXPECT_FALSE(Input::GetKey("a")) << "losing focus lets go";
}
