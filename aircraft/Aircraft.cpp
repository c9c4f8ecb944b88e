/*
 * Gathers the parts, cameras and engines of the aircraft in Start, and switches parts and cameras
 * through EnableControl. That method does not set AircraftEnabled: its callers do, and the two
 * must change together. The registered actions only start things: "nitro" sets a flag that
 * FixedUpdate turns into force, and "slowplane" starts a routine that borrows the body's drag.
 * References are checked at each use because their objects can go while the aircraft stays.
 */
#include "aircraft/Aircraft.h"

#include "aircraft/Conversions.h"
#include "aircraft/Engine.h"
#include "core/GameGUI.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/math/Mathf.h"

using namespace tw;

TW_COMPONENT(Aircraft, FlightRoot)

namespace {
constexpr float kSlowDrag = 0.2f;        // (1/s) while "slowplane" brakes
constexpr float kSlowAngularDrag = 0.1f; // (1/s)
constexpr float kSlowSeconds = 2;        // (s)
constexpr float kInitSeconds = 0.5f;     // (s) of the start-up switch-on
} // namespace

void Aircraft::Awake() {
    body_ = gameObject()->GetComponent<Rigidbody>();
    turn_.Watch();
    turn_.Check();
}

void Aircraft::OnEnable() { turn_.Check(); }
void Aircraft::OnDisable() { turn_.Leave(); }
void Aircraft::OnDestroy() { turn_.Unwatch(); }

void Aircraft::RegisterActions() {
    if (ui) GameGUI::RegisterP("slowplane", [this](const Args&) { SlowPlane(); }, this);
    GameGUI::RegisterP("nitro", [this](const Args& a) {
        bnitro = a[0].AsBool();
        if (ParticleSystem* p = nitropar.get()) p->setEnableEmission(bnitro);
    }, this);
}

// A carried-over aircraft finds the registry emptied by the new scene's game manager.
void Aircraft::OnSceneLoaded(const Scene&) { turn_.Check(); }

void Aircraft::Start() {
    AircraftAttachments.clear();
    AircraftCameras.clear();
    AircraftEngines.clear();
    for (AircraftAttachment* a : gameObject()->GetComponentsInChildren<AircraftAttachment>(true)) AircraftAttachments.emplace_back(a);
    for (AircraftCamera* c : gameObject()->GetComponentsInChildren<AircraftCamera>(true)) AircraftCameras.emplace_back(c);
    for (aircraft::Engine* e : gameObject()->GetComponentsInChildren<aircraft::Engine>(true)) AircraftEngines.emplace_back(e);
    if (!body_) body_ = gameObject()->GetComponent<Rigidbody>();

    AircraftEnabled = AircraftEnabledAtStart;
    EnableControl(AircraftEnabledAtStart);
    if (OverrideInertiaTensor) {
        if (Rigidbody* b = body_.get()) b->setInertiaTensor(InertiaTensor);
    }
    RollwiseDamping = Mathf::Clamp01(RollwiseDamping);
    // This on-and-off pulse runs whatever AircraftEnabledAtStart says, so with initscripts set the
    // aircraft ends switched off even if it started on.
    if (initscripts) {
        AircraftEnabled = true;
        EnableControl(true);
        StartRoutine(SwitchOffLater());
    }
}

Routine Aircraft::SwitchOffLater() {
    co_await Wait{kInitSeconds};
    AircraftEnabled = false;
    EnableControl(false);
}

void Aircraft::EnableAircraft() {
    AircraftEnabled = true;
    EnableControl(true);
}

void Aircraft::DisableAirCraft() {
    AircraftEnabled = false;
    EnableControl(false);
}

void Aircraft::EnableControl(bool enable) {
    for (const Ref<AircraftAttachment>& r : AircraftAttachments) {
        AircraftAttachment* a = r.get();
        if (!a || !a->gameObject()) continue;
        a->SetControllable(enable);
        // The root's own parts stay: switching it off would switch off the aircraft itself.
        if (a->gameObject() != gameObject()) a->gameObject()->SetActive(enable);
    }
    // The active cameras are put out and the index returned to 0 before the first camera is set,
    // so that NextCamera continues from the camera in use.
    CurrentCameraIndex = 0;
    for (const Ref<AircraftCamera>& r : AircraftCameras) {
        if (AircraftCamera* c = r.get(); c && c->IsCameraActive()) c->SetCameraActive(false);
    }
    // An aircraft without cameras has none to switch.
    if (!AircraftCameras.empty()) {
        if (AircraftCamera* first = AircraftCameras[0].get()) first->SetCameraActive(enable);
    }
}

