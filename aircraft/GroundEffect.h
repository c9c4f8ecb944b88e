#pragma once
#include "platform/flight/AircraftAttachment.h"
#include "platform/math/AnimationCurve.h"

// Near the ground a wing's lift grows and its drag shrinks: the multipliers by height.
class GroundEffect : public tw::WingGroundEffect {
public:
    static void Reflect(tw::FieldList<GroundEffect>& f) {
        f.Field("CLHeightVsChord", &GroundEffect::CLHeightVsChord)
            .Field("CDHeightVsSpan", &GroundEffect::CDHeightVsSpan)
            .Field("RayCastAxis", &GroundEffect::RayCastAxis)
            .Field("RayCastLayers", &GroundEffect::RayCastLayers)
            .Field("Wingspan", &GroundEffect::Wingspan);
    }

    tw::AnimationCurve CLHeightVsChord; // lift multiplier by effective height in chords, 0..1
    tw::AnimationCurve CDHeightVsSpan;  // drag multiplier by effective height in spans, 0..1
    tw::Vector3 RayCastAxis{0, -1, 0};  // local direction of the ground search, normalised on creation
    int RayCastLayers = 1;              // layer mask of the ground
    float Wingspan = 10;                // (m) reach of the search and height unit of the drag curve

    void Awake() override;
    void GetGroundEffectCoefficients(const tw::Vector3& PointA, const tw::Vector3& PointB, const tw::Vector3& PointC,
                                     const tw::Vector3& PointD, float& clMultiplier, float& cdMultiplier) override;
};
