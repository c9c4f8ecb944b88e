// The flight kit's wings against aerofoil theory, on the real frame loop with real Bullet:
// forces from ½·ρ·v²·S and the section curves, the finite-wing lift slope, the stall, control
// surfaces, propeller wash, the centre-of-gravity marker, and no NaN without airflow.
#include <cmath>

#include <gtest/gtest.h>

#include "aircraft/Aerofoil.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/flight/CentreOfGravity.h"
#include "platform/flight/ControlSurface.h"
#include "platform/flight/PropellerWash.h"
#include "platform/flight/Wing.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/TestFolder.h"

using namespace tw;

namespace {

// The tests work out ½·ρ·v² with this density, so their expected forces hold only while the wing
// simulates the same value.
constexpr float kRho = 1.225f; // (kg/m³)

// Thin-aerofoil slope, 2π per radian, straight through −10..10°, zero lift at −2°.
const char* kLinearFoil = R"({ "type": "Aerofoil",
    "CL": { "keys": [[-12, -1.0996, 0.10966, 0.10966], [12, 1.5323, 0.10966, 0.10966]] },
    "CD": { "keys": [[-12, 0.02, 0, 0], [12, 0.02, 0, 0]] },
    "CM": { "keys": [[-12, -0.05, 0, 0], [12, -0.05, 0, 0]] } })";

// A cambered section that stalls at 15°.
const char* kStallingFoil = R"({ "type": "Aerofoil",
    "CL": { "keys": [[-10, -0.8, 0.1, 0.1], [0, 0.25, 0.1, 0.1], [12, 1.4, 0.08, 0.08], [15, 1.55, 0, 0],
                     [20, 1.1, -0.06, -0.06], [30, 0.8, 0, 0]] },
    "CD": { "keys": [[-10, 0.03, 0, 0], [0, 0.008, 0, 0], [15, 0.06, 0.01, 0.01], [30, 0.3, 0, 0]] },
    "CM": { "keys": [[0, -0.05, 0, 0]] } })";

