#pragma once
#include "platform/flight/AircraftCamera.h"

class Aircraft;

// Circles its aircraft at a fixed distance and height; holding the pointer away from where the
// press began keeps turning it, faster the further away.
class OrbitCam : public tw::AircraftCamera {
public:
    static void Reflect(tw::FieldList<OrbitCam>& f) {
        f.Field("CameraZOffset", &OrbitCam::CameraZOffset)
            .Field("CameraYOffset", &OrbitCam::CameraYOffset)
            .Field("CameraAngle", &OrbitCam::CameraAngle);
    }

    float CameraZOffset = 10;  // (m) from the aircraft, level
    float CameraYOffset = 2;   // (m) above it
    bool FirstClick = false;   // the current press has its reference
    tw::Vector3 MouseStart;    // (px) where the press began
    float CameraAngle = 180;   // (deg) about world up from the aircraft's flat forward
    tw::Ref<Aircraft> TargetAeroplane;

    void Start() override;
    void Update() override;
};
