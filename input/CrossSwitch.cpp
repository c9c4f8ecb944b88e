/*
 * Flips a named CrossInput button on each click, so it stays held between clicks.
 */
#include "input/CrossSwitch.h"

#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"

using namespace tw;

void CrossSwitch::Reflect(FieldList<CrossSwitch>& f) { f.Field("button", &CrossSwitch::button); }

void CrossSwitch::Start() {
    if (button.empty()) Log::Warning("CrossSwitch on \"" + gameObject()->path() + "\": field button is empty");
}

void CrossSwitch::OnPointerClick(const PointerEvent&) {
    // The shared state decides, so after a release elsewhere the next click presses again.
    if (CrossInput::GetButton(button)) {
        CrossInput::SetButtonUp(button);
    } else {
        CrossInput::SetButtonDown(button);
    }
}

TW_COMPONENT(CrossSwitch, Behaviour)
