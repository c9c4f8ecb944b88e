#pragma once
#include "platform/flight/AircraftAttachment.h"
#include "platform/flight/InputController.h"
#include "platform/physics/WheelCollider.h"

// Cockpit controls and undercarriage parts that follow the kit's input controllers. Each keeps
// its rest pose from before its first frame and reapplies it every frame before the deflection.

// The control column: pushed and pulled with pitch, turned with roll, while the aircraft is on.
class Yoke : public tw::AircraftAttachment {
public:
    static void Reflect(tw::FieldList<Yoke>& f) {
        f.Field("MaxPitchTranslationMeters", &Yoke::MaxPitchTranslationMeters)
            .Field("MaxRollDeflectionDegrees", &Yoke::MaxRollDeflectionDegrees)
            .Field("PitchAxis", &Yoke::PitchAxis)
            .Field("RollAxis", &Yoke::RollAxis)
            .Field("PitchController", &Yoke::PitchController)
            .Field("RollController", &Yoke::RollController);
    }
    float MaxPitchTranslationMeters = 0.3f; // (m) at full pitch input
    float MaxRollDeflectionDegrees = 30;    // (deg) at full roll input
    tw::Vector3 PitchAxis{0, 0, 1};         // local travel, normalised on creation
    tw::Vector3 RollAxis{0, 0, 1};          // local turning axis, normalised on creation
    tw::InputController PitchController, RollController;
    tw::Vector3 InitialPosition;
    tw::Quaternion InitialRotation;

    void Awake() override;
    void Update() override;
};

class RudderPedal : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<RudderPedal>& f) {
        f.Field("TranslateAxis", &RudderPedal::TranslateAxis)
            .Field("DeflectionMeters", &RudderPedal::DeflectionMeters)
            .Field("Controller", &RudderPedal::Controller);
    }
    tw::Vector3 TranslateAxis{0, 0, 1}; // local travel, normalised on creation
    float DeflectionMeters = 0.1f;      // (m) at full input
    tw::InputController Controller;
    tw::Vector3 InitialPosition;

    void Awake() override;
    void Update() override;
};

class ThrottleStick : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<ThrottleStick>& f) {
        f.Field("MaxDeflectionDegrees", &ThrottleStick::MaxDeflectionDegrees)
            .Field("ThrottleAxis", &ThrottleStick::ThrottleAxis)
            .Field("Controller", &ThrottleStick::Controller);
    }
    float MaxDeflectionDegrees = 15;   // (deg) at full throttle
    tw::Vector3 ThrottleAxis{1, 0, 0}; // local lever axis, normalised on creation
    tw::InputController Controller;
    tw::Quaternion InitialRotation;

    void Awake() override;
    void Update() override;
};

// Turns this object (typically the nose wheel's collider) and its wheel model with the input.
class SteerableNosewheel : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<SteerableNosewheel>& f) {
        f.Field("MaxDeflectionDegrees", &SteerableNosewheel::MaxDeflectionDegrees)
            .Field("SteerAxis", &SteerableNosewheel::SteerAxis)
            .Field("Model", &SteerableNosewheel::Model)
            .Field("ModelRotationAxis", &SteerableNosewheel::ModelRotationAxis)
            .Field("Controller", &SteerableNosewheel::Controller);
    }
    float MaxDeflectionDegrees = 30; // (deg) at full input
    tw::Vector3 SteerAxis{0, 1, 0};  // local steering axis of this object
    tw::Ref<tw::GameObject> Model;   // optional wheel model turned with it
    tw::Vector3 ModelRotationAxis{0, 1, 0};
    tw::InputController Controller;
    tw::Quaternion InitialRotation, InitialModelRotation;

    void Awake() override;
    void Update() override;
};

// Holds its wheel's brake while the brake button is down.
class WheelBrake : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<WheelBrake>& f) {
        f.Field("BrakeTorque", &WheelBrake::BrakeTorque).Field("Controller", &WheelBrake::Controller);
    }
    float BrakeTorque = 10000; // (N·m) while the button is held
    tw::InputController Controller;

    void Awake() override;
    void Update() override;

private:
    tw::Ref<tw::WheelCollider> wheel_;
};
