#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {
class Text;
}

// A garage wheel button: its position among its siblings is the model it tries on the player's
// vehicle (0 = stock). It shows the model's price and, for a model not owned, the buy panel.
class WheelSelector : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<WheelSelector>& f) {
        f.Field("price", &WheelSelector::price).Field("panel", &WheelSelector::panel);
    }

    tw::Ref<tw::Text> price;       // shows the model's price
    tw::Ref<tw::GameObject> panel; // the buy panel

    void OnPointerClick(const tw::PointerEvent& e) override;
};
