#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Vector.h"

// A range target that crosses back and forth at a steady speed on its rigid body, for guns and
// missiles to lead.
class CrossingTarget : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<CrossingTarget>& f) {
        f.Field("speed", &CrossingTarget::speed).Field("halfRange", &CrossingTarget::halfRange).Field("axis", &CrossingTarget::axis);
    }

    float speed = 20;                         // (m/s)
    float halfRange = 60;                     // (m) from its start to either end
    tw::Vector3 axis = tw::Vector3::right();  // world direction of travel at start

    void Start() override;
    void FixedUpdate() override;

private:
    tw::Vector3 start_;  // (m)
    float sign_ = 1;     // +1 along axis, -1 back
};
