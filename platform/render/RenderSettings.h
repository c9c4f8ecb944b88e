#pragma once
#include "platform/math/Color.h"

namespace tw {

// Scene-wide look: ambient light and exponential-squared distance fog.
class RenderSettings {
public:
    static bool fog;
    static Color fogColor;
    static float fogDensity; // (1/m) visibility falls as exp(-(density * distance)^2)
    static Color ambientLight;

    // Back to the defaults: no fog, grey fog colour, density 0.01, dim grey ambient.
    static void Reset();
};

} // namespace tw
