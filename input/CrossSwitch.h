#pragma once
#include <string>

#include "input/CrossInput.h"

// A latching named button: each click toggles its held state.
class CrossSwitch : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<CrossSwitch>& f);

    std::string button;

    void Start() override;
    void OnPointerClick(const tw::PointerEvent& e) override;
};
