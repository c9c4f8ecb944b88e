#pragma once
#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace tw {

// Runs onClick when clicked while interactable.
class Button : public Selectable {
public:
    UIEvent<> onClick;

    static void Reflect(FieldList<Button>& f);

    void OnPointerClick(const PointerEvent& e) override;
};

} // namespace tw
