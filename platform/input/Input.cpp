/*
 * Holds one process-wide table of keys, buttons, axes and tilt, which the setters fill and the
 * getters query by name. Keys and buttons share the same helpers: a write stamps the frame number
 * of a change, and the down and up queries compare that stamp with the current Time::frameCount().
 * An edge therefore lapses by itself when the counter moves on, with no per-frame clearing.
 */
#include "platform/input/Input.h"

#include <cmath>
#include <unordered_map>

#include "platform/engine/Time.h"

namespace tw {
namespace {
struct KeyState {
    bool down = false;
    int64_t pressedFrame = -1;
    int64_t releasedFrame = -1;
};
struct InputState {
    std::unordered_map<std::string, KeyState> keys;
    std::unordered_map<std::string, KeyState> buttons;
    std::unordered_map<std::string, float> axes;
    Vector3 acceleration;
};
// Built on first use, so code running during static initialisation can already call Input.
InputState& S() {
    static InputState s;
    return s;
}

// Uses find, as operator[] would add the queried name and ForEachKey would then report it as
// written.
bool Held(const std::unordered_map<std::string, KeyState>& map, const std::string& name) {
    auto it = map.find(name);
    return it != map.end() && it->second.down;
}

bool PressedNow(const std::unordered_map<std::string, KeyState>& map, const std::string& name) {
    auto it = map.find(name);
    return it != map.end() && it->second.pressedFrame == Time::frameCount();
}

bool ReleasedNow(const std::unordered_map<std::string, KeyState>& map, const std::string& name) {
    auto it = map.find(name);
    return it != map.end() && it->second.releasedFrame == Time::frameCount();
}

void Press(std::unordered_map<std::string, KeyState>& map, const std::string& name, bool down) {
    KeyState& k = map[name];
    // A repeated write keeps the first stamp: down in frame 10 and again in 11 counts as pressed
    // in frame 10. Down and up within frame 10 makes both edge queries true while Held is false.
    if (k.down == down) return;
    k.down = down;
    (down ? k.pressedFrame : k.releasedFrame) = Time::frameCount();
}
} // namespace

bool Input::GetKey(const std::string& key) { return Held(S().keys, key); }
bool Input::GetKeyDown(const std::string& key) { return PressedNow(S().keys, key); }
bool Input::GetKeyUp(const std::string& key) { return ReleasedNow(S().keys, key); }
void Input::SetKey(const std::string& key, bool down) { Press(S().keys, key, down); }

bool Input::GetButton(const std::string& button) { return Held(S().buttons, button); }
bool Input::GetButtonDown(const std::string& button) { return PressedNow(S().buttons, button); }
bool Input::GetButtonUp(const std::string& button) { return ReleasedNow(S().buttons, button); }
void Input::SetButton(const std::string& button, bool down) { Press(S().buttons, button, down); }

float Input::GetAxis(const std::string& name) {
    auto it = S().axes.find(name);
    return it == S().axes.end() ? 0.0f : it->second;
}

// A NaN or infinite value is stored as 0, so it cannot spread into the reader's arithmetic.
void Input::SetAxis(const std::string& name, float value) { S().axes[name] = std::isfinite(value) ? value : 0.0f; }

Vector3 Input::acceleration() { return S().acceleration; }

void Input::SetAcceleration(const Vector3& g) { S().acceleration = g; }

// Drops the stamps too, so a key held at this point never reports a release.
void Input::Reset() { S() = InputState{}; }

namespace {
// The visitor runs while the live map is walked, in no fixed order. It must not write new names or
// reset, since an insertion can rehash the map and invalidate the loop.
void Visit(const std::unordered_map<std::string, KeyState>& map, const Input::PressVisitor& visit) {
    for (const auto& [name, k] : map) visit(name, k.down, k.pressedFrame, k.releasedFrame);
}
} // namespace

void Input::ForEachKey(const PressVisitor& visit) { Visit(S().keys, visit); }
void Input::ForEachButton(const PressVisitor& visit) { Visit(S().buttons, visit); }

void Input::ForEachAxis(const std::function<void(const std::string& name, float value)>& visit) {
    for (const auto& [name, value] : S().axes) visit(name, value);
}

} // namespace tw
