#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/ui/Text.h"

// The result texts of the "taxicomplete" screen.
class TaxiUI : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<TaxiUI>& f) {
        f.Field("stex", &TaxiUI::stex).Field("etex", &TaxiUI::etex).Field("money", &TaxiUI::money);
    }

    tw::Ref<tw::Text> stex;  // the pick-up time
    tw::Ref<tw::Text> etex;  // the trip time
    tw::Ref<tw::Text> money; // the money earned
};
