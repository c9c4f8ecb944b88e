#pragma once
#include "aircraft/FlightBody.h"
#include "platform/math/Vector.h"

// A saucer: "Throttle" sets its lift as a multiple of gravity (it hovers at one half), "Pitch"
// pushes it forward or back along the ground, a stiff levelling torque keeps it flat and the stick
// yaws and pitches it. It keeps no state between steps.
class Ufo : public FlightBody {
public:
    static void Reflect(tw::FieldList<Ufo>& f) { f.Field("panel", &Ufo::panel); }

    // The forward direction laid flat and made a unit vector; zero for one pointing straight up or down.
    static tw::Vector3 FlatForward(const tw::Vector3& forward);

    void FixedUpdate() override;
};
