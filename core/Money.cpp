/*
 * Changes the stored balance and keeps the counters on screen in step with it. AddMoney and
 * RemMoney both read the stored amount, work out the new one and pass it to Store, which limits
 * it, writes it, saves and refreshes the counters. A counter's own `money` is just a copy for
 * display and is not used in the sums.
 */
#include "core/Money.h"

#include <climits>

#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"
#include "platform/log/Log.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Text.h"

using namespace tw;

Ref<Money> Money::instance;
int Money::refusedPrice = 0;
std::vector<Ref<Money>> Money::counters_;

void Money::Reflect(FieldList<Money>& f) { f.Field("preload", &Money::preload).Field("pren", &Money::pren); }

void Money::Store(long long amount, const std::string& ownershipKey) {
    // The sum is taken wide so a large payment cannot wrap round to a debt.
    if (amount < 0 || amount > INT_MAX) {
        Log::Warning("Money: amount " + std::to_string(amount) + " is outside 0 to " + std::to_string(INT_MAX) +
                     "; clamped");
        amount = amount < 0 ? 0 : INT_MAX;
    }
    Settings::SetInt("money", static_cast<int>(amount));
    if (!ownershipKey.empty()) Settings::SetInt(ownershipKey, 1);
    if (!Settings::Save()) Log::Error("Money: the new amount could not be saved");
    RefreshAll();
}

void Money::RefreshAll() {
    // Counters destroyed with their screen are removed first, since the loop below uses each
    // reference unchecked.
    std::erase_if(counters_, [](const Ref<Money>& c) { return !c; });
    for (const Ref<Money>& c : counters_) c->RefreshMoney();
}

void Money::AddMoney(int money) { Store(static_cast<long long>(Settings::GetInt("money", 0)) + money); }

bool Money::RemMoney(int money, const std::string& ownershipKey) {
    // With 500 stored, a price of 600 gives -100 and is refused, while a price of 500 leaves 0 and
    // goes through.
    long long left = static_cast<long long>(Settings::GetInt("money", 0)) - money;
    if (left < 0) {
        refusedPrice = money;
        return false;
    }
    Store(left, ownershipKey);
    return true;
}

void Money::RefreshMoney() {
    money = Settings::GetInt("money", 0);
    if (text) text->text = Shown(pren, money);
}

std::string Money::Shown(const std::string& format, int amount) {
    const std::string number = std::to_string(amount);
    std::string shown = format;
    // The search resumes behind the inserted number: "${0}" with 250 becomes "$250" and goes on at
    // position 4.
    for (size_t at = shown.find("{0}"); at != std::string::npos; at = shown.find("{0}", at + number.size())) {
        shown.replace(at, 3, number);
    }
    return shown;
}

void Money::Start() {
    text = gameObject()->GetComponent<Text>();
    // Needs `text` from the line above. Without preload the text stays as the scene has it until
    // the next refresh.
    if (preload) RefreshMoney();
    instance = this;
    counters_.emplace_back(this);
}

TW_COMPONENT(Money, Behaviour)
