#pragma once
#include "aircraft/FlightBody.h"
#include "platform/flight/InputController.h"

class Aircraft;

// Takes a kit aircraft into play: while it is the vehicle in play in a scene with a start point
// (a level or the free-play scenes, not the garage's lift), its aircraft is switched on and its
// panel of on-screen controls shows; the camera button hands the view to the next camera.
class KitPilot : public FlightBody {
public:
    static void Reflect(tw::FieldList<KitPilot>& f) {
        f.Field("panel", &KitPilot::panel).Field("CameraController", &KitPilot::CameraController);
    }

    // Tunables.
    tw::InputController CameraController; // next camera, on a fresh press

    void Start() override;
    void Update() override;
    void OnSceneLoaded(const tw::Scene& scene) override;

private:
    void FindStart();

    tw::Ref<Aircraft> aircraft_; // on the same object
    bool sceneHasStart_ = false; // the scene holds the start point "baspos"
};
