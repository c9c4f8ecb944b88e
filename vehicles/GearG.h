#pragma once
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/AnimationCurve.h"
#include "platform/math/Vector.h"

namespace tw {
class AudioClip;
}

// A decorative gear dial: one step of 360 / discount degrees a second along the curve, ticking each step.
class GearG : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<GearG>& f);

    tw::AnimationCurve curve;          // shape of one step over the unit interval
    int discount = 16;                 // steps per full turn
    float speed = 1;                   // curve time scale
    std::shared_ptr<tw::AudioClip> clip; // tick sound
    float rot = 30;                    // (deg) per step, 360 / discount once started

    tw::Vector3 euler;                 // (deg) current world Euler angles
    float val = 0;                     // (s) time within the current step
    float cval = 0;                    // (deg) z angle at the start of the step

    void Start() override;
    void Update() override;
};
