#pragma once
#include <string>

#include "platform/engine/Reflection.h"
#include "platform/ui/Graphic.h"

// The speed readout as a dial: a 240-degree scale with ticks, a lit band up to the speed, a red
// band near the top of the scale and a needle, drawn in the largest circle that fits its rect.
// It reads the named getter `key` every frame: a number, or a text that starts with one ("87 kmh").
// The digits go in a Text beside it, over the open foot of the dial.
class SpeedGauge : public tw::Graphic {
public:
    std::string key = "speed";
    float maxSpeed = 240;  // (km/h) the end of the scale
    float majorStep = 40;  // (km/h) between long ticks
    float minorStep = 10;  // (km/h) between short ticks
    float redFrom = 200;   // (km/h) where the red band starts
    tw::Color accent{1.0f, 0.62f, 0.16f, 1}; // the lit band and the needle

    float shown = 0; // (km/h) run-time: the speed the needle shows

    static void Reflect(tw::FieldList<SpeedGauge>& f);

    void Update() override;
    void PopulateMesh(std::vector<tw::UIVertex>& out) const override;

    // The needle's angle (deg, counter-clockwise from +x) for a speed (km/h): the scale runs
    // clockwise from lower left to lower right, over the top.
    float AngleOf(float kmh) const;
    // The leading number of a readout's text ("87 kmh" is 87); 0 when it has none.
    static float ParseSpeed(const std::string& text);
};
