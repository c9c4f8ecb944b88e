#pragma once
#include "platform/engine/Reflection.h"
#include "platform/math/Color.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UIBehaviour.h"

namespace tw {

// The base of the controls (Button, Toggle, Slider): the interactable flag and the
// colour looks. The look is a draw tint on the target graphic; the graphic's own
// colour never changes. A control that is not interactable keeps every pointer
// event from the components of its object.
class Selectable : public UIBehaviour {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;                   // tinted; the Graphic of this object when unset
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    static void Reflect(FieldList<Selectable>& f);

    // Own flag, enabled and active, and every CanvasGroup above allows it.
    bool IsInteractable() const;
    bool isPressed() const { return pressed_ > 0; }
    Graphic* tintedGraphic() const;

    unsigned pointerEvents() const override { return PointerMask::Press; }
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void LateUpdate() override;
    void OnDisable() override;

protected:
    void ApplyTint();

private:
    int pressed_ = 0; // fingers holding it down
};

} // namespace tw
