/*
 * Simulates a car on wheel colliders in fixed steps. SetInput only stores the pedals and the
 * steering; FixedUpdate turns them into a steer angle, motor torque and brake torque for the
 * wheels, then adds anti-roll, downforce and drag to the body. The gear, the engine speed and the
 * shift timer carry over from one step to the next. Awake has to find the Rigidbody first, since
 * FixedUpdate does nothing without it. Update only places the drawn wheels, and ResetUpright puts
 * a fallen car back on the ground.
 */
#include "platform/drive/VehicleController.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace tw {

TW_COMPONENT(VehicleController, Behaviour)

namespace {
// Rolling slower than this, a pedal against the motion changes gear instead of braking.
constexpr float GearChangeSpeed = 1.0f; // (m/s)
// Reset rays start this far above the centre of mass, so a car on its roof finds the ground under it.
constexpr float ResetProbeAbove = 0.5f; // (m)
constexpr float ResetProbeBelow = 3.0f; // (m) below the centre of mass; further down counts as airborne
constexpr float ResetClearance = 0.02f; // (m) between the fully extended wheels and the ground

// The finite test comes first because std::clamp hands NaN straight back. Infinity also gives 0,
// not the nearer limit.
float Sane(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f; }

std::vector<VehicleController::CreatedHook>& Hooks() {
    static std::vector<VehicleController::CreatedHook> hooks;
    return hooks;
}
} // namespace

void VehicleController::Reflect(FieldList<VehicleController>& f) {
    f.Field("wheels", &VehicleController::wheels)
        .Field("com", &VehicleController::com)
        .Field("cameraTarget", &VehicleController::cameraTarget)
        .Field("maxSteerAngle", &VehicleController::maxSteerAngle)
        .Field("steerFadeSpeed", &VehicleController::steerFadeSpeed)
        .Field("torqueCurve", &VehicleController::torqueCurve)
        .Field("idleRpm", &VehicleController::idleRpm)
        .Field("maxRpm", &VehicleController::maxRpm)
        .Field("gearRatios", &VehicleController::gearRatios)
        .Field("reverseRatio", &VehicleController::reverseRatio)
        .Field("finalDrive", &VehicleController::finalDrive)
        .Field("drivetrainEfficiency", &VehicleController::drivetrainEfficiency)
        .Field("shiftUpRpm", &VehicleController::shiftUpRpm)
        .Field("shiftDownRpm", &VehicleController::shiftDownRpm)
        .Field("shiftTime", &VehicleController::shiftTime)
        .Field("frontTorqueShare", &VehicleController::frontTorqueShare)
        .Field("brakeTorque", &VehicleController::brakeTorque)
        .Field("brakeBalance", &VehicleController::brakeBalance)
        .Field("handbrakeTorque", &VehicleController::handbrakeTorque)
        .Field("antiRollFront", &VehicleController::antiRollFront)
        .Field("antiRollRear", &VehicleController::antiRollRear)
        .Field("downforce", &VehicleController::downforce)
        .Field("airDrag", &VehicleController::airDrag);
}

AnimationCurve VehicleController::DefaultTorqueCurve() {
    return AnimationCurve({{800, 105}, {2500, 135}, {4000, 150}, {5500, 140}, {6500, 115}});
}

void VehicleController::AddCreatedHook(CreatedHook hook) { Hooks().push_back(std::move(hook)); }

void VehicleController::RunHooks() {
    for (const CreatedHook& h : Hooks()) h(*this);
}

void VehicleController::SetInput(float steer, float throttle, float brake, float handbrake) {
    steer_ = Sane(steer, -1, 1);
    throttle_ = Sane(throttle, -1, 1);
    brake_ = Sane(brake, 0, 1);
    handbrake_ = Sane(handbrake, 0, 1);
}

float VehicleController::speed() const {
    Rigidbody* rb = body_.get();
    if (!rb) return 0;
    float v = Vector3::Dot(rb->velocity(), transform()->forward());
    return std::isfinite(v) ? v : 0.0f;
}

