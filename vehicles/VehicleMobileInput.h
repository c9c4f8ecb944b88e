#pragma once
#include <array>
#include <string>

#include "input/CrossInput.h"
#include "platform/drive/VehicleController.h"
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

// Drives a kit car from the virtual axes and offers "flipcar" to put it back on its wheels.
class VehicleMobileInput : public tw::Behaviour {
public:
    enum class ThrottleAndBrakeInput { SingleAxis = 0, SeparateAxes = 1 };

    static void Reflect(tw::FieldList<VehicleMobileInput>& f);

    tw::Ref<tw::VehicleController> target;      // the car; taken from this object when enabled if unset
    bool continuousForwardAndReverse = true;     // one pedal axis brakes and then reverses
    ThrottleAndBrakeInput throttleAndBrakeInput = ThrottleAndBrakeInput::SingleAxis; // not used here
    CrossInput::Axis steerAxis = CrossInput::Axis::Horizontal;
    CrossInput::Axis throttleAndBrakeAxis = CrossInput::Axis::Vertical;
    std::string throttleAxis = "Fire2";          // not used here
    std::string brakeAxis = "Fire3";             // not used here
    std::string handbrakeAxis = "Jump";          // not used here
    std::string resetVehicleKey = "return";      // key that asks for a reset
    bool m_doReset = false;                      // a reset waits for the car to be nearly at rest

    // Nearly at rest: below both for RestTime (a car at the top of its fall is slow only for an instant).
    static constexpr float RestSpeed = 0.5f;       // (m/s)
    static constexpr float RestAngularSpeed = 0.5f; // (rad/s)
    static constexpr float RestTime = 0.3f;        // (s)

    struct Pedals {
        float throttle = 0; // −1..1, negative reverses
        float brake = 0;    // 0..1
    };
    // Throttle and brake for pedal axis p at the signed speed (m/s); `controlHeld` is either Ctrl key.
    static Pedals Pedal(float p, float speed, bool continuous, bool controlHeld);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;
    void OnSceneLoaded(const tw::Scene& scene) override;

private:
    void RegisterFlip();
    bool NearlyAtRest() const;
    float rested_ = 0; // (s) the car has been nearly at rest
};

namespace tw {
template <>
struct EnumNames<VehicleMobileInput::ThrottleAndBrakeInput> {
    static constexpr std::array<const char*, 2> names{"SingleAxis", "SeparateAxes"};
};
} // namespace tw
