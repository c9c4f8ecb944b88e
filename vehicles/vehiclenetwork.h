#pragma once
#include <string>

#include "platform/drive/VehicleController.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"
#include "platform/net/NetworkBehaviour.h"
#include "vehicles/VehicleMobileInput.h"

// A kit car for multi-player play: the owner drives it from the platform's own axes and
// shares steering and throttle; every other peer applies them to its copy of the car, and
// blends that copy towards the pose the owner sends a few times a second.
class vehiclenetwork : public tw::net::NetworkBehaviour {
public:
    using ThrottleAndBrakeInput = VehicleMobileInput::ThrottleAndBrakeInput;

    static void Reflect(tw::FieldList<vehiclenetwork>& f);

    static constexpr uint32_t SteerBit = 1;    // dirty bit of steerInput
    static constexpr uint32_t ThrottleBit = 2; // dirty bit of throttleInput
    static constexpr uint8_t PoseVersion = 1;  // first byte of a pose message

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

    // What the owner sends besides the inputs.
    struct Pose {
        tw::Vector3 position;        // (m) world
        tw::Quaternion rotation;     // unit
        tw::Vector3 velocity;        // (m/s) world
        tw::Vector3 angularVelocity; // (rad/s) world
    };
    // Largest values a pose may hold; beyond them it is refused.
    static constexpr float MaxCoordinate = 100000; // (m)
    static constexpr float MaxSpeed = 500;         // (m/s) per axis
    static constexpr float MaxSpin = 200;          // (rad/s) per axis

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

    static void WritePose(tw::net::WireWriter& w, const Pose& p);
    static bool ReadPose(tw::net::WireReader& r, Pose& p);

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
