/*
 * Moves the player camera rig in the way its current mode asks. Start and the PlayerChanged event
 * both lead to PickUpPlayer, which stores the player's transform, body and setups and applies the
 * setup in use through SetCam; the "cameraswitch" command steps to the next setup by the same
 * route. SetCam places the offset child once, and LateUpdate then moves the pivot frame by frame,
 * with Drift also turning the offset. A temporary target replaces the vehicle as the thing
 * followed, while the body and the setups stay the player's.
 */
#include "cameras/NewCamera.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/GameGUI.h"
#include "core/GameManager.h"
#include "input/CrossInput.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/DrawnPose.h"

using namespace tw;

Ref<NewCamera> NewCamera::instance;

namespace {
constexpr float ReanchorTime = 3;   // (s) the velocity mode re-anchors after this long
constexpr float RollRate = 5;       // (1/s) smoothing of the follow modes' up direction
constexpr float PitchFollow = 0.3f; // share of the target's climb the follow modes copy

const char* NameOf(CameraType t) {
    auto i = static_cast<size_t>(t);
    const auto& names = EnumNames<CameraType>::names;
    // A type outside the enum gives "unknown" instead of reading past the table; a negative value
    // would turn into a huge size_t and fail the same test.
    return i < names.size() ? names[i] : "unknown";
}
} // namespace

Transform* NewCamera::target() const {
    if (Transform* t = t_target.get()) return t;
    return c_target.get();
}

NewCameraSettings* NewCamera::usableSettings() const {
    NewCameraSettings* s = settings.get();
    return s && !s->empty() ? s : nullptr;
}

void NewCamera::SetCam(const NewCameraSettings::CameraSetting& c) {
    // Set before the early returns below, so the mode changes even when there is no offset or
    // vehicle to place.
    type = c.type;
    Transform* vehicle = c_target.get();
    if (type == CameraType::Velocity) {
        if (!rigidbody && vehicle) {
            Log::Warning("NewCamera: the player \"" + vehicle->gameObject()->name +
                         "\" has no Rigidbody; the velocity camera does not drift between re-anchors");
        }
        // Anchors on the vehicle even while a temporary target is set; Drift goes over to that
        // target when it next re-anchors.
        repos(vehicle);
    }
    Transform* off = offset.get();
    if (!off || !vehicle) return;
    // Needs no container: the camera sits at the pivot itself. SmoothFollow2 moves the pivot in
    // the same way but keeps its container's offset.
    if (type == CameraType::SmoothFollow) {
        off->setLocalPosition(Vector3::zero());
        off->setLocalRotation(Quaternion::identity());
        return;
    }
    Transform* container = c.container.get();
    if (!container) {
        Log::Error("NewCameraSettings on \"" + vehicle->gameObject()->name + "\": a " + NameOf(type) +
                   " setup has no container; the offset is put at the pivot");
        off->setLocalPosition(Vector3::zero());
        off->setLocalRotation(Quaternion::identity());
        return;
    }
    // Undo the scale of the inverse transform: the offset is the container's displacement in the
    // vehicle's rotated, unscaled frame.
    Vector3 p = vehicle->InverseTransformPoint(container->position());
    // With a vehicle scaled by 2, a container 6 m behind its origin comes back as z = -3, and the
    // product restores -6. This is worked out once per SetCam, so a container that moves later
    // does not take the camera along.
    off->setLocalPosition(Vector3::Scale(p, vehicle->localScale()));
    off->setLocalRotation(container->localRotation());
}

// A null Target keeps the old anchor, yet still takes a new velocity and restarts the clock.
void NewCamera::repos(Transform* Target) {
    if (Target) velocitypos = DrawnPose::Position(*Target);
    // Always the player's body, also when Target is a temporary target.
    Vector3 v = rigidbody ? rigidbody->velocity() : Vector3::zero();
    v.y = 0;
    velocity = v;
    time = 0;
}

void NewCamera::switchcam(const Args&) {
    if (NewCameraSettings* s = usableSettings()) {
        if (auto c = s->NextCam()) SetCam(*c);
    }
}

void NewCamera::playewrchange(GameObject*) { PickUpPlayer(); }

void NewCamera::PickUpPlayer() {
    GameObject* player = GameManager::GetPlayer();
    if (!player) return;
    // Body and settings are overwritten even with null, so nothing of the former vehicle is mixed
    // with the new one.
    c_target = &player->transform();
    rigidbody = player->GetComponent<Rigidbody>();
    settings = player->GetComponent<NewCameraSettings>();
    // Without setups of its own the new vehicle keeps the previous mode and offset.
    if (NewCameraSettings* s = usableSettings()) {
        // GetCam, not NextCam: the index lives in the vehicle's own settings, so a vehicle taken
        // up again resumes the setup it was left on.
        if (auto c = s->GetCam()) SetCam(*c);
    }
}

