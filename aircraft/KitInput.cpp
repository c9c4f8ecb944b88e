// Kit input controllers read the game's virtual input: an enumerated axis by its name, else
// a named axis; buttons from the game's button store.
#include "input/CrossInput.h"
#include "platform/flight/InputController.h"

namespace {
const bool plugged = [] {
    tw::InputController::SetSources({
        [](const std::string& name) {
            if (auto a = CrossInput::GetAxisFromName(name)) return CrossInput::GetAxis(*a);
            return CrossInput::GetAxis(name);
        },
        [](const std::string& name) { return CrossInput::GetButton(name); },
        [](const std::string& name) { return CrossInput::GetButtonDown(name); },
    });
    return true;
}();
} // namespace
