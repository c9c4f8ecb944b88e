/*
 * Passes presses on this control to the shared CrossInput button named by `button`, and remembers
 * its own press for when it is hidden.
 */
#include "input/CrossButton.h"

#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"

using namespace tw;

void CrossButton::Reflect(FieldList<CrossButton>& f) { f.Field("button", &CrossButton::button); }

void CrossButton::Start() {
    if (button.empty()) Log::Warning("CrossButton on \"" + gameObject()->path() + "\": field button is empty");
}

void CrossButton::OnPointerDown(const PointerEvent&) {
    held_ = true;
    CrossInput::SetButtonDown(button);
}

void CrossButton::OnPointerUp(const PointerEvent&) {
    held_ = false;
    CrossInput::SetButtonUp(button);
}

// A hidden control gets no pointer-up: release what it holds.
void CrossButton::OnDisable() {
    // Buttons are shared by name, so hiding an unpressed control must not release another's press.
    if (!held_) return;
    held_ = false;
    CrossInput::SetButtonUp(button);
}

TW_COMPONENT(CrossButton, Behaviour)
