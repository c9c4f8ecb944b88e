#include "input/CrossInput.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"

using namespace tw;

Ref<CrossInput> CrossInput::instance;
std::unordered_map<std::string, float> CrossInput::axis;
std::unordered_map<std::string, CrossInput::Button> CrossInput::button;
std::array<float, 4> CrossInput::axisn{};

namespace {
// A control that computes a NaN must not hand it on to every vehicle.
float Finite(float value, const std::string& name) {
    if (std::isfinite(value)) return value;
    Log::Warning("CrossInput: axis \"" + name + "\" was given a value that is not a number; using 0");
    return 0.0f;
}
} // namespace

void CrossInput::SetAxis(const std::string& v, float value) { axis[v] = Finite(value, v); }

float CrossInput::GetAxis(const std::string& v) { return axis.try_emplace(v, 0.0f).first->second + Input::GetAxis(v); }

void CrossInput::SetAxis(Axis a, float val) { axisn[static_cast<size_t>(a)] = Finite(val, NameOf(a)); }

float CrossInput::GetAxis(Axis a) { return axisn[static_cast<size_t>(a)] + Input::GetAxis(NameOf(a)); }

void CrossInput::SetSteering(float value) {
    SetAxis("Horizontal", value);
    SetAxis(Axis::Horizontal, value);
}

const char* CrossInput::NameOf(Axis a) { return EnumNames<Axis>::names[static_cast<size_t>(a)]; }

std::optional<CrossInput::Axis> CrossInput::GetAxisFromName(const std::string& name) {
    const auto& names = EnumNames<Axis>::names;
    for (size_t i = 0; i < names.size(); ++i) {
        if (name == names[i]) return static_cast<Axis>(i);
    }
    return std::nullopt;
}

void CrossInput::SetButtonDown(const std::string& v) {
    Button& b = button[v];
    b.down = true;
    b.frame = Time::frameCount();
}

void CrossInput::SetButtonUp(const std::string& v) { button[v].down = false; }

bool CrossInput::GetButton(const std::string& v) { return button[v].down; }

bool CrossInput::GetButtonDown(const std::string& v) {
    const Button& b = button[v];
    return b.frame != Button::never && Time::frameCount() == b.frame + 1;
}

void CrossInput::Start() {
    // Level scenes carry one for playing them straight away; coming from the garage, the one
    // already kept across loads does the work, and keeping this one too would add one per load.
    // The kept one is remembered, so a scene of many does not make each search all the others.
    static Ref<CrossInput> kept;
    CrossInput* other = kept.get();
    if (other && other != this && other->gameObject()->scene() && other->gameObject()->scene()->persistent()) {
        Destroy(this);
        return;
    }
    kept = this;
    DontDestroyOnLoad(gameObject());
}

void CrossInput::OnSceneLoaded(const Scene&) {
    for (auto& [name, value] : axis) value = 0.0f;
    // The device's held levels too: a new scene starts with the throttle shut and the flaps up.
    Input::SetAxis("Throttle", 0);
    Input::SetAxis("Flaps", 0);
}

TW_COMPONENT(CrossInput, Behaviour)
