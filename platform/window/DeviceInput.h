#pragma once
#include <SDL.h>

#include <string>

#include "platform/math/Vector.h"

namespace tw {

// Turns SDL's keyboard, mouse, touch and game-controller events into tw::Input's keys, axes, buttons
// and tilt, and into the UI's pointer fingers (the mouse is finger 0, touches count up from 1).
//
// Keyboard: A/D and Left/Right "Horizontal"; W/S and Up/Down "Vertical"; I/K "Pitch"; Q/E "Yaw";
// +/- and the wheel "CameraZoom"; Page Up/Page Down raise and lower the held "Throttle"; J/U flood
// and blow the amphibious car's tanks ("Water"); ]/[ lower and raise the "Flaps" a notch; Left Alt (or the right mouse button) "Fire2"; Left Shift (or the
// middle button) "Fire3"; Space "Jump"; F/H roll and T/G pitch the virtual device for tilt.
// Game pad: left stick "Horizontal" and "Pitch"; right and left triggers "Vertical" up and down;
// shoulders "Yaw" and "Water"; d-pad left/right "Horizontal" and up/down the held "Throttle"; right and
// left stick clicks the "Flaps" down and up a notch; A "Jump", B "Fire2",
// X "Fire3", Back the back key ("escape"); the right stick tilts the virtual device.
// The mouse's movement is "Mouse X" and "Mouse Y" (0.1 per pixel, up positive).
class DeviceInput {
public:
    // Forgets every held key and pad, and writes the rest state: axes 0, tilt flat (0, 0, -1).
    static void Reset();
    // `scale` turns window coordinates into drawable pixels; `drawableHeight` (px) flips y to bottom-up.
    static void Handle(const SDL_Event& event, const Vector2& scale, float drawableHeight);
    // Writes the axes, buttons and tilt whose device value changed since the last call, so values a
    // script set stay until a device moves them. Once per frame, after the events.
    static void Apply();
    // Lets go of every key and pointer, as when the window loses focus.
    static void ReleaseAll();
    // SDL's key names ("d", "left", "space", "escape"), in any case.
    static bool IsKey(const std::string& name);
    // Presses or lets go of a key by name as the keyboard would, with the bindings above, and writes
    // what changed at once (scripts; also without a window). False for a name that is no key.
    static bool PressKey(const std::string& name, bool down);

    static constexpr float kTiltAngle = 60;    // (deg) of virtual device tilt at full stick or key
    static constexpr float kDeadZone = 0.15f;  // share of stick travel that reads zero
    static constexpr float kMouseScale = 0.1f; // axis units per pixel of mouse movement
    static constexpr float kThrottleRate = 0.5f; // (1/s) held throttle change while its key is held
    static constexpr int kFlapNotches = 3;       // steps from flaps up to full flaps
};

} // namespace tw