Transform* VehicleController::GetCameraTarget() const {
    if (Transform* t = cameraTarget.get()) return t;
    return transform();
}

void VehicleController::Awake() {
    body_ = GetComponent<Rigidbody>();
    RunHooks();
}

// Problems are logged but do not stop the car: later code skips wheels without a collider. The com
// marker's local position is used as it is, so the marker has to be a direct child of the car's
// object.
void VehicleController::Start() {
    std::string where = "VehicleController on \"" + gameObject()->path() + "\": ";
    if (!body_) Log::Error(where + "no Rigidbody on the car's object");
    if (body_ && com) body_->centerOfMass = com->localPosition();
    for (size_t i = 0; i < wheels.size(); ++i) {
        if (!wheels[i].collider) Log::Error(where + "wheels[" + std::to_string(i) + "].collider is not set");
    }
    if (gearRatios.empty()) Log::Error(where + "gearRatios is empty; the car has no forward gear");
}

// A car that belongs to the loaded scene has already run its hooks in Awake; comparing scenes
// keeps it from running them twice.
void VehicleController::OnSceneLoaded(const Scene& scene) {
    // A car carried over: the new scene's game side has emptied what the hooks filled.
    if (gameObject()->scene() != &scene) RunHooks();
}

float VehicleController::LocalZ(const Wheel& w) const {
    return transform()->InverseTransformPoint(w.collider->transform()->position()).z;
}

// The mean local z of the wheels splits front from rear: wheels at 1.3, 1.3, -1.2 and -1.2 give
// 0.05, so the first two are front. A wheel exactly on the line counts as rear.
float VehicleController::AxleLine() const {
    float sum = 0;
    int n = 0;
    for (const Wheel& w : wheels) {
        if (!w.collider) continue;
        sum += LocalZ(w);
        ++n;
    }
    return n ? sum / static_cast<float>(n) : 0.0f;
}

bool VehicleController::IsLeft(const Wheel& w) const {
    return transform()->InverseTransformPoint(w.collider->transform()->position()).x < 0;
}

float VehicleController::DrivenWheelRpm() const {
    float sum = 0;
    int n = 0;
    for (const Wheel& w : wheels) {
        if (!w.collider || !w.drive) continue;
        sum += w.collider->rpm();
        ++n;
    }
    return n ? sum / static_cast<float>(n) : 0.0f;
}

// Falls back to 1 when no wheel is driven, because FixedUpdate divides the road speed by it.
float VehicleController::DrivenWheelRadius() const {
    float sum = 0;
    int n = 0;
    for (const Wheel& w : wheels) {
        if (!w.collider || !w.drive) continue;
        sum += std::abs(w.collider->radius);
        ++n;
    }
    return n && sum > 0 ? sum / static_cast<float>(n) : 1.0f;
}

// At most one gear changes per call, and none while the timer of the last shift runs. With 0.3 m
// wheels and the default ratios, 15 m/s in first gives about 6,300 rpm, above 6,000, so second is
// taken; there the same speed gives about 3,680, well over the 2,500 that would shift back. That
// gap keeps the box from swinging between gears. Reverse never shifts.
void VehicleController::Shift(float dt, float roadRpm) {
    if (shiftLeft_ > 0) {
        shiftLeft_ = std::max(0.0f, shiftLeft_ - dt);
        return;
    }
    if (gear_ < 1) return;
    int top = static_cast<int>(gearRatios.size());
    if (roadRpm > shiftUpRpm && gear_ < top) {
        ++gear_;
        shiftLeft_ = shiftTime;
    } else if (roadRpm < shiftDownRpm && gear_ > 1) {
        --gear_;
        shiftLeft_ = shiftTime;
    }
}

