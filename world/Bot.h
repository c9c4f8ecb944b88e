#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {
class Rigidbody;
}

// A body held above the ground by ray-cast thrusters; below a set height its air drag comes
// back, so it sinks slowly like a load on a parachute.
class Bot : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<Bot>& f);

    // Tunables.
    float thrusterStrength = 0;     // lift per thruster at zero ground distance, per kg and per step length
    float thrusterDistance = 0;     // (m) reach of each thruster's ground ray
    float additionalMass = 0;       // (kg) added to the body's mass when scaling the lift
    float parachuteHeight = 50;     // (m) world height below which the drag returns
    std::vector<tw::Ref<tw::Transform>> thrusters; // each pushes along its own up

    // Run-time state.
    float tempDrag = 0; // (1/s) the body's drag before the first frame

    void Start() override;
    void FixedUpdate() override;

private:
    tw::Ref<tw::Rigidbody> body_;
};