// The tests build a one-body scene with Load, set a velocity, run some frames and read the wing
// back. The accessors look the objects up again on each call, so they follow the scene of the
// latest Load.
class FlightKitTest : public ::testing::Test {
protected:
    // The time scale is shared state, so it goes back to 1 in case an earlier test changed it.
    void SetUp() override {
        Engine::Reset();
        Time::setTimeScale(1);
    }
    // A heavy body without gravity, so one step's forces barely change its motion, holding a
    // wing pitched up by `pitch` degrees.
    void Load(const std::string& foil, const std::string& wingFields, float pitch = 0,
              const std::string& extraChildren = "") {
        // Tests call Load many times in a loop. Starting from an empty engine leaves one "Plane"
        // for Find to return.
        Engine::Reset();
        // The pieces are pasted into JSON as they stand: wingFields and extraChildren must be
        // empty or begin with a comma. A positive turn about X tips +Z downwards, so a nose-up
        // pitch is written with its sign flipped.
        const std::string scene = R"({ "name": "flight", "objects": [ { "name": "Plane",
            "components": [ { "type": "Rigidbody", "mass": 1000000, "useGravity": false, "angularDrag": 0 },
                            { "type": "BoxCollider", "size": [1, 1, 1] } ],
            "children": [ { "name": "Wing", "rotation": [)" +
                                  std::to_string(-pitch) + R"(, 0, 0],
                "components": [ )" + foil + R"(, { "type": "Wing" )" + wingFields +
                                  " } ] }" + extraChildren + " ] } ] }";
        Engine::Get().LoadSceneNow(dir_.Write("flight.json", scene));
        Engine::Get().RunFrames(1);
    }
    // These accessors dereference whatever Find returns, so call them after Load and not before.
    static Rigidbody& Body() { return *GameObject::Find("Plane")->GetComponent<Rigidbody>(); }
    static Wing& TheWing() { return *GameObject::Find("Plane/Wing")->GetComponent<Wing>(); }
    static Aerofoil& Foil() { return *GameObject::Find("Plane/Wing")->GetComponent<Aerofoil>(); }
    // Flies at `speed` along +Z for a few steps and returns the wing's lift coefficient.
    static float MeasuredCL(float speed) {
        // The velocity is set directly instead of flown up to. At 1,000,000 kg the body hardly
        // slows in three frames, so the requested speed still serves for the dynamic pressure.
        Body().setVelocity({0, 0, speed});
        Engine::Get().RunFrames(3);
        const float q = 0.5f * kRho * speed * speed;
        // The air comes along Z, so lift lies in the vertical plane square to it and y holds its
        // full signed size. At 40 m/s q is 0.5 · 1.225 · 1600 = 980 Pa.
        return TheWing().TotalLift().y / (q * TheWing().Area());
    }

    // Holds the scene file, which each Load writes again under the same name.
    TestFolder dir_{"flight"};
};

} // namespace

// The finite-wing correction is off here, so the angle of attack equals the pitch and the section
// curves can be read at the pitch itself.
TEST_F(FlightKitTest, LiftAndDragFollowDynamicPressureTimesAreaTimesTheSectionCurves) {
    struct Case {
        float pitch; // (deg)
        float speed; // (m/s)
    };
    // For pitch 4 and 50 m/s, qs is 0.5 · 1.225 · 2500 · 16 = 24500 N. The pitches stay below the
    // stall, and −3° covers lift that points downwards.
    for (const Case& c : std::vector<Case>{{0, 30}, {4, 50}, {8, 40}, {-3, 60}}) {
        Load(kStallingFoil, R"(, "Span": 8, "RootChord": 2, "TipChord": 2, "FiniteWingCorrection": false)", c.pitch);
        ASSERT_NEAR(TheWing().Area(), 16, 1e-3);
        Body().setVelocity({0, 0, c.speed});
        Engine::Get().RunFrames(3);
        const float qs = 0.5f * kRho * c.speed * c.speed * 16;
        const Vector3 lift = TheWing().TotalLift();
        const Vector3 drag = TheWing().TotalDrag();
        // The coefficients come from the same aerofoil component as the wing's, so the test checks
        // the force formula and not the shape of the curve.
        const float cl = Foil().CL.Evaluate(c.pitch), cd = Foil().CD.Evaluate(c.pitch);
        SCOPED_TRACE("pitch " + std::to_string(c.pitch) + " speed " + std::to_string(c.speed));
        EXPECT_NEAR(TheWing().GetAngleOfAttack(), c.pitch, 0.05f);
        // At −3° the coefficient is about −0.06, so the tolerance needs the absolute value or it
        // would be negative.
        EXPECT_NEAR(lift.y, qs * cl, std::abs(qs * cl) * 0.02f);
        EXPECT_NEAR(std::abs(lift.z), 0, 1e-3f * qs); // lift is square to the airflow
        EXPECT_NEAR(-drag.z, qs * cd, qs * cd * 0.02f); // drag lies along it, backwards
    }
}

// The slope is taken between 2° and 6°, both on the straight part of the section curve.
// Subtracting the two coefficients cancels the offset from the −2° zero-lift angle.
TEST_F(FlightKitTest, AFiniteWingsLiftSlopeFollowsTheLiftingLineCorrection) {
    const float a0 = 2 * Mathf::PI; // (1/rad) of the section
    struct Case {
        float span, chord, e;
    };
    for (const Case& c : std::vector<Case>{{8, 1, 0.85f}, {11, 1.45f, 0.8f}, {16, 1, 0.95f}, {4, 1, 0.9f}}) {
        // Equal root and tip chords make a rectangular wing, for which the aspect ratio is simply
        // span over chord.
        const std::string fields = R"(, "Span": )" + std::to_string(c.span) + R"(, "RootChord": )" +
                                   std::to_string(c.chord) + R"(, "TipChord": )" + std::to_string(c.chord) +
                                   R"(, "SpanEfficiency": )" + std::to_string(c.e);
        Load(kLinearFoil, fields, 2);
        const float cl2 = MeasuredCL(40);
        Load(kLinearFoil, fields, 6);
        const float cl6 = MeasuredCL(40);
        const float measured = (cl6 - cl2) / (4 * Mathf::Deg2Rad);
        const float ar = c.span / c.chord;
        // With a0 = 2π the correction shrinks to 1 + 2 / (e·AR). For span 8, chord 1 and e 0.85
        // that is 1.294, giving about 4.86 per radian.
        const float theory = a0 / (1 + a0 / (Mathf::PI * c.e * ar));
        EXPECT_NEAR(measured, theory, theory * 0.1f) << "aspect ratio " << ar;
        // For aspect ratio 16 and e 0.95 theory gives about 0.88·a0, and the 10 % band above would
        // admit up to 0.97·a0. This bound is tighter, so an uncorrected slope cannot pass.
        EXPECT_LT(measured, a0 * 0.95f) << "a finite wing lifts less than its section";
    }
}

TEST_F(FlightKitTest, PastTheStallAngleTheLiftFalls) {
    // The section stalls at 15°; the downwash of a finite wing moves its stall to a higher
    // geometric angle.
    struct Case {
        const char* fields;
        float lowest, highest; // (deg) where the peak may lie
    };
    // Without the correction the peak must sit exactly on the section's 15°. The second row leaves
    // the field at its default and allows a range, because downwash shifts the peak.
    for (const Case& c : std::vector<Case>{{R"(, "FiniteWingCorrection": false)", 15, 15}, {"", 16, 24}}) {
        float peak = 0, peakAngle = 0;
        // One entry per degree from 0, so an index into this list is also the pitch in degrees.
        std::vector<float> lift;
        for (int pitch = 0; pitch <= 34; ++pitch) {
            Load(kStallingFoil, std::string(R"(, "Span": 10, "RootChord": 1.5, "TipChord": 1.5)") + c.fields,
                 static_cast<float>(pitch));
            lift.push_back(MeasuredCL(35));
            if (lift.back() > peak) {
                peak = lift.back();
                peakAngle = static_cast<float>(pitch);
            }
        }
        SCOPED_TRACE(c.fields);
        EXPECT_GE(peakAngle, c.lowest);
        EXPECT_LE(peakAngle, c.highest);
        for (size_t i = static_cast<size_t>(peakAngle) + 1; i < lift.size(); ++i) EXPECT_LT(lift[i], peak) << i << "°";
        // The highest allowed peak is 24°, and 24 + 8 = 32 still lies inside the sweep to 34°. For
        // the uncorrected wing the section gives about 0.95 at 23°, well under 85 % of 1.55.
        EXPECT_LT(lift[static_cast<size_t>(peakAngle) + 8], peak * 0.85f);
    }
}

// The first section has all four corners in one point, so it has no chord, no span and no area.
// The second is an ordinary 4 m by 1.5 m panel that keeps the wing producing forces beside it.
TEST_F(FlightKitTest, NoAirflowOrADegenerateSectionNeverMakesNaN) {
    const std::string degenerate = R"(, "Sections": [ { "PointA": [0, 0, 0], "PointB": [0, 0, 0], "PointC": [0, 0, 0], "PointD": [0, 0, 0] },
        { "PointA": [0, 0, 0.5], "PointB": [4, 0, 0.5], "PointC": [4, 0, -1], "PointD": [0, 0, -1] } ])";
    struct Case {
        Vector3 velocity, angular;
    };
    // The rows are rest, an airspeed too small to give a direction reliably, a fall with the air
    // square to the wing, airflow from rotation alone, and forward flight while turning.
    for (const Case& c : std::vector<Case>{{{0, 0, 0}, {0, 0, 0}}, {{1e-7f, 0, 0}, {0, 0, 0}}, {{0, -30, 0}, {0, 0, 0}},
                                           {{0, 0, 0}, {0, 3, 0}}, {{0, 0, 40}, {2, 0, 1}}}) {
        Load(kStallingFoil, degenerate, 0);
        Body().setVelocity(c.velocity);
        Body().setAngularVelocity(c.angular);
        Engine::Get().RunFrames(5);
        for (const Wing::SectionState& s : TheWing().sectionStates()) {
            EXPECT_TRUE(std::isfinite(s.angleOfAttack));
            EXPECT_TRUE(Finite(s.lift) && Finite(s.drag) && Finite(s.moment));
        }
        // A NaN force would spread through the physics step into the body's motion, so the body is
        // checked as well as the wing.
        EXPECT_TRUE(Finite(Body().velocity()) && Finite(Body().angularVelocity()));
        EXPECT_TRUE(Finite(Body().transform()->position()));
    }
}

