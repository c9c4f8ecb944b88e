#pragma once
#include <vector>

#include "platform/flight/AircraftAttachment.h"
#include "platform/flight/InputController.h"

namespace tw {

class Wing;

// A hinged trailing-edge part of some sections of a wing (aileron, elevator, rudder, flap).
// Its deflection changes those sections' effective angle of attack by the flap effectiveness
// of thin-aerofoil theory, and turns this object about its hinge for the model.
class ControlSurface : public AircraftAttachment {
public:
    static void Reflect(FieldList<ControlSurface>& f) {
        f.Field("Wing", &ControlSurface::TargetWing)
            .Field("SectionIndices", &ControlSurface::SectionIndices)
            .Field("ChordFraction", &ControlSurface::ChordFraction)
            .Field("MaxDeflectionDegrees", &ControlSurface::MaxDeflectionDegrees)
            .Field("OneWay", &ControlSurface::OneWay)
            .Field("Invert", &ControlSurface::Invert)
            .Field("HingeAxis", &ControlSurface::HingeAxis)
            .Field("Controller", &ControlSurface::Controller);
    }

    // Tunables.
    Ref<Wing> TargetWing;             // the wing it belongs to
    std::vector<int> SectionIndices;  // the sections it spans
    float ChordFraction = 0.25f;      // share of the chord that moves, 0..1
    float MaxDeflectionDegrees = 20;  // (deg) at full input, trailing edge down for positive input
    bool OneWay = false;              // input clamped to 0..1 (flaps)
    bool Invert = false;              // the other side's aileron
    Vector3 HingeAxis{1, 0, 0};       // local axis the model turns about
    InputController Controller;

    float DeflectionDegrees() const { return deflection_; } // (deg) trailing edge down positive
    // Change of the sections' angle of attack for the current deflection (deg).
    float EffectiveAngleChange() const;
    bool Covers(size_t section) const;
    // Thin-aerofoil flap effectiveness dα/dδ for a hinged share of the chord.
    static float FlapEffectiveness(float chordFraction);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    float deflection_ = 0; // (deg)
    Quaternion initialRotation_;
};

} // namespace tw
