#pragma once
#include "missions/LevelSelector.h"
#include "platform/engine/Reflection.h"
#include "platform/ui/UIBehaviour.h"

// One level button of the level list: usable once its level is unlocked for the chosen pack.
class LevelSelectorHelper : public tw::UIBehaviour {
public:
    static void Reflect(tw::FieldList<LevelSelectorHelper>& f) {
        f.Field("selector", &LevelSelectorHelper::selector)
            .Field("level", &LevelSelectorHelper::level)
            .Field("inter", &LevelSelectorHelper::inter)
            .Field("standalone", &LevelSelectorHelper::standalone);
    }

    tw::Ref<LevelSelector> selector; // the list that loads the level
    int level = 1;                   // from 1
    bool inter = true;               // the button can be used
    bool standalone = false;         // only records its level as the chosen one; never locked

    void Start() override;
    // Reads the lock again: the chosen pack decides which unlock key counts.
    void Refresh();
    // Refreshes every level button, shown or not.
    static void RefreshAll();

    unsigned pointerEvents() const override { return tw::PointerMask::Click; }
    void OnPointerClick(const tw::PointerEvent& e) override;

    // Level 1 always; any other once its key of the chosen pack holds 1.
    static bool Unlocked(int level);
};
