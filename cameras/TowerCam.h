#pragma once
#include <string>

#include "platform/flight/AircraftCamera.h"

class Aircraft;

// A fixed camera that turns to follow its aircraft and zooms on the "CameraZoom" axis.
class TowerCam : public tw::AircraftCamera {
public:
    static void Reflect(tw::FieldList<TowerCam>& f) {
        f.Field("ZoomInputAxis", &TowerCam::ZoomInputAxis)
            .Field("ZoomSpeed", &TowerCam::ZoomSpeed)
            .Field("MinFOV", &TowerCam::MinFOV)
            .Field("MaxFOV", &TowerCam::MaxFOV);
    }

    std::string ZoomInputAxis;  // zooming is on when set
    float ZoomSpeed = 100;      // (deg of field of view per s per unit of axis)
    float MinFOV = 1;           // (deg)
    float MaxFOV = 179;         // (deg)
    tw::Ref<Aircraft> TargetAeroplane;
    tw::Vector3 IntitialWorldPosition; // (m) where it stands

    void Start() override;
    void Update() override;
    // Carried into another scene, it stands where its aircraft's start puts it there.
    void OnSceneLoaded(const tw::Scene& scene) override;

private:
    tw::Vector3 home_;      // (m) local place below the aircraft, as in the scene file
    bool placeDue_ = false; // take the standing place anew in the next frame
};
