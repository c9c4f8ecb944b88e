/*
 * Casts one ray from the middle of a wing section and looks up its lift and drag multipliers by
 * the height found; with no ground within Wingspan both stay 1.
 */
#include "aircraft/GroundEffect.h"

#include "platform/engine/Transform.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Physics.h"

using namespace tw;

TW_COMPONENT(GroundEffect, WingGroundEffect)

void GroundEffect::Awake() { RayCastAxis = RayCastAxis.normalized(); }

void GroundEffect::GetGroundEffectCoefficients(const Vector3& PointA, const Vector3& PointB, const Vector3& PointC,
                                               const Vector3& PointD, float& clMultiplier, float& cdMultiplier) {
    clMultiplier = 1;
    cdMultiplier = 1;
    const Vector3 inner = PointD + (PointA - PointD) * 0.5f;
    const Vector3 outer = PointC + (PointB - PointC) * 0.5f;
    const Vector3 centre = inner + (outer - inner) * 0.5f;
    const float chord = ((PointA - PointD).magnitude() + (PointB - PointC).magnitude()) * 0.5f;
    const Vector3 dir = transform()->rotation() * RayCastAxis;
    RaycastHit hit;
    if (!Physics::Raycast(centre, dir, hit, Wingspan, RayCastLayers)) return;
    // 1 when the surface faces the ray squarely, 0 when it is edge-on; this is a true cosine only
    // because Awake normalised the axis.
    const float facing = Mathf::Clamp01(-Vector3::Dot(dir, hit.normal));
    const float chords = chord > 0 ? Mathf::Clamp01(hit.distance / chord) : 1;
    const float spans = Wingspan > 0 ? Mathf::Clamp01(hit.distance / Wingspan) : 1;
    // A slanted surface counts as higher: at a quarter chord, facing 1 looks up 0.25, but facing
    // 0.5 looks up 0.625.
    clMultiplier = CLHeightVsChord.Evaluate(1 - facing * (1 - chords));
    cdMultiplier = CDHeightVsSpan.Evaluate(1 - facing * (1 - spans));
}
