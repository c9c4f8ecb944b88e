/*
 * Reads a named axis and button through three replaceable functions shared by every controller.
 * The getters look them up on each call, so SetSources also affects controllers that already
 * exist.
 */
#include "platform/flight/InputController.h"

#include <cmath>

#include "platform/input/Input.h"

using namespace tw;

namespace {
InputController::Sources& Current() {
    static InputController::Sources sources{
        [](const std::string& n) { return Input::GetAxis(n); },
        [](const std::string& n) { return Input::GetButton(n); },
        [](const std::string& n) { return Input::GetButtonDown(n); }};
    return sources;
}
} // namespace

void InputController::SetSources(Sources sources) {
    Sources& s = Current();
    // An empty reader leaves the installed one in place, even if that is an earlier replacement.
    if (sources.axis) s.axis = std::move(sources.axis);
    if (sources.held) s.held = std::move(sources.held);
    if (sources.pressed) s.pressed = std::move(sources.pressed);
}

float InputController::GetAxisInput() const {
    if (Axis.empty()) return 0;
    const float v = Current().axis(Axis);
    // NaN or infinity counts as no input, so it cannot reach a deflection.
    if (!std::isfinite(v)) return 0;
    return InvertAxis ? -v : v;
}

bool InputController::GetButton() const { return !Button.empty() && Current().held(Button); }

bool InputController::GetButtonPressed() const { return !Button.empty() && Current().pressed(Button); }
