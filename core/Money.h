#pragma once
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace tw {
template <class C>
class FieldList;
class Text;
}

// The player's money counter. The amount itself lives only in the stored settings ("money").
class Money : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<Money>& f);

    static tw::Ref<Money> instance; // the counter started last
    static int refusedPrice;        // the price of the last purchase refused for want of money, 0 before any
    int money = 0;                   // last amount read from the store
    tw::Ref<tw::Text> text;
    bool preload = false;
    std::string pren = "${0}"; // display format, "{0}" is replaced by the amount

    // Adds to the stored amount and saves.
    static void AddMoney(int money);
    // Refuses (false, nothing changed but refusedPrice) when the stored amount would go below 0.
    // A non-empty ownershipKey is set to 1 in the same save as the debit, so a purchase is
    // never half on disk.
    static bool RemMoney(int money, const std::string& ownershipKey = "");
    void RefreshMoney();
    // Refreshes every counter still alive.
    static void RefreshAll();
    // `format` with every "{0}" replaced by the amount.
    static std::string Shown(const std::string& format, int amount);

    void Start() override;

private:
    static void Store(long long amount, const std::string& ownershipKey = "");
    // Every started counter: a screen's counter may be shown again after a purchase on another screen.
    static std::vector<tw::Ref<Money>> counters_;
};