TEST_F(FlightKitTest, FlapEffectivenessFollowsThinAerofoilTheory) {
    struct Case {
        float chordFraction, effectiveness;
    };
    // The expected values are 1 − (θ − sin θ)/π with cos θ = 2·fraction − 1. A fraction of 0.25
    // gives θ = 120° and 0.609. A fraction of 2 must act like a whole moving chord, 1.
    for (const Case& c : std::vector<Case>{{0, 0}, {0.1f, 0.40f}, {0.25f, 0.61f}, {0.5f, 0.82f}, {1, 1}, {2, 1}}) {
        EXPECT_NEAR(ControlSurface::FlapEffectiveness(c.chordFraction), c.effectiveness, 0.01f) << c.chordFraction;
    }
}

TEST_F(FlightKitTest, ADeflectedSurfaceChangesOnlyTheSectionsItSpans) {
    const std::string surface = R"(, { "name": "Aileron", "components": [ { "type": "ControlSurface",
        "Wing": { "ref": "Plane/Wing" }, "SectionIndices": [0], "ChordFraction": 0.25, "MaxDeflectionDegrees": 20,
        "Controller": { "Axis": "FlightTestRoll" } } ] })";
    // Two sections split the span in halves, and the surface lists index 0 alone, which leaves
    // section 1 as the untouched reference.
    Load(kStallingFoil, R"(, "Span": 8, "RootChord": 1, "TipChord": 1, "SectionCount": 2)", 2, surface);
    auto* aileron = GameObject::Find("Plane/Aileron")->GetComponent<ControlSurface>();
    aileron->SetControllable(true);
    Body().setVelocity({0, 0, 40});
    Engine::Get().RunFrames(3);
    // The lifts are copied as plain numbers because later frames change the section states.
    const float left0 = TheWing().sectionStates()[0].lift.y, right0 = TheWing().sectionStates()[1].lift.y;
    EXPECT_NEAR(left0, right0, std::abs(right0) * 1e-3f);

    Input::SetAxis("FlightTestRoll", 0.5f);
    // The speed is set again so that both measurements start from the same airspeed.
    Body().setVelocity({0, 0, 40});
    Engine::Get().RunFrames(3);
    // Half of the axis times the 20° maximum. A quarter-chord flap is about 0.61 effective, which
    // turns these 10° into roughly 6° of angle.
    EXPECT_NEAR(aileron->DeflectionDegrees(), 10, 1e-4f);
    EXPECT_GT(TheWing().sectionStates()[0].lift.y, left0 * 1.5f); // +6° of effective angle
    EXPECT_NEAR(TheWing().sectionStates()[1].lift.y, right0, std::abs(right0) * 0.02f);
    // Input is shared between tests, so the axis is put back to rest.
    Input::SetAxis("FlightTestRoll", 0);
}

