#pragma once
#include <string>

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
    int money = 0;                   // last amount read from the store
    tw::Ref<tw::Text> text;
    bool preload = false;
    std::string pren = "${0}"; // display format, "{0}" is replaced by the amount

    // Adds to the stored amount and saves.
    static void AddMoney(int money);
    // Refuses (false, nothing changed) when the stored amount would go below 0.
    static bool RemMoney(int money);
    void RefreshMoney();

    void Start() override;

private:
    static void Store(long long amount);
};
