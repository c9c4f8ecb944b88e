/*
 * Turns SDL events into the named axes, buttons, keys and tilt of Input, and into pointer input
 * for UIEvents. Handle passes keys and pointers on at once, but for most axes and buttons it only
 * records device state in the shared State. Apply then runs Flush, which combines keyboard, mouse
 * and pads into one value per name and writes those that changed. Events of a frame should
 * therefore be handled before Apply. Throttle and flaps differ: their level is kept in Input
 * itself and is only stepped from here.
 */
#include "platform/window/DeviceInput.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>

#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/math/Mathf.h"
#include "platform/ui/UIEvents.h"

namespace tw {
namespace {

struct Pad {
    SDL_GameController* controller = nullptr;
    float axes[SDL_CONTROLLER_AXIS_MAX] = {};     // -1..1, dead zone applied
    bool buttons[SDL_CONTROLLER_BUTTON_MAX] = {};
};

// What was last written; a name not written yet counts as at rest (0, released, lying flat), so
// the first Apply of a run without a window leaves what a script set alone.
struct Written {
    std::map<std::string, float> axes;
    std::map<std::string, bool> buttons;
    // The same vector Flush computes with no tilt input, so an untouched device writes nothing.
    Vector3 tilt{0, 0, -1}; // (g)
};

struct State {
    // Keyed by physical key, so the bindings do not move with the keyboard layout; ReleaseAll uses
    // the stored name to let go of the key it reported.
    std::map<SDL_Scancode, std::string> held; // and the key name it went down under
    std::map<SDL_JoystickID, Pad> pads;
    // Kept apart from padBack because both feed the one key "escape"; see WriteBack.
    bool keyboardBack = false;
    bool padBack = false;
    // SDL numbers the buttons from 1, so four slots are needed for three buttons.
    bool mouseButtons[4] = {};  // left, middle, right by SDL number
    int64_t motionFrame = -1;   // the frame whose movement the next three hold
    float mouseDx = 0;          // (px) this frame, right positive
    float mouseDy = 0;          // (px) this frame, up positive
    float wheel = 0;            // notches this frame, away from the player positive
    int64_t throttleFrame = -1; // the frame whose time the held throttle has taken in
    std::map<SDL_FingerID, int> fingers;
    // The mouse is finger 0, so touches start at 1. Numbers are not reused until Reset.
    int nextFinger = 1;
    Written written;
};

State& S() {
    static State s;
    return s;
}

std::string KeyName(SDL_Keycode key) {
    std::string name = SDL_GetKeyName(key);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // the bytes of a non-ASCII key name can be.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Mouse movement is per frame; it starts from zero in each new frame, so a second Apply in the
// same frame (a script's key) writes the same movement again instead of none.
void MotionOfThisFrame() {
    State& s = S();
    // Both the mouse events and Flush come through here, and the first call in a frame clears the
    // sums. Without the call in Flush, a frame with no mouse event would repeat the last movement.
    if (s.motionFrame == Time::frameCount()) return;
    s.motionFrame = Time::frameCount();
    s.mouseDx = s.mouseDy = s.wheel = 0;
}

float Held(SDL_Scancode code) { return S().held.count(code) ? 1.0f : 0.0f; }

// Adds up all pads, so the sum can pass 1 and the callers clamp it.
float PadAxis(SDL_GameControllerAxis axis) {
    float sum = 0;
    for (auto& [id, pad] : S().pads) sum += pad.axes[axis];
    return sum;
}

float PadButton(SDL_GameControllerButton button) {
    for (auto& [id, pad] : S().pads) {
        if (pad.buttons[button]) return 1;
    }
    return 0;
}

// Rescales what lies beyond the dead zone so the output starts at 0 instead of jumping. With a
// dead zone of 0.2, for example, 0.6 becomes 0.4 / 0.8 = 0.5, and full deflection stays 1. The
// lower bound is needed because -32768 / 32767 falls just below -1.
float StickValue(Sint16 raw) {
    float v = std::max(static_cast<float>(raw) / 32767.0f, -1.0f);
    float a = std::fabs(v);
    if (a < DeviceInput::kDeadZone) return 0;
    return std::copysign((a - DeviceInput::kDeadZone) / (1 - DeviceInput::kDeadZone), v);
}

float Clamp1(float v) { return Mathf::Clamp(v, -1.0f, 1.0f); }

// The held throttle and the flaps are levels the device keeps where the player left them; they
// live in the platform's axis itself, so whatever zeroes it (a scene load) starts them again from 0.
void RaiseThrottle() {
    State& s = S();
    // Flush can run several times in a frame, and the frame's time must count only once. The frame
    // is marked even when nothing is held, so a key pressed later in it starts to count in the
    // next one.
    if (s.throttleFrame == Time::frameCount()) return;
    s.throttleFrame = Time::frameCount();
    float dir = Held(SDL_SCANCODE_PAGEUP) - Held(SDL_SCANCODE_PAGEDOWN) +
                PadButton(SDL_CONTROLLER_BUTTON_DPAD_UP) - PadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    // Writes nothing while idle, so a level set by a script stays.
    if (dir == 0) return;
    // Unscaled time keeps the lever moving at the same rate whatever the game's time scale is.
    float level = Mathf::Clamp01(Input::GetAxis("Throttle") + Clamp1(dir) * DeviceInput::kThrottleRate * Time::unscaledDeltaTime());
    Input::SetAxis("Throttle", level);
}

// Moves the level by whole notches and stops at 0 and 1. If there were four notches, one step from
// 0.5 would give 0.75, and a step up from 1 would stay at 1.
void StepFlaps(int notches) {
    float level = Input::GetAxis("Flaps") + static_cast<float>(notches) / DeviceInput::kFlapNotches;
    Input::SetAxis("Flaps", Mathf::Clamp01(level));
}

// Compares with the value last written here, not with what Input holds now. An axis set by a
// script thus survives until the device's own value changes: with no key held, 0 equals the last 0
// and nothing is written. With force the value is written regardless.
void WriteAxis(const std::string& name, float value, bool force) {
    auto& last = S().written.axes;
    auto it = last.find(name);
    if (!force && (it == last.end() ? 0.0f : it->second) == value) return;
    last[name] = value;
    Input::SetAxis(name, value);
}

// Follows the same rule as WriteAxis, with a name not yet written counting as released.
void WriteButton(const std::string& name, bool down, bool force) {
    auto& last = S().written.buttons;
    auto it = last.find(name);
    if (!force && (it != last.end() && it->second) == down) return;
    last[name] = down;
    Input::SetButton(name, down);
    // Pedal set-ups read these as axes too.
    Input::SetAxis(name, down ? 1.0f : 0.0f);
}

// The key is down while either source holds it, so letting go of the keyboard's Escape does not
// release it under a held pad button.
void WriteBack() { Input::SetKey("escape", S().keyboardBack || S().padBack); }

// Any type that is neither a press nor a release counts as movement.
void Pointer(int finger, const Vector2& pos, Uint32 type) {
    if (type == SDL_MOUSEBUTTONDOWN || type == SDL_FINGERDOWN) UIEvents::PointerDown(finger, pos);
    else if (type == SDL_MOUSEBUTTONUP || type == SDL_FINGERUP) UIEvents::PointerUp(finger, pos);
    else UIEvents::PointerMove(finger, pos);
}

// Each source adds to a sum, so opposite inputs cancel and doubled ones are clamped: D and A give
// 0, D and the right arrow give 2 and are written as 1.
void Flush(bool force) {
    MotionOfThisFrame();
    State& s = S();
    float horizontal = Held(SDL_SCANCODE_D) + Held(SDL_SCANCODE_RIGHT) - Held(SDL_SCANCODE_A) -
                       Held(SDL_SCANCODE_LEFT) + PadAxis(SDL_CONTROLLER_AXIS_LEFTX) +
                       PadButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) - PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    float vertical = Held(SDL_SCANCODE_W) + Held(SDL_SCANCODE_UP) - Held(SDL_SCANCODE_S) - Held(SDL_SCANCODE_DOWN) +
                     PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT) - PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    // SDL's stick y grows downwards; pushing forward is positive here.
    float pitch = Held(SDL_SCANCODE_I) - Held(SDL_SCANCODE_K) - PadAxis(SDL_CONTROLLER_AXIS_LEFTY);
    float yaw = Held(SDL_SCANCODE_E) - Held(SDL_SCANCODE_Q) + PadButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER) -
                PadButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    // Left unclamped, as several wheel notches in one frame should zoom further than one.
    float zoom = s.wheel + Held(SDL_SCANCODE_EQUALS) + Held(SDL_SCANCODE_KP_PLUS) - Held(SDL_SCANCODE_MINUS) -
                 Held(SDL_SCANCODE_KP_MINUS);
    // The amphibious car's tanks: flooding (down) positive. It reads no yaw, so it shares the shoulders.
    float water = Held(SDL_SCANCODE_J) - Held(SDL_SCANCODE_U) + PadButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER) -
                  PadButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    RaiseThrottle();
    WriteAxis("Horizontal", Clamp1(horizontal), force);
    WriteAxis("Vertical", Clamp1(vertical), force);
    WriteAxis("Pitch", Clamp1(pitch), force);
    WriteAxis("Yaw", Clamp1(yaw), force);
    WriteAxis("CameraZoom", zoom, force);
    WriteAxis("Water", Clamp1(water), force);
    WriteAxis("Mouse X", s.mouseDx * DeviceInput::kMouseScale, force);
    WriteAxis("Mouse Y", s.mouseDy * DeviceInput::kMouseScale, force);
    WriteButton("Fire2", Held(SDL_SCANCODE_LALT) > 0 || s.mouseButtons[SDL_BUTTON_RIGHT] ||
                             PadButton(SDL_CONTROLLER_BUTTON_B) > 0, force);
    WriteButton("Fire3", Held(SDL_SCANCODE_LSHIFT) > 0 || s.mouseButtons[SDL_BUTTON_MIDDLE] ||
                             PadButton(SDL_CONTROLLER_BUTTON_X) > 0, force);
    WriteButton("Jump", Held(SDL_SCANCODE_SPACE) > 0 || PadButton(SDL_CONTROLLER_BUTTON_A) > 0, force);
    // A kit aircraft's wheel brakes, starter and camera switch.
    WriteButton("brake", Held(SDL_SCANCODE_B) > 0 || PadButton(SDL_CONTROLLER_BUTTON_X) > 0, force);
    WriteButton("enginestart", Held(SDL_SCANCODE_R) > 0 || PadButton(SDL_CONTROLLER_BUTTON_START) > 0, force);
    WriteButton("camera", Held(SDL_SCANCODE_C) > 0 || PadButton(SDL_CONTROLLER_BUTTON_Y) > 0, force);

    // The virtual device: roll to the right and tip the top edge away from the player.
    float roll = Clamp1(Held(SDL_SCANCODE_H) - Held(SDL_SCANCODE_F) + PadAxis(SDL_CONTROLLER_AXIS_RIGHTX)) *
                 DeviceInput::kTiltAngle * Mathf::Deg2Rad;
    float tip = Clamp1(Held(SDL_SCANCODE_T) - Held(SDL_SCANCODE_G) - PadAxis(SDL_CONTROLLER_AXIS_RIGHTY)) *
                DeviceInput::kTiltAngle * Mathf::Deg2Rad;
    // The gravity direction for the two angles, always of length 1. Level gives (0, 0, -1); a tip
    // of 30 degrees without roll would give about (0, 0.5, -0.87).
    Vector3 tilt(std::sin(roll) * std::cos(tip), std::sin(tip), -std::cos(roll) * std::cos(tip));
    if (force || tilt != s.written.tilt) {
        s.written.tilt = tilt;
        Input::SetAcceleration(tilt);
    }
}
} // namespace

