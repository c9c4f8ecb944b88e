/*
 * Holds the camera at a remembered world point while turning it to the aircraft and zooming. The
 * camera hangs below the aircraft, so Update puts it back on that point before aiming.
 */
#include "cameras/TowerCam.h"

#include "aircraft/Aircraft.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/input/Input.h"
#include "platform/math/Mathf.h"
#include "platform/render/Camera.h"

using namespace tw;

TW_COMPONENT(TowerCam, AircraftCamera)

void TowerCam::Start() {
    TargetAeroplane = transform()->root()->gameObject()->GetComponent<Aircraft>();
    IntitialWorldPosition = transform()->position();
    home_ = transform()->localPosition();
}

// The scene's manager moves the carried aircraft to its start before the first frame's updates.
void TowerCam::OnSceneLoaded(const Scene&) { placeDue_ = true; }

void TowerCam::Update() {
    // Comes before the CameraActive test, so the new place is taken even while this camera is not
    // in use.
    if (placeDue_) {
        placeDue_ = false;
        // Earlier frames left the transform at the old world point; the local place has to return
        // first.
        transform()->setLocalPosition(home_);
        IntitialWorldPosition = transform()->position();
    }
    const Aircraft* plane = TargetAeroplane.get();
    if (!CameraActive || !plane) return;
    Transform& self = *transform();
    self.setPosition(IntitialWorldPosition);
    self.LookAt(plane->transform()->position(), Vector3::up());
    if (Camera* own = gameObject()->GetComponent<Camera>()) {
        // At speed 100, a full axis narrows the view by 2 degrees in 0.02 s.
        if (!ZoomInputAxis.empty()) own->fieldOfView -= Input::GetAxis("CameraZoom") * ZoomSpeed * Time::deltaTime();
        own->fieldOfView = Mathf::Clamp(own->fieldOfView, MinFOV, MaxFOV);
    }
    DriveMainCamera(self.position(), self.rotation());
}
