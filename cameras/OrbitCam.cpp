/*
 * Circles an aircraft by turning its flattened forward through CameraAngle, stepping out along the
 * result and looking back. Start finds the aircraft on the root object and disables the camera
 * beside this component; Update hands the view on through DriveMainCamera.
 */
#include "cameras/OrbitCam.h"

#include "aircraft/Aircraft.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/ui/UIEvents.h"

using namespace tw;

TW_COMPONENT(OrbitCam, AircraftCamera)

namespace {
constexpr int kPrimaryPointer = 0; // the mouse, or the first finger
} // namespace

void OrbitCam::Start() {
    if (Camera* own = gameObject()->GetComponent<Camera>()) own->setEnabled(false);
    TargetAeroplane = transform()->root()->gameObject()->GetComponent<Aircraft>();
}

void OrbitCam::Update() {
    const Aircraft* plane = TargetAeroplane.get();
    if (!CameraActive || !plane) return;
    Vector2 pointer;
    if (UIEvents::FingerPosition(kPrimaryPointer, pointer)) {
        if (!FirstClick) {
            FirstClick = true;
            MouseStart = {pointer.x, pointer.y, 0};
        }
        // The drag sets a speed: held 100 px right of the press, the angle grows by 100 degrees a
        // second.
        CameraAngle += (pointer.x - MouseStart.x) * Time::deltaTime();
    } else {
        FirstClick = false;
    }
    Vector3 flat = plane->transform()->forward();
    flat.y = 0;
    // At the default 180 the eye stands behind the aircraft.
    const Vector3 dir = Quaternion::AngleAxis(CameraAngle, Vector3::up()) * flat.normalized();
    const Vector3 target = plane->transform()->position();
    const Vector3 eye = target + dir * CameraZOffset + Vector3{0, CameraYOffset, 0};
    DriveMainCamera(eye, Quaternion::LookRotation(target - eye));
}
