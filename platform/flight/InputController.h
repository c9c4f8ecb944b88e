#pragma once
#include <functional>
#include <string>

#include "platform/engine/Reflection.h"

namespace tw {

// A flight control's input: an axis and a button by name. Unconfigured parts read 0 and
// released. The game plugs in where names are read from; by default the platform's input.
struct InputController {
    std::string Axis;        // axis name, empty for none
    std::string Button;      // button name, empty for none
    bool InvertAxis = false; // negates the axis value

    static void Reflect(FieldList<InputController>& f) {
        f.Field("Axis", &InputController::Axis).Field("Button", &InputController::Button).Field("InvertAxis", &InputController::InvertAxis);
    }

    float GetAxisInput() const;
    bool GetButton() const;        // while held
    bool GetButtonPressed() const; // only in the frame it went down

    struct Sources {
        std::function<float(const std::string&)> axis;
        std::function<bool(const std::string&)> held;
        std::function<bool(const std::string&)> pressed;
    };
    // Replaces the readers; an empty reader keeps the platform's own.
    static void SetSources(Sources sources);
};

} // namespace tw
