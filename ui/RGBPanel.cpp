/*
 * Mixes a colour from three sliders and hands it to the "matcolor" action of `nn`. OnEnable loads
 * the present colour into the sliders with `init` off, then turns it on. From then on slider
 * changes and arrow presses meet in setColor, which reads the sliders, redraws their gradients and
 * calls the action. OnDisable saves the store.
 */
#include "ui/RGBPanel.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/AssetManager.h"
#include "core/GameGUI.h"
#include "core/Utility.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "ui/MatColorControl.h"
#include "ui/XHGradient.h"

using namespace tw;

TW_COMPONENT(RGBPanel, Behaviour)

void RGBPanel::Reflect(FieldList<RGBPanel>& f) {
    f.Field("nn", &RGBPanel::nn)
        .Field("TargetKey", &RGBPanel::TargetKey)
        .Field("rslider", &RGBPanel::rslider)
        .Field("gslider", &RGBPanel::gslider)
        .Field("bslider", &RGBPanel::bslider)
        .Message("setColor", &RGBPanel::setColor)
        .Message("rgbbutton", &RGBPanel::OnArrow)
        .Message("MoveLeft", &RGBPanel::OnMoveLeft)
        .Message("MoveRight", &RGBPanel::OnMoveRight);
}

namespace {
// Clamps to 0..1 and rounds to the nearest of 256 steps: 0.5 becomes 127.5, rounds to 128 and
// returns 128/255, about 0.502.
float Byte(float v) { return std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f) / 255.0f; }
Color Bytes(const Color& c) { return Color(Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)); }
} // namespace

void RGBPanel::OnEnable() {
    GameGUI::RegisterP("rgbbutton", [this](const Args& a) { rgbbutton(a); }, this);
    // Cleared while loading, also on a second opening: the sliders' notifications must not
    // apply half-loaded mixes.
    init = false;
    Color start;
    if (MatColorControl* control = MatColorControl::Find(nn)) {
        start = control->getcol(Args{Value(TargetKey)});
    } else {
        Log::Warning("RGBPanel on \"" + gameObject()->path() + "\": no MatColorControl for \"matcolor" + nn +
                     "\"; starting from " + MatColorControl::kDefaultText);
        start = Utility::Parsecolor(Color::black(), MatColorControl::kDefaultText);
    }
    // Only red, green and blue are taken over; the mix is opaque whatever alpha the loaded colour
    // has.
    currcolor = Color(start.r, start.g, start.b, 1);
    const std::pair<Ref<Slider>*, float> order[] = {
        {&rslider, currcolor.r}, {&bslider, currcolor.b}, {&gslider, currcolor.g}};
    for (const auto& [slider, v] : order) {
        if (*slider) (*slider)->setValue(v);
    }
    // Logged without giving up: the sliders that are set keep working, and a missing one leaves
    // its channel at the loaded value.
    if (!rslider || !gslider || !bslider) {
        Log::Error("RGBPanel on \"" + gameObject()->path() + "\": rslider, gslider and bslider must all be set");
    }
    init = true;
    // Needed here because setColor returns early while `init` is off, so loading the sliders has
    // not drawn the gradients.
    Redraw();
}

void RGBPanel::OnDisable() {
    // The one save in this class. A drag can change the colour many times, and closing the panel
    // writes the store once.
    if (!Settings::Save()) Log::Error("RGBPanel: the mixed colour could not be saved");
}

void RGBPanel::rgbbutton(const Args& objs) {
    AssetManager::playSound("carcolor", Vector3::zero(), false);
    // Callers must pass at least one argument, as objs[0] is read without a size check.
    GameObject* button = objs[0].AsObject();
    Transform* parent = button ? button->transform().parent() : nullptr;
    // The search starts at the arrow's parent, so each slider needs a parent of its own with its
    // arrows; under a shared parent the arrows could not tell the sliders apart.
    Slider* slider = parent ? parent->gameObject()->GetComponentInChildren<Slider>(true) : nullptr;
    if (!slider) {
        Log::Error("RGBPanel on \"" + gameObject()->path() +
                   "\": \"rgbbutton\" needs an arrow object with a slider beside it");
        return;
    }
    std::string name = button->name;
    // Makes "Left" and "left" equal. The unsigned char parameter matters, since tolower is
    // undefined for negative char values.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::tolower(ch); });
    if (name == "left") {
        MoveLeft(*slider);
    } else {
        MoveRight(*slider);
    }
}

void RGBPanel::MoveLeft(Slider& s) {
    s.setValue(s.value() - step);
    // Called directly, so the step is applied even if no scene listener sends the slider's change
    // to setColor.
    setColor();
}

void RGBPanel::MoveRight(Slider& s) {
    s.setValue(s.value() + step);
    setColor();
}

void RGBPanel::setColor() {
    if (!init) return;
    if (rslider) currcolor.r = rslider->value();
    if (gslider) currcolor.g = gslider->value();
    if (bslider) currcolor.b = bslider->value();
    currcolor.a = 1;
    Redraw();
    // The action receives the slider values as they are; rounding to byte steps is used only for
    // the gradients.
    GameGUI::Call("matcolor" + nn, Args{Value(TargetKey), Value(currcolor)});
}

// Redraws all the gradients at once, because a change in one channel shows in the backgrounds of
// the other two.
void RGBPanel::Redraw() {
    const std::pair<Slider*, int> channels[] = {{rslider.get(), 0}, {gslider.get(), 1}, {bslider.get(), 2}};
    for (const auto& [slider, i] : channels) {
        if (!slider) continue;
        XHGradient* gradient = slider->gameObject()->GetComponentInChildren<XHGradient>(true);
        if (!gradient) {
            Log::Error("RGBPanel: slider \"" + slider->gameObject()->path() + "\" has no XHGradient among its children");
            continue;
        }
        Color low = currcolor, high = currcolor;
        // Only the slider's own channel is replaced. For (0.2, 0.6, 0.4) the red gradient runs
        // from (0, 0.6, 0.4) to (1, 0.6, 0.4).
        low[i] = 0;
        high[i] = 1;
        gradient->bottomColor = Bytes(low);
        gradient->topColor = Bytes(high);
        if (Image* image = gradient->GetComponent<Image>()) image->color = high;
    }
}

// Wraps the scene's single value as an argument list, so scene arrows and the named action share
// one path.
void RGBPanel::OnArrow(const Value& arrow) { rgbbutton(Args{arrow}); }

// Expects the slider's own object, unlike rgbbutton, which starts from an arrow. Returns null
// after logging, and the callers then do nothing.
Slider* RGBPanel::SliderOf(const Value& v, const char* message) const {
    GameObject* go = v.AsObject();
    Slider* s = go ? go->GetComponent<Slider>() : nullptr;
    if (!s) Log::Error("RGBPanel on \"" + gameObject()->path() + "\": \"" + message + "\" needs a slider object");
    return s;
}

void RGBPanel::OnMoveLeft(const Value& slider) {
    if (Slider* s = SliderOf(slider, "MoveLeft")) MoveLeft(*s);
}

void RGBPanel::OnMoveRight(const Value& slider) {
    if (Slider* s = SliderOf(slider, "MoveRight")) MoveRight(*s);
}
