#pragma once
#include <string>

#include "platform/engine/Reflection.h"
#include "platform/ui/UIBehaviour.h"

// A level-pack button: a click makes its pack the chosen one.
class LevelTag : public tw::UIBehaviour {
public:
    static void Reflect(tw::FieldList<LevelTag>& f) {
        f.Field("lvltag", &LevelTag::lvltag).Field("levelindex", &LevelTag::levelindex);
    }

    std::string lvltag; // the pack's tag
    int levelindex = 1; // build-order distance from the menu scene to the pack's scene

    unsigned pointerEvents() const override { return tw::PointerMask::Click; }
    void OnPointerClick(const tw::PointerEvent& e) override;
    // What a click does, without the pointer.
    void Choose();
};
