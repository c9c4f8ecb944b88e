#pragma once
#include <string>

#include "input/CrossInput.h"

// A momentary named button: held while the pointer is down on it.
class CrossButton : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<CrossButton>& f);

    std::string button;

    void Start() override;
    void OnPointerDown(const tw::PointerEvent& e) override;
    void OnPointerUp(const tw::PointerEvent& e) override;
    void OnDisable() override;

private:
    bool held_ = false; // this control pressed the button and has not released it
};
