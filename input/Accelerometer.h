#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

// Plain tilt steering: the raw sideways tilt, with a small dead zone, drives the named
// axis "Horizontal".
class Accelerometer : public tw::Behaviour {
public:
    static constexpr float kDeadZone = 0.03f; // (g)

    void Update() override;
    // The "Horizontal" value for a raw sideways acceleration (g).
    static float Steering(float sidewaysG);
};