void NewCamera::Awake() {
    auto check = [this](const char* field, float& value, float fallback, bool signedRate) {
        // A NaN or infinite rate has to be caught here, because the orbit angles are running sums
        // and would never recover from it.
        if (std::isfinite(value) && (signedRate || value >= 0)) return;
        Log::Error("NewCamera on \"" + gameObject()->name + "\": " + field + " " + std::to_string(value) + " is not " +
                   (signedRate ? "a number" : "a rate of 0 or more") + "; " + std::to_string(fallback) + " used");
        value = fallback;
    };
    check("m_TurnSpeed", m_TurnSpeed, 1, false);
    // A negative orbit rate just inverts the control.
    check("xSpeed", xSpeed, 120, true);
    check("ySpeed", ySpeed, 120, true);
    GameGUI::RegisterP("cameraswitch", [this](const Args& a) { switchcam(a); }, this);
}

void NewCamera::OnEnable() {
    // The handler captures this rig, so OnDisable must remove it under the same key.
    GameManager::PlayerChanged.Subscribe([this](GameObject* p) { playewrchange(p); }, this);
}

void NewCamera::OnDisable() { GameManager::PlayerChanged.Unsubscribe(this); }

void NewCamera::Start() {
    instance = this;
    if (transform()->childCount() > 0) {
        offset = transform()->GetChild(0);
    } else {
        offset.reset();
        Log::Error("NewCamera on \"" + gameObject()->name + "\": no first child to carry the camera offset");
    }
    // Comes after the offset is found, since SetCam writes to it. It also covers a player that was
    // there before the rig subscribed.
    PickUpPlayer();
}

void NewCamera::Follow(Transform& pivot, const Transform& target, float dt) {
    Quaternion turn = DrawnPose::Rotation(target);
    pivot.setPosition(DrawnPose::Position(target));
    Vector3 f = turn * Vector3::forward();
    // At 0.02 s a frame the up direction covers a tenth of the remaining gap, so a quick roll
    // reaches the picture softened.
    m_RollUp = Vector3::Slerp(m_RollUp, turn * Vector3::up(), dt * RollRate);
    // Only the climb is scaled: a target pointing 30 degrees up has f.y = 0.5, which becomes 0.15
    // against 0.87 forward, so the view rises about 10 degrees.
    Quaternion desired = Quaternion::LookRotation({f.x, f.y * PitchFollow, f.z}, m_RollUp);
    // The cap at 1 makes a long frame land on the desired rotation instead of overshooting it.
    pivot.setRotation(Quaternion::Lerp(pivot.rotation(), desired, std::min(dt * m_TurnSpeed, 1.0f)));
}

void NewCamera::Drift(Transform& pivot, Transform& target, float dt) {
    time += dt;
    // Tested before the move, so a fresh anchor already drifts in this frame.
    if (time > ReanchorTime) repos(&target);
    velocitypos += velocity * dt;
    pivot.setPosition(velocitypos);
    // Only the offset turns; the pivot keeps the rotation the previous mode left. LookAt replaces
    // the rotation taken from the container, which SetCam writes again at the next change of
    // setup.
    if (Transform* off = offset.get()) off->LookAt(DrawnPose::Position(target));
}

void NewCamera::Orbit(Transform& pivot, const Transform& target, float dt) {
    pivot.setPosition(DrawnPose::Position(target));
    // The angles outlive a change of mode, so coming back to the orbit resumes the old view. An
    // axis value of 0.5 at 120 deg/s over 0.02 s adds 1.2 degrees.
    x += dt * (CrossInput::GetAxis("Mouse X") * xSpeed);
    y -= dt * (CrossInput::GetAxis("Mouse Y") * ySpeed);
    pivot.setRotation(Quaternion::Euler(y, x, 0));
}

void NewCamera::LateUpdate() {
    Transform* tgt = target();
    if (!tgt) return;
    float dt = Time::deltaTime();
    Transform& pivot = *transform();
    switch (type) {
    case CameraType::SmoothFollow:
    case CameraType::SmoothFollow2:
        Follow(pivot, *tgt, dt);
        break;
    case CameraType::Fixed:
        pivot.SetPositionAndRotation(DrawnPose::Position(*tgt), DrawnPose::Rotation(*tgt));
        break;
    case CameraType::Velocity:
        Drift(pivot, *tgt, dt);
        break;
    case CameraType::Orbit:
        Orbit(pivot, *tgt, dt);
        break;
    }
}

TW_COMPONENT(NewCamera, Behaviour)
