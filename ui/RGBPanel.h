#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Color.h"

namespace tw {
class Slider;
}

// The colour mixer: red, green and blue sliders that colour a channel through "matcolor" + nn,
// free of charge. Each slider's background gradient shows the range its channel can reach.
class RGBPanel : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<RGBPanel>& f);

    static constexpr float step = 0.1f; // slider change per arrow press

    std::string nn;              // suffix of the action it calls
    std::string TargetKey;       // the channel key it colours
    tw::Ref<tw::Slider> rslider; // red, 0..1
    tw::Ref<tw::Slider> gslider; // green, 0..1
    tw::Ref<tw::Slider> bslider; // blue, 0..1
    bool init = false;           // the colour is loaded; slider changes apply from then on
    tw::Color currcolor;         // the colour being mixed, alpha 1

    // [0] the pressed arrow's object: "left" steps the slider under the arrow's parent down, others up.
    void rgbbutton(const tw::Args& objs);
    void MoveLeft(tw::Slider& s);
    void MoveRight(tw::Slider& s);
    // Reads the sliders and applies their colour.
    void setColor();

    void OnEnable() override;
    void OnDisable() override;

private:
    void Redraw();
    // Scene-file listeners: arrows send their slider, sliders send their change.
    void OnMoveLeft(const tw::Value& slider);
    void OnMoveRight(const tw::Value& slider);
    void OnArrow(const tw::Value& arrow);
    tw::Slider* SliderOf(const tw::Value& v, const char* message) const;
};
