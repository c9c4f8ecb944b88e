#pragma once
#include <string>

#include "input/CrossInput.h"

namespace tw {
class RectTransform;
}

// A UI slider that drives a named axis and draws a bar from the slider's middle to its handle.
class SliderAxis : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<SliderAxis>& f);

    std::string Axis = "Throttle";    // named axis to drive
    tw::Ref<tw::RectTransform> sap;  // fill bar, optional

    void Start() override;
    void Changed(float level);
};
