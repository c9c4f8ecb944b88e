/*
 * Holds an on/off state that a click flips while the control is interactable; both setters and
 * OnEnable pass it on to the check graphic.
 */
#include "platform/ui/Toggle.h"

namespace tw {

TW_COMPONENT(Toggle, Selectable)

void Toggle::Reflect(FieldList<Toggle>& f) {
    f.Field("isOn", &Toggle::isOn_).Field("graphic", &Toggle::graphic).Field("onValueChanged", &Toggle::onValueChanged);
}

void Toggle::setIsOn(bool on) {
    if (on == isOn_) return;
    // Stored and shown before the event, so a listener reads the new state.
    isOn_ = on;
    ShowCheck();
    onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    ShowCheck();
}

void Toggle::OnEnable() { ShowCheck(); }

void Toggle::OnPointerClick(const PointerEvent&) {
    if (IsInteractable()) setIsOn(!isOn_);
}

void Toggle::ShowCheck() {
    if (Graphic* g = graphic.get()) g->setEnabled(isOn_);
}

} // namespace tw
