#pragma once
#include <vector>

#include "platform/flight/AircraftAttachment.h"
#include "platform/flight/AircraftCamera.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Rigidbody.h"
#include "vehicles/PlayTurn.h"

namespace aircraft {
class Engine;
}

// The root of a kit aeroplane: switches its parts and cameras on and off together, adds the
// boost ("nitro") and the short air brake ("slowplane") while it is in play, and publishes the
// cockpit readouts.
class Aircraft : public tw::FlightRoot {
public:
    static void Reflect(tw::FieldList<Aircraft>& f) {
        f.Field("ui", &Aircraft::ui)
            .Field("AircraftEnabledAtStart", &Aircraft::AircraftEnabledAtStart)
            .Field("OverrideInertiaTensor", &Aircraft::OverrideInertiaTensor)
            .Field("InertiaTensor", &Aircraft::InertiaTensor)
            .Field("RollwiseDamping", &Aircraft::RollwiseDamping)
            .Field("AircraftEnabled", &Aircraft::AircraftEnabled)
            .Field("CurrentCameraIndex", &Aircraft::CurrentCameraIndex)
            .Field("initscripts", &Aircraft::initscripts)
            .Field("nitro", &Aircraft::nitro)
            .Field("nitropar", &Aircraft::nitropar)
            .Field("slowing", &Aircraft::slowing)
            .Field("bnitro", &Aircraft::bnitro);
    }

    // Tunables.
    bool ui = true;                     // register "slowplane"
    bool AircraftEnabledAtStart = true; // switched on before the first frame
    bool OverrideInertiaTensor = false;
    tw::Vector3 InertiaTensor;          // (kg·m²) diagonal replacement
    float RollwiseDamping = 1;          // 0..1, read by the wings
    bool initscripts = false;           // on at start, off again 0.5 s later
    tw::Vector3 nitro;                  // (m) local point the boost pushes at
    tw::Ref<tw::ParticleSystem> nitropar; // boost flame

    // Run-time state.
    bool AircraftEnabled = false;
    int CurrentCameraIndex = 0; // the camera in use; 0 again whenever the aircraft is switched
    std::vector<tw::Ref<tw::AircraftAttachment>> AircraftAttachments;
    std::vector<tw::Ref<tw::AircraftCamera>> AircraftCameras;
    std::vector<tw::Ref<aircraft::Engine>> AircraftEngines;
    bool slowing = false;
    bool bnitro = false;

    static constexpr float NitroAcceleration = 9; // (m/s²)

    void EnableAircraft();
    void DisableAirCraft();
    void EnableControl(bool enable);
    // Hands the view to the next camera of the list, round to the first; only while switched on.
    void NextCamera();

    float RollDamping() const override { return RollwiseDamping; }

    // Readouts.
    float GetAirspeedKnots() const;
    float GetAltitude() const;              // (ft)
    float GetAltitudeThousandsFeet() const;
    float GetAltitudeHundredsFeet() const;
    float GetHeadingDegrees() const;        // 0..360
    float GetBankDegrees() const;           // 0..360
    float GetRateOfClimbFPM() const;        // (ft/min)
    float GetEngineRPM(int engineIndex) const;
    float GetEngineRPM() const { return GetEngineRPM(0); }

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void FixedUpdate() override;
    void OnSceneLoaded(const tw::Scene&) override;

private:
    void RegisterActions();
    void SlowPlane();
    tw::Routine Slowing();
    tw::Routine SwitchOffLater();

    tw::Ref<tw::Rigidbody> body_;
    // A parked kit car must not take the player's "nitro".
    PlayTurn turn_{*this, [this] { RegisterActions(); }, nullptr, nullptr};
};
