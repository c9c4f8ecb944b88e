#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

// Plain tilt steering: the raw sideways tilt, with a small dead zone, steers (both
// "Horizontal" axes).
class Accelerometer : public tw::Behaviour {
public:
    static constexpr float kDeadZone = 0.03f; // (g)

    void Update() override;
    void OnDisable() override;
    // The "Horizontal" value for a raw sideways acceleration (g).
    static float Steering(float sidewaysG);
};
