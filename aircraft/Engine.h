#pragma once
#include <memory>

#include "platform/audio/AudioSource.h"
#include "platform/flight/AircraftAttachment.h"
#include "platform/flight/InputController.h"
#include "platform/math/AnimationCurve.h"
#include "platform/physics/Rigidbody.h"

namespace tw {
class AudioClip;
class Renderer;
}

namespace aircraft {

// In a namespace of its own so that it never clashes with the platform's tw::Engine where both
// are in sight; scene files know it as "Engine".
// A propeller engine: off, starting on the starter motor, then running with RPM following
// the throttle; thrust along its forward axis, a starter and a running sound.
class Engine : public tw::AircraftAttachment {
public:
    enum class EngineState { Off = 0, Starting = 1, Running = 2 };

    static void Reflect(tw::FieldList<Engine>& f);

    // Tunables.
    tw::Ref<tw::Transform> AnimatedPropellerPivot; // spinning propeller model
    tw::Vector3 AnimatedPropellerPivotRotateAxis{0, 0, 1};
    tw::Ref<tw::GameObject> SlowPropeller, FastPropeller; // still and blurred models
    float RPMToUseFastProp = 300;   // (rev/min) above it the blurred model shows
    float IdleRPM = 400;            // (rev/min) running at zero throttle, and while starting
    float MaxRPM = 2800;            // (rev/min) at full throttle
    float ForceAtMaxRPM = 4000;     // (N) at full RPM, 100 % on the airspeed curve
    tw::AnimationCurve PercentageForceAppliedVSAirspeedKTS; // (%) of thrust by airspeed (kt)
    float RPMToAddPerKTOfSpeed = 10; // (rev/min per kt) for the sound only
    float RPMLerpSpeed = 1.5f;      // (1/s) RPM smoothing rate
    std::shared_ptr<tw::AudioClip> EngineStartClip, EngineRunClip;
    float PitchAtIdleRPM = 0.5f;
    float PitchAtMaxRPM = 1;
    tw::InputController ThrottleController;
    tw::InputController EngineStartController;

    // Run-time state.
    EngineState CurrentEngineState = EngineState::Off;
    tw::Vector3 Thrust;         // (N) world, applied in the last fixed step
    float CurrentRPM = 0;       // (rev/min)
    float DesiredRPM = 0;       // (rev/min)
    float EngineRunVolume = 1;  // the running source's volume as first set up

    static constexpr float KnotsPerMeterPerSecond = 1.9438444f;

    float GetRPM() const { return CurrentRPM; }
    tw::AudioSource* startSource() const { return EngineStart.get(); }
    tw::AudioSource* runSource() const { return EngineRun.get(); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    void StepState();
    void SetPropellerModels();

    tw::Ref<tw::Rigidbody> parent_;
    tw::Ref<tw::AudioSource> EngineStart, EngineRun;
};

} // namespace aircraft

template <>
struct tw::EnumNames<aircraft::Engine::EngineState> {
    static constexpr std::array<const char*, 3> names{"Off", "Starting", "Running"};
};
