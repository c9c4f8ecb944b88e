/*
 * Keeps the aircraft's on/off state matched to whether it is in play in a scene that has a start
 * point. The start point is looked up at Start and again on each scene load, and Update reads the
 * stored answer.
 */
#include "aircraft/KitPilot.h"

#include "aircraft/Aircraft.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"

using namespace tw;

TW_COMPONENT(KitPilot, Behaviour)

void KitPilot::Start() {
    FlightBody::Start();
    aircraft_ = GetComponent<Aircraft>();
    if (!aircraft_) Log::Error("KitPilot on \"" + gameObject()->path() + "\": no Aircraft on its object; it flies nothing");
    FindStart();
}

void KitPilot::OnSceneLoaded(const Scene& scene) {
    FlightBody::OnSceneLoaded(scene);
    FindStart();
}

void KitPilot::FindStart() { sceneHasStart_ = GameObject::Find("baspos") != nullptr; }

void KitPilot::Update() {
    FlightBody::Update();
    Aircraft* a = aircraft_.get();
    if (!a) return;
    const bool fly = inPlay() && sceneHasStart_;
    // Compared with the aircraft's own flag, so the switch is called only when the two differ.
    if (fly != a->AircraftEnabled) {
        if (fly) {
            a->EnableAircraft();
        } else {
            a->DisableAirCraft();
        }
    }
    if (fly && CameraController.GetButtonPressed()) a->NextCamera();
}
