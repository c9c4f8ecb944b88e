/*
 * Runs one car in two roles, chosen at each physics step. For the local player, Drive turns the
 * axes into inputs, shares steering and throttle through the synchronised setters and carries out
 * resets. On other peers, Follow replays those two values and pulls the body towards the last pose
 * received. OnSerialize and OnDeserialize carry the inputs and the State pair carries the pose,
 * both encoded by vehiclewire.
 */
#include "vehicles/vehiclenetwork.h"

#include <algorithm>
#include <cmath>

#include "core/GameManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Rigidbody.h"

using namespace tw;
using namespace tw::net;

TW_COMPONENT(vehiclenetwork, NetworkBehaviour)

namespace {
constexpr float PedalDeadZone = 0.1f; // of a pedal axis
constexpr float StillSpeed = 0.1f;    // (m/s) slower than this counts as standing

float Clamp1(float v) { return Mathf::Clamp(v, -1.0f, 1.0f); }
// Platform axes are the player's: anything but a number reads as rest.
float Axis(const std::string& name) {
    float v = Input::GetAxis(name);
    return std::isfinite(v) ? v : 0;
}
} // namespace

void vehiclenetwork::Reflect(FieldList<vehiclenetwork>& f) {
    f.Field("target", &vehiclenetwork::target)
        .Field("continuousForwardAndReverse", &vehiclenetwork::continuousForwardAndReverse)
        .Field("throttleAndBrakeInput", &vehiclenetwork::throttleAndBrakeInput)
        .Field("steerAxis", &vehiclenetwork::steerAxis)
        .Field("throttleAndBrakeAxis", &vehiclenetwork::throttleAndBrakeAxis)
        .Field("throttleAxis", &vehiclenetwork::throttleAxis)
        .Field("brakeAxis", &vehiclenetwork::brakeAxis)
        .Field("handbrakeAxis", &vehiclenetwork::handbrakeAxis)
        .Field("resetVehicleKey", &vehiclenetwork::resetVehicleKey)
        .Field("poseRate", &vehiclenetwork::poseRate)
        .Field("positionGain", &vehiclenetwork::positionGain)
        .Field("rotationBlend", &vehiclenetwork::rotationBlend)
        .Field("snapDistance", &vehiclenetwork::snapDistance)
        .Field("maxExtrapolation", &vehiclenetwork::maxExtrapolation)
        .Field("steerInput", &vehiclenetwork::steerInput)
        .Field("throttleInput", &vehiclenetwork::throttleInput);
}

vehiclenetwork::Pedals vehiclenetwork::Pedal(float a, float b, float speed, bool continuous, bool controlHeld) {
    if (continuous) {
        // With a = 0.8 and b = 0 at −3 m/s the result is {0, 0.8}, braking; at a standstill it is
        // {0.8, 0}, driving off. Above StillSpeed both pedals pass through unchanged.
        if (speed > StillSpeed) return {a, b};
        // Tested before the throttle, so with both pedals down a standing car reverses.
        if (b > PedalDeadZone) return {-b, 0};
        if (a <= PedalDeadZone) return {0, 0};
        return speed < -StillSpeed ? Pedals{0, a} : Pedals{a, 0};
    }
    if (controlHeld) return {-b, 0};
    return {a, b};
}

void vehiclenetwork::NetworksteerInput(float v) {
    // The bit must be the one vehiclewire tests for this field, or the wrong float would be sent.
    SetSyncVar(steerInput, v, SteerBit, [this](float x) { OnChangeSteer(x); });
}

void vehiclenetwork::NetworkthrottleInput(float v) {
    SetSyncVar(throttleInput, v, ThrottleBit, [this](float x) { OnChangeThrottle(x); });
}

void vehiclenetwork::OnChangeSteer(float v) {
    steerInput = v;
    if (VehicleController* car = target.get()) {
        // SetInput takes all four inputs at once, so the other three are read back from the car to
        // leave them as they are.
        car->SetInput(v, car->throttleInput(), car->brakeInput(), car->handbrakeInput());
    }
}

void vehiclenetwork::OnChangeThrottle(float v) {
    throttleInput = v;
    if (VehicleController* car = target.get()) {
        car->SetInput(car->steerInput(), v, car->brakeInput(), car->handbrakeInput());
    }
}

bool vehiclenetwork::OnSerialize(WireWriter& w, bool initialState) {
    return vehiclewire::WriteInputs(w, initialState, {syncVarDirtyBits(), steerInput, throttleInput});
}

bool vehiclenetwork::OnDeserialize(WireReader& r, bool initialState) {
    vehiclewire::Inputs in;
    if (!vehiclewire::ReadInputs(r, initialState, in)) return false;
    // Only the fields are stored here; Follow hands them to the car at its next physics step.
    if (initialState) {
        steerInput = in.steer;
        throttleInput = in.throttle;
        return true;
    }
    // A field missing from the update was decoded as 0, so without this test a change of throttle
    // alone would also centre the steering.
    if (in.bits & SteerBit) OnChangeSteer(in.steer);
    if (in.bits & ThrottleBit) OnChangeThrottle(in.throttle);
    return true;
}

