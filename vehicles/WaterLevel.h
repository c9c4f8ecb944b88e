#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/AnimationCurve.h"

// The scene's water: its height and optional animated waves.
class WaterLevel : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<WaterLevel>& f) {
        f.Field("level", &WaterLevel::level).Field("dalga", &WaterLevel::dalga).Field("dalgaanim", &WaterLevel::dalgaanim);
    }

    float level = 0;          // (m) world height of the water plane
    tw::AnimationCurve dalga; // (m) wave offset over (x + z + game time)
    bool dalgaanim = false;   // animate waves with dalga

    static inline float Level = 0; // (m) height of the most recently enabled water

    void OnEnable() override;
};