// The body never gets a velocity, so the wash is the sole source of airflow and the other sections
// can be compared with exactly 0.
TEST_F(FlightKitTest, PropellerWashBlowsOnlyTheSectionsBehindTheDisc) {
    // A propeller 2 m ahead of the inner right section, 1 m in radius.
    const std::string prop = R"(, { "name": "Prop", "position": [1, 0, 2], "components": [ { "type": "PropellerWash", "Radius": 1 } ] })";
    Load(kStallingFoil, R"(, "Span": 8, "RootChord": 1, "TipChord": 1, "SectionCount": 4)", 3, prop);
    auto* wash = GameObject::Find("Plane/Prop")->GetComponent<PropellerWash>();
    wash->SetThrust(2000);
    const float disc = Mathf::PI;
    // Momentum theory puts √(T / (2·ρ·A)) at the disc and twice that in the developed wake: 2 ·
    // √(2000 / 7.70) is about 32.2 m/s.
    EXPECT_NEAR(wash->WashSpeed(), 2 * std::sqrt(2000 / (2 * kRho * disc)), 1e-2f); // static thrust
    Engine::Get().RunFrames(3);
    const auto& s = TheWing().sectionStates();
    // Sections centred at x = -3, -1, 1, 3: only x = 1 sits in the slipstream.
    EXPECT_NEAR(s[2].airspeed, wash->WashSpeed(), 0.05f);
    EXPECT_GT(s[2].lift.y, 0);
    EXPECT_EQ(s[0].airspeed, 0);
    EXPECT_EQ(s[1].airspeed, 0);
    EXPECT_EQ(s[3].airspeed, 0);
}