// Closes the pads before the state that holds their handles is replaced. Flush does not write the
// flaps at all and the throttle only while an input moves it, so both are zeroed here. The forced
// Flush is needed because the fresh Written counts names as already at rest and would skip them.
void DeviceInput::Reset() {
    State& s = S();
    for (auto& [id, pad] : s.pads) {
        // An axis or button event can create a pad entry that has no controller.
        if (pad.controller) SDL_GameControllerClose(pad.controller);
    }
    s = State{};
    Input::SetAxis("Throttle", 0);
    Input::SetAxis("Flaps", 0);
    Flush(true);
    WriteBack();
}

// Lets go of everything held but keeps the pads open. Keys and pointers are released at once,
// while axes and buttons return to rest in the next Apply.
void DeviceInput::ReleaseAll() {
    State& s = S();
    for (const auto& [code, name] : s.held) {
        // Escape is left to WriteBack, which runs once both of its sources are cleared.
        if (name != "escape") Input::SetKey(name, false);
    }
    s.held.clear();
    s.keyboardBack = false;
    for (auto& [id, pad] : s.pads) {
        std::fill(std::begin(pad.axes), std::end(pad.axes), 0.0f);
        std::fill(std::begin(pad.buttons), std::end(pad.buttons), false);
    }
    s.padBack = false;
    WriteBack();
    // Off-screen, so a release there clicks nothing.
    if (s.mouseButtons[SDL_BUTTON_LEFT]) UIEvents::PointerUp(0, {-1, -1});
    std::fill(std::begin(s.mouseButtons), std::end(s.mouseButtons), false);
    for (auto& [id, finger] : s.fingers) UIEvents::PointerUp(finger, {-1, -1});
    s.fingers.clear();
}

