/*
 * Turns the virtual axes into steering, throttle and brake for the target car at each physics
 * step. Reset requests, from the key in Update or from the "flipcar" command, only set m_doReset;
 * FixedUpdate carries them out once the car has settled. Enabling registers the command and turns
 * "carinput" on; disabling turns it off and zeroes the car's inputs.
 */
#include "vehicles/VehicleMobileInput.h"

#include <algorithm>

#include "core/GameGUI.h"
#include "core/NavigationManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Rigidbody.h"

using namespace tw;

TW_COMPONENT(VehicleMobileInput, Behaviour)

namespace {
constexpr float PedalDeadZone = 0.1f; // of the pedal axis
constexpr float StillSpeed = 0.1f;    // (m/s) slower than this counts as standing
} // namespace

void VehicleMobileInput::Reflect(FieldList<VehicleMobileInput>& f) {
    f.Field("target", &VehicleMobileInput::target)
        .Field("continuousForwardAndReverse", &VehicleMobileInput::continuousForwardAndReverse)
        .Field("throttleAndBrakeInput", &VehicleMobileInput::throttleAndBrakeInput)
        .Field("steerAxis", &VehicleMobileInput::steerAxis)
        .Field("throttleAndBrakeAxis", &VehicleMobileInput::throttleAndBrakeAxis)
        .Field("throttleAxis", &VehicleMobileInput::throttleAxis)
        .Field("brakeAxis", &VehicleMobileInput::brakeAxis)
        .Field("handbrakeAxis", &VehicleMobileInput::handbrakeAxis)
        .Field("resetVehicleKey", &VehicleMobileInput::resetVehicleKey);
}

VehicleMobileInput::Pedals VehicleMobileInput::Pedal(float p, float speed, bool continuous, bool controlHeld) {
    // An infinite axis value also counts as a released pedal, not as a full one.
    if (!std::isfinite(p)) p = 0;
    float t = Mathf::Clamp01(p), b = Mathf::Clamp01(-p);
    if (continuous) {
        // With p = −0.6 at 5 m/s the result is {0, 0.6}, braking; once the speed is down to 0.1 or
        // less the same pedal gives {−0.6, 0}, reverse. Rolling back at −5 m/s, p = 0.6 gives {0,
        // 0.6}: brake first, then drive off.
        if (speed > StillSpeed) return {t, b};
        if (b > PedalDeadZone) return {-b, 0};
        if (t > PedalDeadZone) return speed < -StillSpeed ? Pedals{0, t} : Pedals{t, 0};
        return {0, 0};
    }
    // Outside continuous mode Ctrl turns the brake half of the axis into reverse, and the forward
    // half is ignored.
    if (controlHeld) return {-b, 0};
    return {t, b};
}

void VehicleMobileInput::RegisterFlip() {
    GameGUI::RegisterP("flipcar", [this](const Args&) { m_doReset = true; }, this);
}

void VehicleMobileInput::OnEnable() {
    NavigationManager::SetActive("carinput", true);
    RegisterFlip();
    if (!target) target = GetComponent<VehicleController>();
}

void VehicleMobileInput::OnDisable() {
    NavigationManager::SetActive("carinput", false);
    // Nobody is at the pedals any more: the car must not drive on by itself.
    if (target) target->SetInput(0, 0, 0, 0);
}

void VehicleMobileInput::OnSceneLoaded(const Scene& scene) {
    // Carried over: the new scene's game manager has emptied the registry.
    if (isActiveAndEnabled() && gameObject()->scene() != &scene) RegisterFlip();
}

void VehicleMobileInput::Update() {
    if (target && Input::GetKeyDown(resetVehicleKey)) m_doReset = true;
}

// Dereferences target unchecked, so the caller must have tested it. A car without a rigid body
// counts as at rest.
bool VehicleMobileInput::NearlyAtRest() const {
    Rigidbody* rb = target->GetComponent<Rigidbody>();
    return !rb || (rb->velocity().magnitude() < RestSpeed && rb->angularVelocity().magnitude() < RestAngularSpeed);
}

void VehicleMobileInput::FixedUpdate() {
    if (!target) return;
    VehicleController& car = *target;
    float s = Mathf::Clamp(CrossInput::GetAxis(steerAxis), -1.0f, 1.0f);
    if (!std::isfinite(s)) s = 0;
    bool control = Input::GetKey("left ctrl") || Input::GetKey("right ctrl");
    Pedals pd = Pedal(CrossInput::GetAxis(throttleAndBrakeAxis), car.speed(), continuousForwardAndReverse, control);
    car.SetInput(s, pd.throttle, pd.brake, 0);
    // Runs whether or not a reset is wanted, so a car that has long been still is righted at the
    // next step. One step above either limit starts the count again from 0.
    rested_ = NearlyAtRest() ? rested_ + Time::deltaTime() : 0.0f;
    // Setting a tumbling or speeding car upright would throw it or stop it dead: wait until it has settled.
    if (m_doReset && rested_ >= RestTime) {
        car.ResetUpright();
        m_doReset = false;
    }
}
