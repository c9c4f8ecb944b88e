/*
 * Computes a wing's aerodynamic forces panel by panel and applies them to the aircraft's body.
 * Awake settles the panels and sizes one state entry for each; Start finds the body, root, ground
 * effect and propellers, while control surfaces add themselves through AddSurface. FixedUpdate
 * gets each panel's airflow from AirflowAt, lets ComputeSection write the forces into state_ and
 * pushes the body with them. The totals and averages read the same state. Sections and state_
 * share their indices, so panels must not be added after Awake.
 */
#include "platform/flight/Wing.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/flight/ControlSurface.h"
#include "platform/flight/PropellerWash.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"

using namespace tw;

TW_COMPONENT(Wing, AircraftAttachment)

namespace {
constexpr float kMinAirspeed = 1e-3f; // (m/s) below this a section feels no air
constexpr int kDownwashIterations = 8; // fixed-point steps of the lifting-line downwash
} // namespace

void Wing::BuildPlanform() {
    if (!Sections.empty() || Span <= 0 || SectionCount < 1) return;
    const float half = Span / 2;
    // With Span 10, four sections, root chord 2 and tip chord 1, the first panel runs from x = -5
    // to -2.5. Its inner end is -2.5 with chord 1.5 and its outer end -5 with chord 1.
    for (int i = 0; i < SectionCount; ++i) {
        const float x0 = -half + Span * i / SectionCount;
        const float x1 = -half + Span * (i + 1) / SectionCount;
        // Outer is the end further from the centre: keeps A-D inner on both halves.
        const float inner = std::abs(x0) < std::abs(x1) ? x0 : x1;
        const float outer = inner == x0 ? x1 : x0;
        const float ci = Mathf::Lerp(RootChord, TipChord, std::abs(inner) / half);
        const float co = Mathf::Lerp(RootChord, TipChord, std::abs(outer) / half);
        Sections.push_back({{inner, 0, ci / 4}, {outer, 0, co / 4}, {outer, 0, -co * 3 / 4}, {inner, 0, -ci * 3 / 4}});
    }
}

void Wing::Awake() {
    const std::string where = "Wing on " + gameObject()->path() + ": field ";
    // The negated comparisons also catch NaN chords. A tip chord of 0 is allowed and gives a
    // pointed tip.
    if (Sections.empty() && Span > 0 && (SectionCount < 1 || !(RootChord > 0) || !(TipChord >= 0))) {
        Log::Warning(where + "\"SectionCount\", \"RootChord\" or \"TipChord\" makes no panels (count " +
                     std::to_string(SectionCount) + ", chords " + std::to_string(RootChord) + " and " +
                     std::to_string(TipChord) + "); the wing has no sections");
        SectionCount = 0;
    }
    BuildPlanform();
    if (!Aerofoil) Aerofoil = gameObject()->GetComponent<WingAerofoil>();
    if (!Aerofoil) Log::Warning(where + "\"Aerofoil\" is not set and the object has none; the wing makes no force");
    // ComputeSection divides by this value, so zero and NaN must not get through.
    if (!(SpanEfficiency > 0 && SpanEfficiency <= 1)) {
        Log::Warning(where + "\"SpanEfficiency\" is " + std::to_string(SpanEfficiency) + ", expected above 0 and at most 1; using 0.85");
        SpanEfficiency = 0.85f;
    }
    state_.assign(Sections.size(), SectionState{});
    for (size_t i = 0; i < Sections.size(); ++i) {
        const WingSection& s = Sections[i];
        // Measured between the midpoints of the two end chords; times the mean chord this gives
        // the panel's area.
        const float span = ((s.PointB + s.PointC) * 0.5f - (s.PointA + s.PointD) * 0.5f).magnitude();
        state_[i].chord = ((s.PointA - s.PointD).magnitude() + (s.PointB - s.PointC).magnitude()) / 2;
        state_[i].area = span * state_[i].chord;
    }
}

void Wing::Start() {
    body_ = gameObject()->GetComponentInParent<Rigidbody>();
    root_ = gameObject()->GetComponentInParent<FlightRoot>();
    // Searched from the top of the hierarchy, since propellers and ground effect may sit on other
    // branches. Inactive ones are included because their state is checked again at each use.
    GameObject* top = transform()->root()->gameObject();
    groundEffect_ = top->GetComponentInChildren<WingGroundEffect>(true);
    washes_.clear();
    for (PropellerWash* w : top->GetComponentsInChildren<PropellerWash>(true)) washes_.emplace_back(w);
}

// Surfaces register from their own Start, which may run before the wing's, so Wing::Start must not
// clear this list. A surface added twice would count twice.
void Wing::AddSurface(ControlSurface* surface) { surfaces_.emplace_back(surface); }

