// Kit input controllers read the game's virtual input: an enumerated axis by its name, else
// a named axis; buttons from the game's button store or the keyboard's and pad's of that name.
#include "input/CrossInput.h"
#include "platform/flight/InputController.h"
#include "platform/input/Input.h"

namespace {
const bool plugged = [] {
    tw::InputController::SetSources({
        [](const std::string& name) {
            // Pads and buttons write the enumerated store, sliders and the yoke pad the named one:
            // an idle enumerated store gives way to the named axis (the device counts once).
            if (auto a = CrossInput::GetAxisFromName(name)) {
                const float own = CrossInput::axisn[static_cast<size_t>(*a)];
                float value = (own != 0 ? own : CrossInput::axis[name]) + tw::Input::GetAxis(name);
                // An engine on the pedal axis also takes the keyboard's and pad's held throttle.
                if (*a == CrossInput::Axis::Vertical) value += tw::Input::GetAxis("Throttle");
                return value;
            }
            return CrossInput::GetAxis(name);
        },
        [](const std::string& name) { return CrossInput::GetButton(name) || tw::Input::GetButton(name); },
        [](const std::string& name) { return CrossInput::GetButtonDown(name) || tw::Input::GetButtonDown(name); },
    });
    return true;
}();
} // namespace
