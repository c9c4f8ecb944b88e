#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class Camera;

// A camera of a kit aircraft. Its aircraft makes one of them active; an active one drives the
// scene's main camera, giving it this object's lens settings.
class AircraftCamera : public Behaviour {
public:
    // Stores the flag and runs the matching hook when it changes.
    void SetCameraActive(bool active);
    bool IsCameraActive() const { return CameraActive; }

protected:
    virtual void OnCameraEnabled() {}
    virtual void OnCameraDisabled() {}
    // Copies field of view and clip planes of this object's camera to the main one.
    void CopyLensTo(Camera& main) const;
    // Moves the main camera (if any, and not this object's) to a pose and gives it the lens.
    void DriveMainCamera(const Vector3& position, const Quaternion& rotation) const;

    bool CameraActive = false;
};

// The pilot's eye: while active, the main camera sits on this object.
class CockpitCamera : public AircraftCamera {
public:
    void LateUpdate() override;
};

} // namespace tw
