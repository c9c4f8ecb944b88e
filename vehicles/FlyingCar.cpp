/*
 * Extends a land car with fans: the wheels swivel and then push the body at their own positions.
 * SetWings picks the target angle, Update swings the wheels towards it, UpdateWheel poses each
 * wheel and sets its force factor, and FixedUpdate reads the controls and applies the lift. The
 * steps feed each other across frames: UpdateWheel uses the throttle and velocities stored by the
 * last FixedUpdate, which in turn pushes along the axes UpdateWheel last posed.
 */
#include "vehicles/FlyingCar.h"

#include <cmath>

#include "cameras/CameraShake.h"
#include "core/GameGUI.h"
#include "input/CrossInput.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Rigidbody.h"
#include "vehicles/TransformingCar.h"

using namespace tw;

void FlyingCar::Reflect(FieldList<FlyingCar>& f) {
    f.Field("gears", &FlyingCar::gears)
        .Field("charge", &FlyingCar::charge)
        .Field("angle", &FlyingCar::angle)
        .Field("savecolor", &FlyingCar::savecolor);
}

TW_COMPONENT(FlyingCar, SimpleLand)

float FlyingCar::Throttle(float v, bool flying, bool sinking) {
    float t = v;
    if (flying) {
        // In the air 0.2 is added to the stick, and a sinking car gets 0.9 more unless the stick
        // is negative: a released stick gives 0.2 while rising and 1.1, clamped to 1, while
        // sinking; a full -1 ends at -0.3.
        t = v + 0.2f;
        if (v >= 0 && sinking) t += 0.9f;
    }
    return Mathf::Clamp(t, -0.3f, 1.0f);
}

void FlyingCar::Awake() {
    SimpleLand::Awake();
    SetWings(false);
}

void FlyingCar::OnSceneLoaded(const Scene& scene) {
    // The new scene's manager emptied the registry: the car starts it on its wheels.
    bool fresh = !GameGUI::Holds("setwings", *this);
    SimpleLand::OnSceneLoaded(scene);
    if (fresh && turn_.inPlay()) SetWings(false);
}

void FlyingCar::RegisterEvents() {
    SimpleLand::RegisterEvents();
    GameGUI::RegisterPAdd("setwings", [this](const Args& a) { setwings(a); }, this);
    GameGUI::RegisterPAdd("reversegear", [this](const Args& a) { reversegear(a); }, this);
}

void FlyingCar::JoinPlay() {
    SimpleLand::JoinPlay();
    ResumeLoops(flying, charge.get());
}

void FlyingCar::LeavePlay() {
    SimpleLand::LeavePlay();
    StopLoops(gears.get(), charge.get());
}

void FlyingCar::setwings(const Args& v) {
    if (std::optional<bool> b = PlayBool(v, *this)) SetWings(*b);
}

void FlyingCar::SetWings(bool b) {
    // Only the target changes here. flying flips at once while wheelangle follows in Update, so
    // changing keeps the fan code running until a car that has stopped flying has folded its
    // wheels.
    twheelangle = b ? angle : 0.0f;
    flying = b;
    changing = true;
    // A parked car folds its wheels in silence. On creation the sources below may not be enabled
    // yet; they have nothing to play then.
    if (!turn_.inPlay()) return;
    if (gears && gears->isActiveAndEnabled()) {
        gears->setVolume(0);
        gears->Play();
    }
    if (b && charge && charge->isActiveAndEnabled()) charge->Play();
}

void FlyingCar::reversegear(const Args& v) {
    if (std::optional<bool> b = PlayBool(v, *this)) gear = *b ? -1 : 1;
}

void FlyingCar::Update() {
    SimpleLand::Update();
    float dt = Time::deltaTime();
    if (charge && charge->isPlaying()) charge->setPitch(speed / 250 + 0.7f);
    if (changing && StepSwivel(wheelangle, twheelangle, wheelvel, dt, gears.get())) {
        changing = false;
        if (!flying && charge) charge->Stop();
    }
    smoothv = CrossInput::GetAxis("Pitch");
}

