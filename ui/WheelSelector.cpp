/*
 * A click sets the price and the buy panel for the model at this button's sibling index, then has
 * the player's wheel changer mount it.
 */
#include "ui/WheelSelector.h"

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/ui/Text.h"
#include "ui/WheelChange.h"

using namespace tw;

TW_COMPONENT(WheelSelector, Behaviour)

void WheelSelector::OnPointerClick(const PointerEvent&) {
    WheelChange* changer = WheelChange::OfPlayer();
    if (!changer) {
        Log::Warning("WheelSelector \"" + gameObject()->path() + "\": the player has no wheel changer");
        return;
    }
    int s = transform()->GetSiblingIndex();
    // A button past this vehicle's catalogue shows what change() mounts for it: the stock wheels.
    int model = changer->IsModel(s) ? s : 0;
    if (panel) panel->SetActive(model != 0 && !changer->Owns(model));
    if (price) price->text = model == 0 ? "0" : std::to_string(changer->Molds[model - 1].price);
    // Passes s, not model: a number outside the catalogue then leaves the stored choice alone,
    // whereas 0 would save stock wheels.
    changer->change(s);
}