void Aircraft::NextCamera() {
    const int n = static_cast<int>(AircraftCameras.size());
    if (!AircraftEnabled || n == 0) return;
    CurrentCameraIndex = Mathf::Clamp(CurrentCameraIndex, 0, n - 1);
    AircraftCamera* from = AircraftCameras[static_cast<size_t>(CurrentCameraIndex)].get();
    // A camera that has gone is passed over.
    for (int step = 1; step <= n; ++step) {
        // With three cameras and index 2, step 1 gives (2 + 1) % 3 = 0; if camera 0 has gone, step
        // 2 gives 1. Step n comes back to the current camera, which stays on when no other is
        // left.
        const int i = (CurrentCameraIndex + step) % n;
        AircraftCamera* to = AircraftCameras[static_cast<size_t>(i)].get();
        if (!to) continue;
        if (from && from != to) from->SetCameraActive(false);
        CurrentCameraIndex = i;
        to->SetCameraActive(true);
        return;
    }
}

void Aircraft::SlowPlane() {
    // A second run would save the braking drag as the normal one. Started 1 s into the first, it
    // would store 0.2 and write that back at 3 s, after the first had restored the true value.
    if (slowing) return;
    StartRoutine(Slowing());
}

Routine Aircraft::Slowing() {
    Rigidbody* b = body_.get();
    if (!b) co_return;
    slowing = true;
    const float drag = b->drag;
    const float angular = b->angularDrag;
    b->angularDrag = kSlowAngularDrag;
    b->drag = kSlowDrag;
    co_await Wait{kSlowSeconds};
    // The body is looked up again because it may have been destroyed during the wait, which would
    // leave b dangling.
    if (Rigidbody* still = body_.get()) {
        still->drag = drag;
        still->angularDrag = angular;
    }
    slowing = false;
}

void Aircraft::FixedUpdate() {
    Rigidbody* b = body_.get();
    if (!b || !bnitro) return;
    // Multiplying by the mass gives the same acceleration to light and heavy aircraft: 1000 kg
    // gets 9000 N. A push whose line misses the centre of mass also turns the aircraft.
    b->AddForceAtPosition(transform()->forward() * NitroAcceleration * b->effectiveMass(), transform()->TransformPoint(nitro));
}

float Aircraft::GetAirspeedKnots() const {
    const Rigidbody* b = body_.get();
    return b ? b->velocity().magnitude() * Conversions::MetersPerSecondToKnots : 0;
}

// Measured from world y 0, not from the ground below.
float Aircraft::GetAltitude() const { return transform()->position().y * Conversions::MetersToFeet; }
float Aircraft::GetAltitudeThousandsFeet() const { return GetAltitude() / 1000; }
float Aircraft::GetAltitudeHundredsFeet() const { return GetAltitude() / 100; }
float Aircraft::GetHeadingDegrees() const { return transform()->eulerAngles().y; }
float Aircraft::GetBankDegrees() const { return transform()->localEulerAngles().z; }

float Aircraft::GetRateOfClimbFPM() const {
    const Rigidbody* b = body_.get();
    // Climbing at 5 m/s reads about 984, and sinking reads negative.
    return b ? b->velocity().y * Conversions::MetersToFeet * 60 : 0;
}

float Aircraft::GetEngineRPM(int engineIndex) const {
    if (AircraftEngines.empty()) return 0;
    // An index out of range reads the nearest engine: with two engines, 5 gives the second and -1
    // the first.
    const int i = Mathf::Clamp(engineIndex, 0, static_cast<int>(AircraftEngines.size()) - 1);
    const aircraft::Engine* e = AircraftEngines[static_cast<size_t>(i)].get();
    return e ? e->GetRPM() : 0;
}