void VehicleController::ApplyAntiRoll(bool front, float stiffness, float axleLine) {
    WheelCollider *left = nullptr, *right = nullptr;
    for (const Wheel& w : wheels) {
        if (!w.collider || (LocalZ(w) > axleLine) != front) continue;
        (IsLeft(w) ? left : right) = w.collider.get();
    }
    if (!left || !right || !std::isfinite(stiffness)) return;
    // The more extended side is pulled down and the other pushed up, against the roll.
    float force = (left->suspensionExtension() - right->suspensionExtension()) * stiffness;
    Vector3 up = transform()->up();
    if (left->isGrounded()) body_->AddForceAtPosition(up * -force, left->transform()->position());
    if (right->isGrounded()) body_->AddForceAtPosition(up * force, right->transform()->position());
}

void VehicleController::FixedUpdate() {
    Rigidbody* rb = body_.get();
    if (!rb) return;
    float dt = Time::deltaTime();
    float v = speed();

    // At 20 m/s the default 35 degrees shrink to 35 / (1 + 1) = 17.5, at 40 m/s to about 11.7. The
    // 0.1 floor keeps a zero fade speed from dividing by zero.
    float lock = maxSteerAngle / (1 + std::abs(v) / std::max(steerFadeSpeed, 0.1f));
    for (Wheel& w : wheels) {
        if (w.collider && w.steer) w.collider->steerAngle = steer_ * lock;
    }

    // A pedal against the motion brakes until the car is slow enough to change direction.
    float throttle = throttle_, brake = brake_;
    // A throttle of -0.6 while rolling forward at 10 m/s becomes a brake of at least 0.6 with no
    // drive. Once the speed is down to 1 m/s the same pedal selects gear -1, and a running shift
    // is cleared so reverse pulls at once.
    if ((throttle > 0 && v < -GearChangeSpeed) || (throttle < 0 && v > GearChangeSpeed)) {
        brake = std::max(brake, std::abs(throttle));
        throttle = 0;
    } else if (throttle > 0 && gear_ < 1) {
        gear_ = 1;
    } else if (throttle < 0 && gear_ > 0) {
        gear_ = -1;
        shiftLeft_ = 0;
    }
    // An empty list has no entry for a forward gear, and the lookup below would read past its end.
    if (gearRatios.empty()) gear_ = -1;
    float ratio = gear_ > 0 ? gearRatios[static_cast<size_t>(gear_ - 1)] : reverseRatio;
    rpm_ = std::max(idleRpm, std::abs(DrivenWheelRpm()) * ratio * finalDrive);
    // The box shifts on road speed, so spinning wheels neither shift it up nor make it hunt.
    Shift(dt, std::abs(v) / DrivenWheelRadius() * 60 / (2 * Mathf::PI) * ratio * finalDrive);
    // Shift may have changed gear_, so the ratio is read again: the torque uses the new gear,
    // while rpm_ keeps the value of the old one for this step.
    ratio = gear_ > 0 ? gearRatios[static_cast<size_t>(gear_ - 1)] : reverseRatio;

    float crank = shiftLeft_ > 0 || rpm_ >= maxRpm ? 0.0f : torqueCurve.Evaluate(rpm_) * std::abs(throttle);
    float atWheels = crank * ratio * finalDrive * drivetrainEfficiency * (gear_ < 0 ? -1.0f : 1.0f);
    float axleLine = AxleLine();
    int frontDriven = 0, rearDriven = 0, front = 0, rear = 0;
    for (const Wheel& w : wheels) {
        if (!w.collider) continue;
        bool f = LocalZ(w) > axleLine;
        (f ? front : rear) += 1;
        if (w.drive) (f ? frontDriven : rearDriven) += 1;
    }
    // With one driven axle share becomes 1 or 0, so that axle gets all the torque whatever
    // frontTorqueShare says.
    float share = frontDriven && rearDriven ? std::clamp(frontTorqueShare, 0.0f, 1.0f) : (frontDriven ? 1.0f : 0.0f);
    float balance = std::clamp(brakeBalance, 0.0f, 1.0f);
    for (Wheel& w : wheels) {
        if (!w.collider) continue;
        bool f = LocalZ(w) > axleLine;
        // Open differential: the wheels of an axle take equal torque whatever their speeds.
        float axle = f ? share / std::max(frontDriven, 1) : (1 - share) / std::max(rearDriven, 1);
        w.collider->motorTorque = w.drive ? atWheels * axle : 0.0f;
        // By default full brake gives each of two front wheels 4000 * 0.7 / 2 = 1,400 N·m and each
        // of two rear wheels 600; the handbrake adds to the rear ones only.
        float b = brake * brakeTorque * (f ? balance / std::max(front, 1) : (1 - balance) / std::max(rear, 1));
        if (!f) b += handbrake_ * handbrakeTorque;
        w.collider->brakeTorque = std::max(0.0f, b);
    }

    ApplyAntiRoll(true, antiRollFront, axleLine);
    ApplyAntiRoll(false, antiRollRear, axleLine);
    // Downforce grows with forward speed, drag with the whole velocity, sideways motion included.
    // At 30 m/s straight ahead the defaults give 0.3 * 900 = 270 N and 0.42 * 900 = 378 N.
    Vector3 vel = rb->velocity();
    rb->AddForce(transform()->up() * (-downforce * v * v));
    rb->AddForce(vel * (-airDrag * vel.magnitude()));
}

