/*
 * Start hooks Changed to the slider on the same object and then calls it once with 0. From there
 * each slider change sets the axis and, if a bar is set, turns and resizes it.
 */
#include "input/SliderAxis.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"

using namespace tw;

void SliderAxis::Reflect(FieldList<SliderAxis>& f) { f.Field("Axis", &SliderAxis::Axis).Field("sap", &SliderAxis::sap); }

void SliderAxis::Start() {
    if (Slider* slider = gameObject()->GetComponent<Slider>()) {
        slider->onValueChanged.AddListener([this](float v) { Changed(v); }, this);
    } else {
        Log::Warning("SliderAxis on \"" + gameObject()->path() + "\": no Slider on the object; axis \"" + Axis +
                     "\" stays 0");
    }
    // The axis starts at 0 whatever the slider shows.
    Changed(0);
}

void SliderAxis::Changed(float level) {
    CrossInput::SetAxis(Axis, level);
    if (!sap) return;
    Transform* bar = sap->transform();
    Vector3 euler = bar->localEulerAngles();
    // Below the middle the bar is turned over so it grows downwards.
    bar->setLocalEulerAngles({euler.x, euler.y, level <= 0.5f ? 180.0f : 0.0f});
    const RectTransform* own = gameObject()->GetComponent<RectTransform>();
    float height = own ? own->rect().height : 0.0f; // (ui units)
    // The length is the distance from the middle as a share of this object's own height: with
    // height 200, level 0.75 gives 50, and 0.25 also gives 50 but turned over.
    sap->sizeDelta = Vector2(sap->rect().width, height * std::fabs(level - 0.5f));
}

TW_COMPONENT(SliderAxis, Behaviour)
