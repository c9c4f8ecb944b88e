#pragma once
#include "platform/flight/AircraftAttachment.h"
#include "platform/math/AnimationCurve.h"

// The section curves a kit wing flies on, by angle of attack in degrees.
class Aerofoil : public tw::WingAerofoil {
public:
    static void Reflect(tw::FieldList<Aerofoil>& f) {
        f.Field("CL", &Aerofoil::CL).Field("CD", &Aerofoil::CD).Field("CM", &Aerofoil::CM);
    }

    tw::AnimationCurve CL; // lift coefficient
    tw::AnimationCurve CD; // drag coefficient
    tw::AnimationCurve CM; // pitching moment coefficient about the quarter chord, nose up positive

    float LiftCoefficient(float a) const override { return CL.Evaluate(a); }
    float DragCoefficient(float a) const override { return CD.Evaluate(a); }
    float MomentCoefficient(float a) const override { return CM.Evaluate(a); }
};