void VehicleController::Update() {
    Transform& t = *transform();
    for (Wheel& w : wheels) {
        if (!w.collider || !w.visual) continue;
        Vector3 p;
        Quaternion q;
        w.collider->GetWorldPose(p, q);
        float fold = IsLeft(w) ? flyrot : -flyrot;
        w.visual->setPosition(p);
        w.visual->setRotation(Quaternion::AngleAxis(std::isfinite(fold) ? fold : 0.0f, t.forward()) * q);
    }
}

void VehicleController::ResetUpright() {
    Transform& t = *transform();
    Vector3 up = Vector3::up();
    Vector3 heading = Vector3::ProjectOnPlane(t.forward(), up);
    // With the nose straight up or down, forward has no horizontal part, so the direction of the
    // car's underside gives the heading instead.
    if (heading.magnitude() < 1e-3f) heading = Vector3::ProjectOnPlane(-t.up(), up);
    Quaternion upright = Quaternion::LookRotation(heading, up);

    Vector3 pos = t.position();
    Rigidbody* rb = body_.get();
    float probeTop = (rb ? rb->worldCenterOfMass().y : pos.y) + ResetProbeAbove;
    // Root height at which every fully extended wheel just clears the ground under it.
    float height = -Mathf::Infinity;
    for (const Wheel& w : wheels) {
        WheelCollider* wc = w.collider.get();
        if (!wc) continue;
        Vector3 local = t.InverseTransformPoint(wc->transform()->TransformPoint(wc->center));
        float reach = std::max(0.0f, wc->suspensionDistance) + std::abs(wc->radius);
        Vector3 at = pos + upright * local;
        for (const RaycastHit& hit : Physics::RaycastAll({at.x, probeTop, at.z}, Vector3::down(),
                                                         ResetProbeAbove + ResetProbeBelow + reach,
                                                         Layers::DefaultRaycastLayers, QueryTriggerInteraction::Ignore)) {
            if (rb && hit.rigidbody() == rb) continue;
            // Ground at 0, a wheel centre at local height 0.4 and a reach of 0.55 give 0 - (0.4 -
            // 0.55) + 0.02 = 0.17. The largest result wins, so the wheel over the highest ground
            // sets the height; with no hit it stays infinite and pos.y is kept.
            height = std::max(height, hit.point.y - (local.y - reach) + ResetClearance);
            break;
        }
    }
    if (std::isfinite(height)) pos.y = height;
    t.SetPositionAndRotation(pos, upright);
    if (rb) {
        rb->setVelocity(Vector3::zero());
        rb->setAngularVelocity(Vector3::zero());
    }
    gear_ = 1;
    shiftLeft_ = 0;
}

void VehicleController::DumpState(nlohmann::json& object) const {
    object["vehicle"]["kmh"] = NiceNumber(speed() * 3.6f);
    object["vehicle"]["gear"] = gear_;
    object["vehicle"]["rpm"] = NiceNumber(rpm_);
    object["vehicle"]["flyrot"] = NiceNumber(flyrot);
}

} // namespace tw
