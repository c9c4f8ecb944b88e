#pragma once
#include "platform/flight/AircraftCamera.h"

class Aircraft;

// A fly-by camera: dropped beside the aircraft, it drifts on with the aircraft's level velocity
// of that moment and watches it pass, then drops anew.
class VelocityCam : public tw::AircraftCamera {
public:
    static void Reflect(tw::FieldList<VelocityCam>& f) {
        f.Field("StartOffset", &VelocityCam::StartOffset).Field("ResetTimeSeconds", &VelocityCam::ResetTimeSeconds);
    }

    tw::Vector3 StartOffset{10, 10, 20}; // (m) world axes, from the aircraft
    float ResetTimeSeconds = 15;         // (s) between drops
    tw::Ref<Aircraft> TargetAeroplane;
    tw::Vector3 CurrentPosition;         // (m)
    tw::Vector3 Velocity;                // (m/s) never vertical
    float CurrentTime = 0;               // (s) since the last drop

    void Start() override;
    void FixedUpdate() override;

protected:
    void OnCameraEnabled() override;

private:
    Aircraft* FindAircraft();
    void Reanchor();
};