float Wing::Area() const {
    float a = 0;
    for (const SectionState& s : state_) a += s.area;
    return a;
}

float Wing::EffectiveAspectRatio() const {
    if (AspectRatio > 0) return AspectRatio;
    float span = 0;
    for (const WingSection& s : Sections) span += ((s.PointB + s.PointC) * 0.5f - (s.PointA + s.PointD) * 0.5f).magnitude();
    const float area = Area();
    // A rectangular wing of 10 m by 1 m gives 100 / 10 = 10. Without area the result is 0, which
    // switches the finite-wing correction off.
    return area > 0 ? span * span / area : 0;
}

float Wing::GetAngleOfAttack() const {
    float sum = 0, area = 0;
    for (const SectionState& s : state_) {
        sum += s.angleOfAttack * s.area;
        area += s.area;
    }
    return area > 0 ? sum / area : 0;
}

Vector3 Wing::TotalLift() const {
    Vector3 f;
    for (const SectionState& s : state_) f += s.lift;
    return f;
}

Vector3 Wing::TotalDrag() const {
    Vector3 f;
    for (const SectionState& s : state_) f += s.drag;
    return f;
}

float Wing::DeflectionOf(size_t section) const {
    float d = 0;
    for (const Ref<ControlSurface>& r : surfaces_) {
        const ControlSurface* c = r.get();
        // Overlapping surfaces add up, and a disabled one contributes nothing.
        if (c && c->isActiveAndEnabled() && c->Covers(section)) d += c->EffectiveAngleChange();
    }
    return d;
}

Vector3 Wing::AirflowAt(const Vector3& point) const {
    // Needs a body; FixedUpdate returns early without one.
    const Rigidbody* body = body_.get();
    Vector3 v = body->velocity();
    Vector3 w = body->angularVelocity();
    // The aircraft decides how much of the roll rate its wings feel.
    const float damping = root_ ? Mathf::Clamp01(root_->RollDamping()) : 1;
    const Vector3 axis = body->rotation() * Vector3::forward();
    // Only the roll part shrinks; pitch and yaw rates stay whole. With damping 0.25, a roll of 2
    // rad/s loses 1.5 and the wing feels 0.5.
    w -= axis * (Vector3::Dot(w, axis) * (1 - damping));
    v += Vector3::Cross(w, point - body->worldCenterOfMass());
    // The air moves past the wing opposite to the wing's own motion. The wash is already a motion
    // of the air, so it is added after the sign change.
    Vector3 air = -v;
    for (const Ref<PropellerWash>& r : washes_) {
        const PropellerWash* p = r.get();
        if (p && p->isActiveAndEnabled()) air += p->WashAt(point);
    }
    return air;
}

