/*
 * Fills the dialog's two amount texts anew at each enable, both through the format `pren`; an
 * unset text is skipped.
 */
#include "ui/NotEnoughMoney.h"

#include "core/Money.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Text.h"

using namespace tw;

TW_COMPONENT(NotEnoughMoney, Behaviour)

void NotEnoughMoney::OnEnable() {
    if (price) price->text = Money::Shown(pren, Money::refusedPrice);
    if (balance) balance->text = Money::Shown(pren, Settings::GetInt("money", 0));
}
