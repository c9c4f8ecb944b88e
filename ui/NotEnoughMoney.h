#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {
class Text;
}

// The "insufficent" dialog: each time it is shown it says what the refused purchase costs and
// how much money the player has.
class NotEnoughMoney : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<NotEnoughMoney>& f) {
        f.Field("price", &NotEnoughMoney::price).Field("balance", &NotEnoughMoney::balance).Field("pren", &NotEnoughMoney::pren);
    }

    tw::Ref<tw::Text> price;   // shows the refused price
    tw::Ref<tw::Text> balance; // shows the stored money
    std::string pren = "${0}"; // format of both amounts, "{0}" is replaced

    void OnEnable() override;
};
