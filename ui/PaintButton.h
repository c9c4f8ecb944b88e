#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Color.h"

// A garage colour button: sells its image's colour (2 units the first time, free after) and
// applies it through the named action TargetKey.
class PaintButton : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<PaintButton>& f) { f.Field("TargetKey", &PaintButton::TargetKey); }

    static constexpr int price = 2; // money for a colour not yet owned

    std::string TargetKey;   // "carcolor" or "carcolor2"
    tw::Color currcolor;     // the colour sold, from the button's image

    // The stored-settings key that marks a colour as owned: "c" and the colour's standard text.
    static std::string OwnershipKey(const tw::Color& c);

    void Start() override;
    void OnPointerClick(const tw::PointerEvent& e) override;
};