TEST_F(FlightKitTest, TheCentreOfGravityMarkerMovesTheBodysCentreOfMass) {
    Load(kStallingFoil, "", 0, R"(, { "name": "CG", "position": [0, -0.2, 0.4], "components": [ { "type": "CentreOfGravity" } ] })");
    // The plane sits unrotated at the origin, so the marker's local position, the body's local
    // centre and the world centre checked below share the same numbers.
    const Vector3 c = Body().centerOfMass;
    EXPECT_NEAR(c.x, 0, 1e-5f);
    EXPECT_NEAR(c.y, -0.2f, 1e-5f);
    EXPECT_NEAR(c.z, 0.4f, 1e-5f);
    EXPECT_NEAR(Body().worldCenterOfMass().z, 0.4f, 1e-4f);
}

TEST_F(FlightKitTest, ABadWingSaysWhichObjectAndFieldAndMakesNoNaN) {
    struct Case {
        const char* fields;
        const char* field; // named in the warning
    };
    // A span efficiency of 0 would divide by zero in the lifting-line formula, while 3 tests the
    // upper end of the range.
    for (const Case& c : std::vector<Case>{{R"(, "Span": 8, "SectionCount": 0)", "SectionCount"},
                                           {R"(, "Span": 8, "RootChord": -1)", "RootChord"},
                                           {R"(, "Span": 8, "SpanEfficiency": 0)", "SpanEfficiency"},
                                           {R"(, "Span": 8, "SpanEfficiency": 3)", "SpanEfficiency"}}) {
        // Capturing starts before Load so that warnings raised while the scene loads are caught
        // too.
        Log::StartCapture();
        Load(kStallingFoil, c.fields, 5);
        Body().setVelocity({0, 0, 40});
        Engine::Get().RunFrames(3);
        const std::string log = Log::StopCapture();
        EXPECT_NE(log.find("Plane/Wing"), std::string::npos) << log;
        EXPECT_NE(log.find(c.field), std::string::npos) << log;
        for (const Wing::SectionState& s : TheWing().sectionStates()) EXPECT_TRUE(Finite(s.lift) && Finite(s.drag));
        EXPECT_TRUE(Finite(Body().velocity()));
    }
}
