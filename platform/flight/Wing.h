#pragma once
#include <vector>

#include "platform/flight/AircraftAttachment.h"
#include "platform/physics/Rigidbody.h"

namespace tw {

class ControlSurface;
class PropellerWash;

// One panel of a wing, by its four corners in the wing's local space (m): A inner leading
// edge, B outer leading edge, C outer trailing edge, D inner trailing edge.
struct WingSection {
    Vector3 PointA, PointB, PointC, PointD;

    static void Reflect(FieldList<WingSection>& f) {
        f.Field("PointA", &WingSection::PointA).Field("PointB", &WingSection::PointB)
            .Field("PointC", &WingSection::PointC).Field("PointD", &WingSection::PointD);
    }
};

// A lifting surface of sections. Each fixed step every section turns the local airflow (from
// the body's motion and any propeller wash) into lift, drag and a pitching moment from its
// aerofoil's curves and the dynamic pressure, and pushes the aircraft's body with them.
// The section's own up is the wing object's up, so a fin is a wing rolled on its side.
class Wing : public AircraftAttachment {
public:
    static constexpr float AirDensity = 1.225f; // (kg/m³) sea level

    static void Reflect(FieldList<Wing>& f) {
        f.Field("Sections", &Wing::Sections)
            .Field("Span", &Wing::Span)
            .Field("RootChord", &Wing::RootChord)
            .Field("TipChord", &Wing::TipChord)
            .Field("SectionCount", &Wing::SectionCount)
            .Field("Aerofoil", &Wing::Aerofoil)
            .Field("FiniteWingCorrection", &Wing::FiniteWingCorrection)
            .Field("SpanEfficiency", &Wing::SpanEfficiency)
            .Field("AspectRatio", &Wing::AspectRatio)
            .Field("UseGroundEffect", &Wing::UseGroundEffect);
    }

    // Tunables.
    std::vector<WingSection> Sections; // explicit panels; when empty they are built from the planform below
    float Span = 0;                    // (m) tip to tip along local +X, centred on the object; 0 for none
    float RootChord = 1;               // (m) at the centre, quarter chord on local z = 0
    float TipChord = 1;                // (m) at both tips
    int SectionCount = 8;              // panels across the span
    Ref<WingAerofoil> Aerofoil;        // the section curves; the one on this object when unset
    bool FiniteWingCorrection = true;  // tilt the airflow by the downwash of a wing of this aspect ratio
    float SpanEfficiency = 0.85f;      // Oswald factor e, 0..1
    float AspectRatio = 0;             // span² / area; 0 takes it from the sections
    bool UseGroundEffect = true;       // ask the aircraft's ground effect (lifting wings, not fins or bodies)

    // Run-time state of one section, after the last fixed step.
    struct SectionState {
        float area = 0;           // (m²)
        float chord = 0;          // (m) mean
        float angleOfAttack = 0;  // (deg) geometric, positive with the air meeting the underside
        float airspeed = 0;       // (m/s) in the section's plane
        Vector3 centre;           // (m) world, quarter chord at mid span
        Vector3 lift, drag;       // (N) world
        Vector3 moment;           // (N·m) world
    };

    // The area-weighted angle of attack of the sections (deg).
    float GetAngleOfAttack() const;
    const std::vector<SectionState>& sectionStates() const { return state_; }
    float Area() const;           // (m²)
    float EffectiveAspectRatio() const;
    Vector3 TotalLift() const;    // (N) world
    Vector3 TotalDrag() const;    // (N) world

    // Control surfaces that deflect part of this wing.
    void AddSurface(ControlSurface* surface);

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

    // Forces on one section for a relative airflow (m/s, world, the air's motion past the
    // wing); applies nothing. Public so the forces can be checked against theory.
    void ComputeSection(size_t index, const Vector3& airflow, float clMultiplier = 1, float cdMultiplier = 1);

private:
    void BuildPlanform();
    Vector3 AirflowAt(const Vector3& point) const;
    float DeflectionOf(size_t section) const; // (deg) effective change of angle of attack

    Ref<Rigidbody> body_;
    Ref<FlightRoot> root_;
    Ref<WingGroundEffect> groundEffect_;
    std::vector<Ref<PropellerWash>> washes_;
    std::vector<Ref<ControlSurface>> surfaces_;
    std::vector<SectionState> state_;
};

} // namespace tw
