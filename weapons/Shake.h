#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Vector.h"

// Jolts its own object's local position for a while, each jolt weaker than the last.
class Shake : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<Shake>& f) {
        f.Field("shakeDistance", &Shake::shakeDistance)
            .Field("duration", &Shake::duration)
            .Field("delay", &Shake::delay)
            .Field("initialPosition", &Shake::initialPosition)
            .Field("shaking", &Shake::shaking);
    }

    static inline tw::Ref<Shake> Instance; // the latest one started

    float shakeDistance = 0.1f;   // (m) first jolt radius
    float duration = 1;           // (s)
    float delay = 0.01f;          // (s) between jolts
    tw::Vector3 initialPosition;  // (m) local rest position
    bool shaking = false;

    void Start() override;
    void StartShaking();
    void StopShaking();

private:
    tw::Routine ShakeIt(float strength);
};
