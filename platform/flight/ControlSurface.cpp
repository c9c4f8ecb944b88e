/*
 * Turns an axis input into a hinge deflection, shows it on the model and converts it to a change
 * in angle of attack. Start hands the surface to its wing, which then queries it for each section.
 */
#include "platform/flight/ControlSurface.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/flight/Wing.h"
#include "platform/math/Mathf.h"

using namespace tw;

TW_COMPONENT(ControlSurface, AircraftAttachment)

float ControlSurface::FlapEffectiveness(float chordFraction) {
    // A share of 0.25 gives theta 2.094 and 1 - (2.094 - 0.866) / π = 0.609, so 20 degrees count
    // as about 12.2.
    const float cf = Mathf::Clamp01(chordFraction);
    const float theta = std::acos(2 * cf - 1); // hinge position on the chord, 0 at the trailing edge
    return 1 - (theta - std::sin(theta)) / Mathf::PI;
}

float ControlSurface::EffectiveAngleChange() const {
    return FlapEffectiveness(ChordFraction) * deflection_;
}

bool ControlSurface::Covers(size_t section) const {
    return std::find(SectionIndices.begin(), SectionIndices.end(), static_cast<int>(section)) != SectionIndices.end();
}

void ControlSurface::Awake() {
    initialRotation_ = transform()->localRotation();
    HingeAxis = HingeAxis.normalized();
}

void ControlSurface::Start() {
    if (Wing* w = TargetWing.get()) w->AddSurface(this);
}

void ControlSurface::Update() {
    // Without control the last deflection is held, not centred.
    if (Controllable) {
        float input = Mathf::Clamp(Controller.GetAxisInput(), -1.0f, 1.0f);
        if (OneWay) input = Mathf::Clamp01(input);
        // Inverting after the one-way clamp leaves a one-way surface the range -1..0.
        if (Invert) input = -input;
        deflection_ = input * MaxDeflectionDegrees;
    }
    // Built from the starting rotation each time, so turns do not accumulate.
    transform()->setLocalRotation(initialRotation_ * Quaternion::AngleAxis(deflection_, HingeAxis));
}

void ControlSurface::OnDisable() { deflection_ = 0; }
