/*
 * Passes a click on to onClick if the button is interactable at that moment.
 */
#include "platform/ui/Button.h"

namespace tw {

TW_COMPONENT(Button, Selectable)

void Button::Reflect(FieldList<Button>& f) { f.Field("onClick", &Button::onClick); }

void Button::OnPointerClick(const PointerEvent&) {
    if (IsInteractable()) onClick.Invoke();
}

} // namespace tw
