#include "input/CrossAxis.h"

using namespace tw;

void CrossAxis::Reflect(FieldList<CrossAxis>& f) {
    f.Field("axis", &CrossAxis::axis).Field("val", &CrossAxis::val).Field("defaulval", &CrossAxis::defaulval);
}

void CrossAxis::Start() { CrossInput::SetAxis(axis, defaulval); }

void CrossAxis::OnPointerDown(const PointerEvent&) {
    down = true;
    first = true;
    CrossInput::SetAxis(axis, val);
}

void CrossAxis::OnPointerUp(const PointerEvent&) {
    down = false;
    CrossInput::SetAxis(axis, defaulval);
}

// A hidden control gets no pointer-up: let go of the axis so a pedal does not stay pressed.
void CrossAxis::OnDisable() {
    if (!down) return;
    down = false;
    CrossInput::SetAxis(axis, defaulval);
}

TW_COMPONENT(CrossAxis, Behaviour)