void FlyingCar::UpdateWheel(Wheel& w) {
    if (!w.collider || !w.transform) return;
    WheelCollider& wc = *w.collider;
    Transform& wt = *w.transform;
    Vector3 p;
    Quaternion q;
    wc.GetWorldPose(p, q);
    wt.SetPositionAndRotation(p, q);
    if (flying || changing) {
        float sx = Mathf::Sign(wt.localPosition().x), sz = Mathf::Sign(wt.localPosition().z);
        float fy = transform()->forward().y, ry = transform()->right().y;
        float pitch = CrossInput::GetAxis("Pitch");
        // The fan on the side that is rising pushes half as hard.
        float roll = ry + angular.z;
        w.force = std::abs(roll) > 0.3f && Mathf::Sign(roll) == sx ? 0.5f : 1.0f;
        float g = static_cast<float>(gear);
        // The swivel is mirrored by side. The second term leans front and rear fans opposite ways
        // by nose angle, pitch rate and stick; the third leans all fans the same way by the body's
        // roll. A gear of -1 reverses both corrections.
        float tilt = sx * wheelangle + g * sx * (-sz) * (fy - 0.8f * angular.x + 0.1f * vectorel.z + 1.5f * pitch) * 3 +
                     g * (ry + 0.1f * angular.z) * (-10);
        wt.setLocalEulerAngles({0, 0, tilt});
        if (w.Steer) wt.Rotate(Vector3::up(), CrossInput::horizontal() * 5, Space::Self);
        wt.Rotate(Vector3::up(), sx * smoothv * (-30), Space::Self);
        // One rpm is 6 degrees a second, so the factor 9 spins the fan 1.5 times as fast as the
        // wheel collider; the remainder keeps the angle within one turn.
        w.ang = std::fmod(w.ang + wc.rpm() * Time::deltaTime() * 9, 360.0f);
        wt.Rotate(Vector3::right(), w.ang, Space::Self);
    }
    DriveOrHold(wc, throttle, Torque);
}

void FlyingCar::FixedUpdate() {
    if (!rigidbody) return;
    Rigidbody& rb = *rigidbody;
    Transform& t = *transform();
    Vector3 flat = t.forward();
    flat.y = 0;
    speed = Vector3::Dot(rb.velocity(), flat.normalized()) * 3.6f;
    if (speed > 50) CameraShake::Shake(0.05f);
    throttle = Throttle(CrossInput::vertical(), flying, rb.velocity().y < 0);
    gear = throttle >= 0 ? 1 : -1;
    if (!flying && !changing) return;
    angular = t.InverseTransformDirection(rb.angularVelocity());
    vectorel = t.InverseTransformDirection(rb.velocity());
    rb.AddForce(t.right() * (-vectorel.x) * 0.5f, ForceMode::Acceleration);
    // Normalised only after the drift force, which needs the real sideways speed; UpdateWheel uses
    // just the direction.
    vectorel = vectorel.normalized();
    float lift = rb.effectiveMass() * 6 * throttle; // (N) per fan at full factor
    for (const Wheel& w : wheels) {
        if (!w.transform) continue;
        Transform& wt = *w.transform;
        // Each fan pushes along its own x axis, mirrored by side, so with opposite swivels the
        // left and right fans both push upwards while their sideways parts oppose each other.
        rb.AddForceAtPosition(wt.right() * Mathf::Sign(wt.localPosition().x) * lift * w.force, wt.position());
    }
}

void FlyingCar::DumpState(nlohmann::json& object) const {
    SimpleLand::DumpState(object);
    object["vehicle"]["flying"] = flying;
    object["vehicle"]["changing"] = changing;
    object["vehicle"]["wheelangle"] = NiceNumber(wheelangle);
    object["vehicle"]["throttle"] = NiceNumber(throttle);
    object["vehicle"]["turbine"] = charge && charge->isPlaying();
}
