#pragma once
#include <functional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/ui/UIEvent.h"

namespace tw {
class Button;
}

// Relays pointer clicks on its object to code that subscribes to `sendit`.
class OnClickEvent : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<OnClickEvent>& f) { f.Field("sendit", &OnClickEvent::sendit); }

    // Called with this component's own object on each click.
    tw::UIEvent<tw::GameObject*> sendit;

    void OnPointerClick(const tw::PointerEvent& e) override;

    // The buttons among the active children of owner's object (not on it); each one without a
    // relay gets one that sends its clicks to onClick. For rows of buttons that pick one value.
    static std::vector<tw::Button*> RelayRow(tw::Behaviour& owner, const std::function<void(tw::GameObject*)>& onClick);
};
