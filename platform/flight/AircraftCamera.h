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

// Follows behind and above the aircraft's root, easing after it, and looks at it.
class ChaseCamera : public AircraftCamera {
public:
    static void Reflect(FieldList<ChaseCamera>& f) {
        f.Field("Distance", &ChaseCamera::Distance).Field("Height", &ChaseCamera::Height).Field("Damping", &ChaseCamera::Damping);
    }

    float Distance = 12; // (m) behind the aircraft
    float Height = 3;    // (m) above it, world up
    float Damping = 4;   // (1/s) how fast the eye closes on its place; 0 snaps

    void LateUpdate() override;

protected:
    void OnCameraEnabled() override { placed_ = false; }

private:
    Vector3 eye_;        // (m) world
    bool placed_ = false; // the eye starts at its place when switched on
};

} // namespace tw