void vehiclenetwork::OnSerializeState(WireWriter& w) {
    Pose p;
    if (Rigidbody* rb = target ? target->GetComponent<Rigidbody>() : nullptr) {
        p = {rb->position(), rb->rotation(), rb->velocity(), rb->angularVelocity()};
    } else {
        // Without a body the velocities are zero, so the receiver has nothing to carry the pose
        // forward with.
        p = {transform()->position(), transform()->rotation(), {}, {}};
    }
    vehiclewire::WritePose(w, p);
}

bool vehiclenetwork::OnDeserializeState(WireReader& r) {
    Pose p;
    if (!vehiclewire::ReadPose(r, p)) return false;
    pose_ = p;
    hasPose_ = true;
    // This is the local time of arrival, so the age worked out in Follow does not include the
    // message's travel time.
    poseTime_ = Time::timeAsDouble();
    return true;
}

void vehiclenetwork::OnStartLocalPlayer() {
    // The player's cameras follow the player's car.
    if (GameManager::instance) GameManager::SetPlayer(gameObject(), false);
}

void vehiclenetwork::OnEnable() {
    if (!target) target = GetComponent<VehicleController>();
}

void vehiclenetwork::Start() {
    if (!session() && isLocalPlayer()) OnStartLocalPlayer();
}

void vehiclenetwork::Update() {
    // The press is held in a flag because frames and physics steps do not run in lockstep; Drive
    // clears it.
    if (isLocalPlayer() && Input::GetKeyDown(resetVehicleKey)) m_doReset = true;
}

void vehiclenetwork::FixedUpdate() {
    if (!target) return;
    if (isLocalPlayer()) {
        Drive();
    } else {
        Follow();
    }
}

void vehiclenetwork::Drive() {
    VehicleController& car = *target;
    // Both synchronised setters must run before SetInput below, which reads the steering and
    // throttle back from the fields.
    NetworksteerInput(Clamp1(Axis(steerAxis)));
    float h = Mathf::Clamp01(Axis(handbrakeAxis));
    float a, b;
    if (throttleAndBrakeInput == ThrottleAndBrakeInput::SeparateAxes) {
        a = Mathf::Clamp01(Axis(throttleAxis));
        b = Mathf::Clamp01(Axis(brakeAxis));
    } else {
        float p = Axis(throttleAndBrakeAxis);
        a = Mathf::Clamp01(p);
        // One axis serves as two pedals: p = −0.4 gives a = 0 and b = 0.4.
        b = Mathf::Clamp01(-p);
    }
    bool control = Input::GetKey("left ctrl") || Input::GetKey("right ctrl");
    Pedals pd = Pedal(a, b, car.speed(), continuousForwardAndReverse, control);
    NetworkthrottleInput(pd.throttle);
    car.SetInput(steerInput, throttleInput, pd.brake, h);
    // Unlike VehicleMobileInput, this does not wait for the car to settle; the reset happens at
    // the next physics step.
    if (m_doReset) {
        car.ResetUpright();
        m_doReset = false;
    }
}

void vehiclenetwork::Follow() {
    VehicleController& car = *target;
    // Brake and handbrake are not shared, so a copy gets 0 for both; the owner's braking shows
    // only through the velocity in the pose.
    car.SetInput(steerInput, throttleInput, 0, 0);
    Rigidbody* rb = car.GetComponent<Rigidbody>();
    // Until a first pose arrives, the copy moves by the shared inputs alone.
    if (!rb || !hasPose_) return;
    // Carried forward to now, so a copy aims where the owner's car is, not where it was.
    float age = Mathf::Clamp(static_cast<float>(Time::timeAsDouble() - poseTime_), 0.0f, maxExtrapolation);
    // At 20 m/s a pose 0.1 s old aims 2 m ahead; with the default cap of 0.3 s it never aims more
    // than 6 m ahead.
    Vector3 aim = pose_.position + pose_.velocity * age;
    Quaternion turn = Quaternion::identity();
    float spin = pose_.angularVelocity.magnitude();
    // Splits the angular velocity into a unit axis and an angle in degrees. The threshold keeps
    // the division away from zero.
    if (spin > 1e-4f) turn = Quaternion::AngleAxis(spin * age * Mathf::Rad2Deg, pose_.angularVelocity * (1 / spin));
    // The turn goes on the left because the angular velocity is given in world axes.
    Quaternion aimRotation = turn * pose_.rotation;
    Vector3 error = aim - rb->position();
    if (error.magnitude() > snapDistance) {
        rb->MovePosition(aim);
        rb->MoveRotation(aimRotation);
        rb->setVelocity(pose_.velocity);
    } else {
        // The error is closed through velocity, not by moving the body: with a gain of 4, being
        // 0.5 m behind adds 2 m/s.
        rb->setVelocity(pose_.velocity + error * positionGain);
        // The blend is per step, not per second: at 0.2, ten steps leave about 11% of the error to
        // a fixed aim, so another physics rate changes how fast a copy turns.
        rb->MoveRotation(Quaternion::Slerp(rb->rotation(), aimRotation, rotationBlend));
    }
    rb->setAngularVelocity(pose_.angularVelocity);
}
