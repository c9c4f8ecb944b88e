#pragma once
#include <optional>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"

namespace tw {

class Camera;

// A camera of a kit aircraft. Its aircraft makes one of them active; an active one drives the
// scene's main camera, giving it this object's lens settings. Cameras late in the frame come after
// the player's camera rig, which would otherwise carry the main camera off with its pivot.
class AircraftCamera : public Behaviour {
public:
    static void Reflect(FieldList<AircraftCamera>& f) { f.Priority(kLatePriority); }
    static constexpr int kLatePriority = 500; // after the player's rig (0)

    // Stores the flag and runs the matching hook when it changes.
    void SetCameraActive(bool active);
    bool IsCameraActive() const { return CameraActive; }

    // Puts the main camera again where the last drive left it (the rig may have moved it since).
    void LateUpdate() override;

protected:
    virtual void OnCameraEnabled() {}
    virtual void OnCameraDisabled() {}
    // Copies field of view and clip planes of this object's camera to the main one.
    void CopyLensTo(Camera& main) const;
    // Moves the main camera (if any, and not this object's) to a pose and gives it the lens.
    void DriveMainCamera(const Vector3& position, const Quaternion& rotation);

    bool CameraActive = false;

private:
    struct Pose {
        Vector3 position;    // (m) world
        Quaternion rotation; // world
    };
    std::optional<Pose> driven_; // the last drive since this camera was switched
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