void DeviceInput::Handle(const SDL_Event& e, const Vector2& scale, float drawableHeight) {
    State& s = S();
    // SDL's y grows downwards from the top, the UI's upwards from the bottom. With a scale of 2
    // and a height of 1200, a window y of 100 becomes 1200 - 200 = 1000.
    auto toScreen = [&](float x, float y) { return Vector2(x * scale.x, drawableHeight - y * scale.y); };
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        bool down = e.type == SDL_KEYDOWN;
        // Auto-repeat is dropped so that holding a bracket key moves the flaps by one notch only.
        if (e.key.repeat) break;
        std::string name = KeyName(e.key.keysym.sym);
        if (down) s.held[e.key.keysym.scancode] = name;
        else s.held.erase(e.key.keysym.scancode);
        if (down && e.key.keysym.scancode == SDL_SCANCODE_RIGHTBRACKET) StepFlaps(1);
        if (down && e.key.keysym.scancode == SDL_SCANCODE_LEFTBRACKET) StepFlaps(-1);
        if (name == "escape") {
            s.keyboardBack = down;
            WriteBack();
        } else if (!name.empty()) {
            Input::SetKey(name, down);
        }
        break;
    }
    case SDL_MOUSEMOTION:
        // SDL also makes mouse events out of touches; the touch arrives as a finger event, so
        // taking both would deliver it twice.
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        MotionOfThisFrame();
        s.mouseDx += static_cast<float>(e.motion.xrel) * scale.x;
        s.mouseDy -= static_cast<float>(e.motion.yrel) * scale.y;
        // The UI gets mouse movement only during a left press, so there is no hover.
        if (s.mouseButtons[SDL_BUTTON_LEFT]) {
            Pointer(0, toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), e.type);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // Higher button numbers would index past the end of mouseButtons.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button > 3) break;
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        s.mouseButtons[e.button.button] = down;
        if (e.button.button == SDL_BUTTON_LEFT) {
            Pointer(0, toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), e.type);
        }
        break;
    }
    case SDL_MOUSEWHEEL:
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        MotionOfThisFrame();
        // With flipped scrolling SDL reports the opposite sign, and negating it restores the
        // direction that wheel promises.
        s.wheel += static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Touch positions are fractions of the window.
        Vector2 pos(e.tfinger.x * scale.x, drawableHeight * (1 - e.tfinger.y));
        auto it = s.fingers.find(e.tfinger.fingerId);
        if (e.type == SDL_FINGERDOWN) {
            // A repeated down for a known touch keeps its number.
            if (it == s.fingers.end()) it = s.fingers.emplace(e.tfinger.fingerId, s.nextFinger++).first;
        } else if (it == s.fingers.end()) {
            // A touch that ReleaseAll has already let go of ends up here, and the rest of its
            // events are ignored.
            break;
        }
        Pointer(it->second, pos, e.type);
        // Comes after Pointer, which still needs the number stored in the entry.
        if (e.type == SDL_FINGERUP) s.fingers.erase(it);
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
            // The added event carries a device index, while later events carry the instance id, so
            // the map is keyed by the latter.
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            // Opening a controller that is already open only adds a reference, which this close
            // gives back.
            if (s.pads.count(id)) SDL_GameControllerClose(c);
            else s.pads[id].controller = c;
        }
        break;
    case SDL_CONTROLLERDEVICEREMOVED: {
        auto it = s.pads.find(e.cdevice.which);
        if (it != s.pads.end()) {
            if (it->second.controller) SDL_GameControllerClose(it->second.controller);
            if (it->second.buttons[SDL_CONTROLLER_BUTTON_BACK]) {
                s.padBack = false;
                WriteBack();
            }
            // The pad's axes and buttons vanish with its entry, so the next Apply no longer counts
            // them.
            s.pads.erase(it);
        }
        break;
    }
    case SDL_CONTROLLERAXISMOTION:
        if (e.caxis.axis < SDL_CONTROLLER_AXIS_MAX) {
            bool trigger = e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
            float v = StickValue(e.caxis.value);
            // Triggers rest at 0 and are kept from going negative, since Flush subtracts one from
            // the other.
            s.pads[e.caxis.which].axes[e.caxis.axis] = trigger ? std::max(v, 0.0f) : v;
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (e.cbutton.button < SDL_CONTROLLER_BUTTON_MAX) {
            bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            s.pads[e.cbutton.which].buttons[e.cbutton.button] = down;
            if (down && e.cbutton.button == SDL_CONTROLLER_BUTTON_RIGHTSTICK) StepFlaps(1);
            if (down && e.cbutton.button == SDL_CONTROLLER_BUTTON_LEFTSTICK) StepFlaps(-1);
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK) {
                // Asks all pads again, so releasing the button on one does not end a press held on
                // another.
                s.padBack = PadButton(SDL_CONTROLLER_BUTTON_BACK) > 0;
                WriteBack();
            }
        }
        break;
    default:
        break;
    }
}

void DeviceInput::Apply() { Flush(false); }

bool DeviceInput::IsKey(const std::string& name) { return SDL_GetScancodeFromName(name.c_str()) != SDL_SCANCODE_UNKNOWN; }

// Feeds a made-up key event through Handle, so a script's key follows the same path as a real one,
// and then applies it at once instead of waiting for the next Apply. An unknown name changes
// nothing and returns false.
bool DeviceInput::PressKey(const std::string& name, bool down) {
    SDL_Scancode code = SDL_GetScancodeFromName(name.c_str());
    if (code == SDL_SCANCODE_UNKNOWN) return false;
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    // From SDL's own table, not the window's layout: the bindings go by scancode anyway.
    e.key.keysym.sym = SDL_GetKeyFromName(name.c_str());
    // Scale and height are used only for pointer events, so any values will do here.
    Handle(e, {1, 1}, 0);
    Apply();
    return true;
}

} // namespace tw
