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
    std::unordered_map<std::string, float> axes;
    Vector3 acceleration;
};
InputState& S() {
    static InputState s;
    return s;
}
} // namespace

bool Input::GetKey(const std::string& key) {
    auto it = S().keys.find(key);
    return it != S().keys.end() && it->second.down;
}

bool Input::GetKeyDown(const std::string& key) {
    auto it = S().keys.find(key);
    return it != S().keys.end() && it->second.pressedFrame == Time::frameCount();
}

bool Input::GetKeyUp(const std::string& key) {
    auto it = S().keys.find(key);
    return it != S().keys.end() && it->second.releasedFrame == Time::frameCount();
}

void Input::SetKey(const std::string& key, bool down) {
    KeyState& k = S().keys[key];
    if (k.down == down) return;
    k.down = down;
    (down ? k.pressedFrame : k.releasedFrame) = Time::frameCount();
}

float Input::GetAxis(const std::string& name) {
    auto it = S().axes.find(name);
    return it == S().axes.end() ? 0.0f : it->second;
}

void Input::SetAxis(const std::string& name, float value) { S().axes[name] = std::isfinite(value) ? value : 0.0f; }

Vector3 Input::acceleration() { return S().acceleration; }

void Input::SetAcceleration(const Vector3& g) { S().acceleration = g; }

void Input::Reset() { S() = InputState{}; }

} // namespace tw
