#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/ui/UIEvent.h"

// Relays pointer clicks on its object to code that subscribes to `sendit`.
class OnClickEvent : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<OnClickEvent>& f) { f.Field("sendit", &OnClickEvent::sendit); }

    // Called with this component's own object on each click.
    tw::UIEvent<tw::GameObject*> sendit;

    void OnPointerClick(const tw::PointerEvent& e) override;
};
