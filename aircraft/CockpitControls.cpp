/*
 * Poses cockpit parts and works a wheel brake from controller input. The column, pedal and
 * throttle make their axes unit length in Awake, so that their deflection settings hold as true
 * metres and degrees. Posing from the stored rest pose, not the current one, keeps deflections
 * from adding up over frames.
 */
#include "aircraft/CockpitControls.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/math/Mathf.h"

using namespace tw;

TW_COMPONENT(Yoke, AircraftAttachment)
TW_COMPONENT(RudderPedal, Behaviour)
TW_COMPONENT(ThrottleStick, Behaviour)
TW_COMPONENT(SteerableNosewheel, Behaviour)
TW_COMPONENT(WheelBrake, Behaviour)

void Yoke::Awake() {
    PitchAxis = PitchAxis.normalized();
    RollAxis = RollAxis.normalized();
    InitialPosition = transform()->localPosition();
    InitialRotation = transform()->localRotation();
}

void Yoke::Update() {
    // While the aircraft is off, the column keeps its last pose instead of returning to rest.
    if (!Controllable) return;
    // With the defaults, an input of 0.5 on both controllers moves the column 0.15 m and turns it
    // 15 degrees.
    transform()->setLocalPosition(InitialPosition + PitchAxis * (PitchController.GetAxisInput() * MaxPitchTranslationMeters));
    transform()->setLocalRotation(InitialRotation * Quaternion::AngleAxis(RollController.GetAxisInput() * MaxRollDeflectionDegrees, RollAxis));
}

void RudderPedal::Awake() {
    TranslateAxis = TranslateAxis.normalized();
    InitialPosition = transform()->localPosition();
}

void RudderPedal::Update() {
    transform()->setLocalPosition(InitialPosition + TranslateAxis * (Controller.GetAxisInput() * DeflectionMeters));
}

void ThrottleStick::Awake() {
    ThrottleAxis = ThrottleAxis.normalized();
    InitialRotation = transform()->localRotation();
}

void ThrottleStick::Update() {
    // Negative input leaves the lever at rest, and input above 1 stops at full deflection.
    const float angle = Mathf::Clamp01(Controller.GetAxisInput()) * MaxDeflectionDegrees;
    transform()->setLocalRotation(InitialRotation * Quaternion::AngleAxis(angle, ThrottleAxis));
}

void SteerableNosewheel::Awake() {
    InitialRotation = transform()->localRotation();
    if (GameObject* m = Model.get()) InitialModelRotation = m->transform().localRotation();
}

void SteerableNosewheel::Update() {
    const float angle = Controller.GetAxisInput() * MaxDeflectionDegrees;
    transform()->setLocalRotation(InitialRotation * Quaternion::AngleAxis(angle, SteerAxis));
    // The model turns by the same angle, but about its own axis and from its own resting rotation.
    if (GameObject* m = Model.get()) m->transform().setLocalRotation(InitialModelRotation * Quaternion::AngleAxis(angle, ModelRotationAxis));
}

void WheelBrake::Awake() { wheel_ = gameObject()->GetComponent<WheelCollider>(); }

void WheelBrake::Update() {
    // Written every frame, so letting go releases the brake, and a torque set elsewhere lasts only
    // until the next Update.
    if (WheelCollider* w = wheel_.get()) w->brakeTorque = Controller.GetButton() ? BrakeTorque : 0;
}
