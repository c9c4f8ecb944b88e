/*
 * Poses the scene's main camera from an active aircraft camera. The cockpit and chase cameras work
 * out an eye pose in LateUpdate, and DriveMainCamera stores that pose and applies it with the
 * lens. The base LateUpdate replays the stored pose, for cameras that drive at another point of
 * the frame.
 */
#include "platform/flight/AircraftCamera.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/physics/DrawnPose.h"
#include "platform/render/Camera.h"

using namespace tw;

TW_COMPONENT(AircraftCamera, Behaviour)
TW_COMPONENT(CockpitCamera, AircraftCamera)
TW_COMPONENT(ChaseCamera, AircraftCamera)

void AircraftCamera::SetCameraActive(bool active) {
    // Repeating the current state must not rerun the hooks, or ChaseCamera would lose its easing
    // and jump.
    if (active == CameraActive) return;
    CameraActive = active;
    // A pose from before the switch must not be replayed after it.
    driven_.reset();
    if (active) {
        OnCameraEnabled();
    } else {
        OnCameraDisabled();
    }
}

void AircraftCamera::CopyLensTo(Camera& main) const {
    const Camera* own = gameObject()->GetComponent<Camera>();
    if (!own || own == &main) return;
    main.fieldOfView = own->fieldOfView;
    main.nearClipPlane = own->nearClipPlane;
    main.farClipPlane = own->farClipPlane;
}

void AircraftCamera::DriveMainCamera(const Vector3& position, const Quaternion& rotation) {
    driven_ = Pose{position, rotation};
    Camera* main = Camera::main();
    if (!main || main->gameObject() == gameObject()) return;
    main->transform()->SetPositionAndRotation(position, rotation);
    CopyLensTo(*main);
}

void AircraftCamera::LateUpdate() {
    if (!CameraActive || !driven_) return;
    // A copy, because DriveMainCamera takes references and overwrites driven_.
    const Pose pose = *driven_;
    DriveMainCamera(pose.position, pose.rotation);
}

// Where the cockpit is drawn: a body is drawn between its last two steps, so at speed the eye
// would otherwise stand up to a step's travel ahead of its own instrument panel.
void CockpitCamera::LateUpdate() {
    if (!CameraActive) return;
    DriveMainCamera(DrawnPose::Position(*transform()), DrawnPose::Rotation(*transform()));
}

void ChaseCamera::LateUpdate() {
    if (!CameraActive) return;
    const Transform& plane = *transform()->root();
    const Vector3 target = DrawnPose::Position(plane);
    // For a level aircraft at the origin facing +Z, the defaults give (0, 3, -12).
    const Vector3 place = target - DrawnPose::Rotation(plane) * Vector3::forward() * Distance + Vector3::up() * Height;
    // Zero damping would make the easing factor 1 - exp(0) = 0 and freeze the eye, so it snaps. At
    // damping 4 and a 0.02 s frame the eye closes about 7.7 % of the gap.
    if (!placed_ || Damping <= 0) {
        eye_ = place;
        placed_ = true;
    } else {
        // Frame-rate independent easing towards the place.
        eye_ = Vector3::LerpUnclamped(eye_, place, 1 - std::exp(-Damping * Time::deltaTime()));
    }
    DriveMainCamera(eye_, Quaternion::LookRotation(target - eye_));
}
