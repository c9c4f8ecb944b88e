/*
 * Drops a camera at an offset from the aircraft and lets it drift at a constant level velocity
 * while watching. Start and OnCameraEnabled may come in either order, so both look the aircraft up
 * through FindAircraft. A drop happens on enabling and again once ResetTimeSeconds has passed.
 */
#include "cameras/VelocityCam.h"

#include "aircraft/Aircraft.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"

using namespace tw;

TW_COMPONENT(VelocityCam, AircraftCamera)

Aircraft* VelocityCam::FindAircraft() {
    if (!TargetAeroplane) TargetAeroplane = transform()->root()->gameObject()->GetComponent<Aircraft>();
    return TargetAeroplane.get();
}

void VelocityCam::Start() {
    if (Camera* own = gameObject()->GetComponent<Camera>()) own->setEnabled(false);
    FindAircraft();
}

// The aircraft switches its cameras on from its own first frame, which may come before ours.
void VelocityCam::OnCameraEnabled() {
    if (FindAircraft()) Reanchor();
}

void VelocityCam::Reanchor() {
    const Aircraft* plane = TargetAeroplane.get();
    if (!plane) return;
    CurrentPosition = plane->transform()->position() + StartOffset;
    const Rigidbody* body = plane->gameObject()->GetComponent<Rigidbody>();
    // Without a body the camera stands still between drops.
    Velocity = body ? body->velocity() : Vector3::zero();
    Velocity.y = 0;
    CurrentTime = 0;
}

void VelocityCam::FixedUpdate() {
    const Aircraft* plane = TargetAeroplane.get();
    if (!CameraActive || !plane) return;
    // Tested before the clock advances, so a new drop already drifts in this step.
    if (CurrentTime > ResetTimeSeconds) Reanchor();
    const float dt = Time::deltaTime();
    CurrentTime += dt;
    CurrentPosition += Velocity * dt;
    DriveMainCamera(CurrentPosition, Quaternion::LookRotation(plane->transform()->position() - CurrentPosition));
}