void Wing::ComputeSection(size_t index, const Vector3& airflow, float clMultiplier, float cdMultiplier) {
    SectionState& st = state_.at(index);
    const WingSection& s = Sections[index];
    const Transform& t = *transform();
    const Vector3 a = t.TransformPoint(s.PointA), b = t.TransformPoint(s.PointB);
    const Vector3 c = t.TransformPoint(s.PointC), d = t.TransformPoint(s.PointD);
    st.centre = ((a + (d - a) * 0.25f) + (b + (c - b) * 0.25f)) * 0.5f;
    // Cleared before the early return below, so a section without usable airflow reports zeros
    // instead of the previous step's forces.
    st.lift = st.drag = st.moment = Vector3::zero();
    st.angleOfAttack = 0;
    st.airspeed = 0;

    // Points from inner to outer end, so it is reversed between the two halves. That does no harm,
    // as the projection below gives the same result for either sign.
    const Vector3 spanDir = ((b + c) * 0.5f - (a + d) * 0.5f).normalized();
    const Vector3 chordDir = ((a + b) * 0.5f - (d + c) * 0.5f).normalized();
    // Taken from the object's up and not from the corner order, so both halves lift the same way.
    Vector3 normal = Vector3::ProjectOnPlane(t.up(), chordDir).normalized();
    // Flow along the span makes no lift here, so only the part across the section counts.
    const Vector3 flow = airflow - spanDir * Vector3::Dot(airflow, spanDir);
    const float speed = flow.magnitude();
    const WingAerofoil* foil = Aerofoil.get();
    if (!foil || speed < kMinAirspeed || !std::isfinite(speed) || normal == Vector3::zero()) return;

    const Vector3 along = flow / speed;
    st.airspeed = speed;
    // Air moving 50 m/s towards the tail and 5 m/s along the normal gives atan2(5, 50), about 5.7
    // degrees.
    st.angleOfAttack = Mathf::Atan2(Vector3::Dot(flow, normal), -Vector3::Dot(flow, chordDir)) * Mathf::Rad2Deg;
    const float alpha = st.angleOfAttack;
    // A deflected surface adds the lift its effective change of angle would give in the linear
    // range, whatever the angle: a flapped section lifts more before it stalls, as it does.
    const float deflection = DeflectionOf(index); // (deg)
    // Coefficients of 0.22 and -0.22 give 0.44 / 4 = 0.11 per degree, so an effective deflection
    // of 12.2 degrees adds about 1.34.
    const float slope = (foil->LiftCoefficient(2) - foil->LiftCoefficient(-2)) / 4; // (per deg) near zero
    const float extraLift = slope * deflection;

    // Lifting line with a uniform load: the downwash angle is CL / (π·e·AR).
    const float ar = EffectiveAspectRatio();
    const bool finite = FiniteWingCorrection && ar > 0;
    // With an aspect ratio of 8 and e = 0.85 this is about 2.68 degrees per unit of lift
    // coefficient.
    const float k = finite ? Mathf::Rad2Deg / (Mathf::PI * SpanEfficiency * ar) : 0; // (deg per unit CL)
    float induced = 0; // (deg)
    float cl = (foil->LiftCoefficient(alpha) + extraLift) * clMultiplier;
    // Lift sets the downwash and the downwash reduces lift, so both are iterated together.
    // Averaging with the previous value damps overshoot. For 5 degrees, a slope of 0.11 and k =
    // 2.68, induced goes 0.74, 1.00 and on towards 1.14.
    for (int i = 0; finite && i < kDownwashIterations; ++i) {
        induced = 0.5f * induced + 0.5f * k * cl;
        cl = (foil->LiftCoefficient(alpha - induced) + extraLift) * clMultiplier;
    }
    // The surface's drag is the section's at the angle it turns the flow to.
    const float cd = foil->DragCoefficient(alpha - induced + deflection);
    const float cm = foil->MomentCoefficient(alpha - induced);

    const float q = 0.5f * AirDensity * speed * speed * st.area; // (N per unit coefficient)
    // Lift acts at right angles to the flow, so the normal loses its part along it.
    const Vector3 liftDir = (normal - along * Vector3::Dot(normal, along)).normalized();
    st.lift = liftDir * (q * cl);
    // The tilted lift of a finite wing shows as induced drag along the flow; the ground scales
    // the whole of the section's drag coefficient.
    st.drag = along * (q * (cd + cl * induced * Mathf::Deg2Rad) * cdMultiplier);
    const Vector3 pitchAxis = Vector3::Cross(normal, chordDir); // nose-down positive
    // The minus sign makes a positive moment coefficient raise the nose.
    st.moment = pitchAxis * (-q * st.chord * cm);
    // NaN or infinity in any component carries into the sum, so one test covers all nine and keeps
    // bad values away from the body.
    if (!std::isfinite(st.lift.x + st.lift.y + st.lift.z + st.drag.x + st.drag.y + st.drag.z + st.moment.x +
                       st.moment.y + st.moment.z)) {
        st.lift = st.drag = st.moment = Vector3::zero();
    }
}

void Wing::FixedUpdate() {
    Rigidbody* body = body_.get();
    if (!body) return;
    const Transform& t = *transform();
    for (size_t i = 0; i < Sections.size(); ++i) {
        const WingSection& s = Sections[i];
        // Multipliers of 1 leave the section unchanged when no ground effect applies.
        float clm = 1, cdm = 1;
        if (WingGroundEffect* g = groundEffect_.get(); UseGroundEffect && g && g->isActiveAndEnabled()) {
            g->GetGroundEffectCoefficients(t.TransformPoint(s.PointA), t.TransformPoint(s.PointB),
                                           t.TransformPoint(s.PointC), t.TransformPoint(s.PointD), clm, cdm);
        }
        // The same quarter-chord point that ComputeSection stores, worked out here because the
        // airflow is needed before that call.
        const Vector3 centre = t.TransformPoint(((s.PointA + (s.PointD - s.PointA) * 0.25f) +
                                                 (s.PointB + (s.PointC - s.PointB) * 0.25f)) * 0.5f);
        ComputeSection(i, AirflowAt(centre), clm, cdm);
        const SectionState& st = state_[i];
        // Zero airspeed marks a section that ComputeSection left without forces.
        if (st.airspeed <= 0) continue;
        // The force acts at the quarter chord and so also turns the body about its centre of mass;
        // the section's own pitching moment is added separately as a pure torque.
        body->AddForceAtPosition(st.lift + st.drag, st.centre);
        body->AddTorque(st.moment);
    }
}
