#pragma once
#include "cameras/CameraType.h"
#include "cameras/NewCameraSettings.h"
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Value.h"
#include "platform/math/Vector.h"
#include "platform/physics/Rigidbody.h"

// The player camera rig: a pivot that follows the player vehicle after all frame updates. Its first
// child, the offset, carries the viewing camera. It follows the target where it is drawn (DrawnPose),
// between the vehicle's last two physics steps, so the vehicle sits still in the picture.
//
// What it needs of a vehicle: the player object (GameManager::GetPlayer) may carry a
// NewCameraSettings (its camera setups) and a tw::Rigidbody (read by the velocity mode only).
class NewCamera : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<NewCamera>& f) {
        f.Field("c_target", &NewCamera::c_target)
            .Field("rigidbody", &NewCamera::rigidbody)
            .Field("m_TurnSpeed", &NewCamera::m_TurnSpeed)
            .Field("type", &NewCamera::type)
            .Field("settings", &NewCamera::settings)
            .Field("offset", &NewCamera::offset)
            .Field("xSpeed", &NewCamera::xSpeed)
            .Field("ySpeed", &NewCamera::ySpeed);
    }

    static tw::Ref<NewCamera> instance; // the rig of the running scene

    tw::Ref<tw::Transform> c_target;   // the player vehicle
    // Followed instead of the vehicle while set (trigger cameras, a boarding passenger); not saved.
    tw::Ref<tw::Transform> t_target;
    tw::Ref<tw::Rigidbody> rigidbody;  // the player vehicle's body
    tw::Vector3 m_RollUp;              // smoothed up direction of the follow modes
    float m_TurnSpeed = 1;             // (1/s) rotation smoothing of the follow modes
    CameraType type = CameraType::SmoothFollow;
    tw::Ref<NewCameraSettings> settings; // the player vehicle's camera setups
    tw::Ref<tw::Transform> offset;     // the first child; carries the camera offset
    float time = 0;                    // (s) since the velocity mode last re-anchored
    tw::Vector3 velocitypos;           // (m) drifting pivot of the velocity mode
    tw::Vector3 velocity;              // (m/s) drift of the velocity mode, never vertical
    float x = 0;                       // (deg) orbit yaw
    float y = 0;                       // (deg) orbit pitch
    float xSpeed = 120;                // (deg/s) orbit yaw per unit of "Mouse X"
    float ySpeed = 120;                // (deg/s) orbit pitch per unit of "Mouse Y"

    // The temporary target while it exists, else the vehicle; null when there is neither.
    tw::Transform* target() const;

    void SetCam(const NewCameraSettings::CameraSetting& c);
    // Re-anchors the velocity mode on Target, drifting with the player body's horizontal velocity.
    void repos(tw::Transform* Target);
    // "cameraswitch": the next setup of the vehicle; the arguments are ignored.
    void switchcam(const tw::Args& v = {});
    // The argument is ignored: the game manager's current player is followed.
    void playewrchange(tw::GameObject* Player);

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    void PickUpPlayer();
    // The vehicle's settings when it has at least one setup.
    NewCameraSettings* usableSettings() const;
    void Follow(tw::Transform& pivot, const tw::Transform& target, float dt);
    void Drift(tw::Transform& pivot, tw::Transform& target, float dt);
    void Orbit(tw::Transform& pivot, const tw::Transform& target, float dt);
};
