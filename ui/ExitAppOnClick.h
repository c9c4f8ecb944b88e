#pragma once
#include "platform/engine/Component.h"

// The exit button: a click ends the program the clean way, so the program's exit path
// saves the stored settings.
class ExitAppOnClick : public tw::Behaviour {
public:
    void OnPointerClick(const tw::PointerEvent& e) override;
};
