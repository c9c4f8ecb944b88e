#pragma once
#include "input/CrossInput.h"

// A press-and-hold button that drives one enumerated axis.
class CrossAxis : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<CrossAxis>& f);

    CrossInput::Axis axis = CrossInput::Axis::Vertical;
    bool down = false;  // pressed now
    bool first = false; // pressed at least once
    float val = 0;       // axis value while pressed
    float defaulval = 0; // axis value while released

    void Start() override;
    void OnPointerDown(const tw::PointerEvent& e) override;
    void OnPointerUp(const tw::PointerEvent& e) override;
    void OnDisable() override;
};
