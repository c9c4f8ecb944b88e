/*
 * Counts the presses held on a control and turns that count, with the interactable state, into a
 * tint on its graphic. The pointer hooks tint at once, and LateUpdate tints again so that a
 * changed flag, colour or CanvasGroup shows without a setter having to call ApplyTint.
 */
#include "platform/ui/Selectable.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace tw {

TW_COMPONENT(Selectable, UIBehaviour)

void Selectable::Reflect(FieldList<Selectable>& f) {
    f.Field("interactable", &Selectable::interactable)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Field("normalColor", &Selectable::normalColor)
        .Field("pressedColor", &Selectable::pressedColor)
        .Field("disabledColor", &Selectable::disabledColor);
}

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::InteractableOf(*gameObject());
}

Graphic* Selectable::tintedGraphic() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return gameObject()->GetComponent<Graphic>();
}

void Selectable::OnPointerDown(const PointerEvent&) {
    ++pressed_;
    ApplyTint();
}

void Selectable::OnPointerUp(const PointerEvent&) {
    // An up can arrive after OnDisable has zeroed the count; going to -1 would make the next press
    // count as 0, not pressed.
    if (pressed_ > 0) --pressed_;
    ApplyTint();
}

void Selectable::LateUpdate() { ApplyTint(); }

void Selectable::OnDisable() {
    pressed_ = 0;
    if (Graphic* g = tintedGraphic()) g->setTint(Color::white());
}

void Selectable::ApplyTint() {
    Graphic* g = tintedGraphic();
    if (!g) return;
    if (!IsInteractable()) {
        g->setTint(disabledColor);
    } else {
        g->setTint(isPressed() ? pressedColor : normalColor);
    }
}

} // namespace tw
