#pragma once
#include <string>

#include "platform/drive/VehicleController.h"
#include "platform/engine/Reflection.h"
#include "platform/net/NetworkBehaviour.h"
#include "vehicles/VehicleMobileInput.h"
#include "vehicles/VehicleWire.h"

// A kit car for multi-player play: the owner drives it from the platform's own axes and
// shares steering and throttle; every other peer applies them to its copy of the car, and
// blends that copy towards the pose the owner sends a few times a second.
class vehiclenetwork : public tw::net::NetworkBehaviour {
public:
    using ThrottleAndBrakeInput = VehicleMobileInput::ThrottleAndBrakeInput;

    static void Reflect(tw::FieldList<vehiclenetwork>& f);

    static constexpr uint32_t SteerBit = vehiclewire::SteerBit;       // dirty bit of steerInput
    static constexpr uint32_t ThrottleBit = vehiclewire::ThrottleBit; // dirty bit of throttleInput
    using Pose = vehiclewire::Pose; // what the owner sends besides the inputs

    // Tunables.
    tw::Ref<tw::VehicleController> target;   // the car; taken from this object when enabled if unset
    bool continuousForwardAndReverse = true; // one pedal axis brakes and then reverses
    ThrottleAndBrakeInput throttleAndBrakeInput = ThrottleAndBrakeInput::SingleAxis;
    std::string steerAxis = "Horizontal";
    std::string throttleAndBrakeAxis = "Vertical";
    std::string throttleAxis = "Fire2";      // with SeparateAxes
    std::string brakeAxis = "Fire3";         // with SeparateAxes
    std::string handbrakeAxis = "Jump";
    std::string resetVehicleKey = "return";
    float poseRate = 15;      // (Hz) the owner's pose messages; 0 sends none
    float positionGain = 4;   // (1/s) of the position error a copy's velocity makes up
    float rotationBlend = 0.2f; // share of the rotation error a copy makes up each physics step
    float snapDistance = 5;   // (m) a copy further off than this jumps to the pose
    float maxExtrapolation = 0.3f; // (s) a pose is carried forward along its velocity at most this long

    // Run-time state.
    bool m_doReset = false;   // reset requested
    float steerInput = 0;     // −1..1, synchronised (SteerBit)
    float throttleInput = 0;  // −1..1, synchronised (ThrottleBit), negative reverses

    struct Pedals {
        float throttle = 0; // −1..1
        float brake = 0;    // 0..1
    };
    // Throttle and brake from pedals a (throttle) and b (brake), both 0..1, at the signed speed (m/s).
    static Pedals Pedal(float a, float b, float speed, bool continuous, bool controlHeld);

    void NetworksteerInput(float v);
    void NetworkthrottleInput(float v);
    void OnChangeSteer(float v);
    void OnChangeThrottle(float v);

    bool OnSerialize(tw::net::WireWriter& w, bool initialState) override;
    bool OnDeserialize(tw::net::WireReader& r, bool initialState) override;
    float stateRate() const override { return poseRate; }
    void OnSerializeState(tw::net::WireWriter& w) override;
    bool OnDeserializeState(tw::net::WireReader& r) override;
    void OnStartLocalPlayer() override;

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    void Drive();
    void Follow();

    Pose pose_;            // the owner's last pose, on a copy
    bool hasPose_ = false;
    double poseTime_ = 0;  // (s) game time it arrived
};
