#pragma once
#include "platform/engine/Component.h"

namespace tw {
class Slider;
}

// A slider over the render quality levels; the stored level is shown at start.
class QualitySlider : public tw::Behaviour {
public:
    tw::Ref<tw::Slider> slider; // the slider on this object

    // Selects the level, truncated to a whole number, stores it and saves.
    void ChangeQuality(float level);

    void Start() override;
};
