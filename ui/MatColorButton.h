#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Color.h"

// A garage colour button for a colour channel: sells its image's colour (2 units the first time
// for that channel, free after) and applies it through "matcolor" + nn.
class MatColorButton : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<MatColorButton>& f) {
        f.Field("nn", &MatColorButton::nn).Field("TargetKey", &MatColorButton::TargetKey);
    }

    static constexpr int price = 2; // money for a colour not yet owned for the channel

    std::string nn;                     // suffix of the action it calls
    std::string TargetKey = "carcolor"; // the channel key it colours
    tw::Color currcolor;                // the colour sold, from the button's image

    // "c" + TargetKey + nn + the colour's standard text.
    std::string OwnershipKey() const;

    void Start() override;
    void OnPointerClick(const tw::PointerEvent& e) override;
};
