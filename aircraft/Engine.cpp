/*
 * Runs a propeller engine as a small state machine whose result is a target RPM. Each frame Update
 * steps the state, eases CurrentRPM towards DesiredRPM and derives the sound, the visible
 * propeller model and its spin. Each physics step FixedUpdate turns the same CurrentRPM into
 * thrust, so pilot input reaches the force only through that smoothed value. Both loops need the
 * Rigidbody of the root object and return at once without it.
 */
#include "aircraft/Engine.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/flight/PropellerWash.h"
#include "platform/math/Mathf.h"
#include "platform/render/MeshRenderer.h"

namespace {
// Exists for its initialiser, which registers the component under its scene name during static
// initialisation.
[[maybe_unused]] const tw::TypeInfo& registered = tw::RegisterComponent<aircraft::Engine, tw::AircraftAttachment>("Engine");
} // namespace

using tw::Mathf;
using tw::Vector3;

namespace aircraft {

void Engine::Reflect(tw::FieldList<Engine>& f) {
    f.Field("AnimatedPropellerPivot", &Engine::AnimatedPropellerPivot)
        .Field("AnimatedPropellerPivotRotateAxis", &Engine::AnimatedPropellerPivotRotateAxis)
        .Field("SlowPropeller", &Engine::SlowPropeller)
        .Field("FastPropeller", &Engine::FastPropeller)
        .Field("RPMToUseFastProp", &Engine::RPMToUseFastProp)
        .Field("IdleRPM", &Engine::IdleRPM)
        .Field("MaxRPM", &Engine::MaxRPM)
        .Field("ForceAtMaxRPM", &Engine::ForceAtMaxRPM)
        .Field("PercentageForceAppliedVSAirspeedKTS", &Engine::PercentageForceAppliedVSAirspeedKTS)
        .Field("RPMToAddPerKTOfSpeed", &Engine::RPMToAddPerKTOfSpeed)
        .Field("RPMLerpSpeed", &Engine::RPMLerpSpeed)
        .Field("EngineStartClip", &Engine::EngineStartClip)
        .Field("EngineRunClip", &Engine::EngineRunClip)
        .Field("PitchAtIdleRPM", &Engine::PitchAtIdleRPM)
        .Field("PitchAtMaxRPM", &Engine::PitchAtMaxRPM)
        .Field("CurrentEngineState", &Engine::CurrentEngineState)
        .Field("Thrust", &Engine::Thrust)
        .Field("ThrottleController", &Engine::ThrottleController)
        .Field("EngineStartController", &Engine::EngineStartController)
        .Field("CurrentRPM", &Engine::CurrentRPM)
        .Field("DesiredRPM", &Engine::DesiredRPM);
}

void Engine::Awake() { parent_ = transform()->root()->gameObject()->GetComponent<tw::Rigidbody>(); }

void Engine::Start() {
    // Second lookup, for a body that was not yet on the root when Awake ran.
    if (!parent_) parent_ = transform()->root()->gameObject()->GetComponent<tw::Rigidbody>();
    if (EngineStartClip && !EngineStart) {
        tw::AudioSource* s = gameObject()->AddComponent<tw::AudioSource>();
        s->setPlayOnAwake(false);
        s->setClip(EngineStartClip);
        s->setLoop(false);
        EngineStart = s;
    }
    if (EngineRunClip && !EngineRun) {
        tw::AudioSource* s = gameObject()->AddComponent<tw::AudioSource>();
        s->setPlayOnAwake(false);
        s->setClip(EngineRunClip);
        s->setLoop(true);
        // The loop plays from the start, even with the engine off; Update controls what is heard
        // by setting its volume.
        s->Play();
        // Taken before Update first scales the volume. Update multiplies this base, so the fade
        // does not compound.
        EngineRunVolume = s->volume();
        EngineRun = s;
    }
}

// The switch acts on the state at entry, so a change takes effect in the next frame; the frame
// that leaves Off still sets DesiredRPM to 0.
void Engine::StepState() {
    tw::AudioSource* starter = EngineStart.get();
    switch (CurrentEngineState) {
    case EngineState::Off:
        if (starter && starter->isPlaying()) starter->Stop();
        if (Controllable && EngineStartController.GetButton()) {
            if (starter) starter->Play();
            CurrentEngineState = EngineState::Starting;
        }
        DesiredRPM = 0;
        break;
    case EngineState::Starting:
        // The button must be held until the starter clip ends; letting go returns to Off. With no
        // starter source the engine runs on the next step.
        if (!Controllable || !EngineStartController.GetButton()) {
            if (starter) starter->Stop();
            CurrentEngineState = EngineState::Off;
        } else if (!starter || !starter->isPlaying()) {
            CurrentEngineState = EngineState::Running;
        }
        DesiredRPM = IdleRPM;
        break;
    case EngineState::Running:
        if (starter && starter->isPlaying()) starter->Stop();
        // A running engine that is not controllable holds its last DesiredRPM and ignores the stop
        // button.
        if (!Controllable) break;
        // Half throttle at the default limits gives 400 + 0.5 * 2400 = 1600. Negative throttle
        // clamps to idle.
        DesiredRPM = IdleRPM + Mathf::Clamp01(ThrottleController.GetAxisInput()) * (MaxRPM - IdleRPM);
        if (EngineStartController.GetButtonPressed()) CurrentEngineState = EngineState::Off;
        break;
    }
}

void Engine::SetPropellerModels() {
    tw::GameObject* slow = SlowPropeller.get();
    tw::GameObject* fast = FastPropeller.get();
    if (!slow || !fast) return;
    // The two tests are exact opposites, so one model shows at a time; at exactly RPMToUseFastProp
    // it is the slow one.
    if (auto* r = slow->GetComponent<tw::MeshRenderer>()) r->setEnabled(CurrentRPM <= RPMToUseFastProp);
    if (auto* r = fast->GetComponent<tw::MeshRenderer>()) r->setEnabled(CurrentRPM > RPMToUseFastProp);
}

void Engine::Update() {
    tw::Rigidbody* body = parent_.get();
    if (!body) return;
    const float dt = tw::Time::deltaTime();
    StepState();
    // Closes a share of the remaining gap each frame: at rate 1.5 and dt 0.02 that is 3 %, so 0
    // heads for 400 with a first step of 12.
    CurrentRPM = Mathf::Lerp(CurrentRPM, DesiredRPM, RPMLerpSpeed * dt);

    if (tw::AudioSource* run = EngineRun.get()) {
        // Airspeed raises the pitch only: 100 kt adds 1000 rev/min here at the default, while
        // volume and thrust use the plain CurrentRPM.
        const float apparent = CurrentRPM + body->velocity().magnitude() * KnotsPerMeterPerSecond * RPMToAddPerKTOfSpeed;
        const float span = MaxRPM - IdleRPM;
        // With the defaults an apparent 1600 gives 0.5 + 0.5 * 1200 / 2400 = 0.75. The ratio is
        // not clamped, so a fast dive can go past PitchAtMaxRPM.
        run->setPitch(span != 0 ? PitchAtIdleRPM + (PitchAtMaxRPM - PitchAtIdleRPM) * (apparent - IdleRPM) / span
                                : PitchAtIdleRPM);
        float volume = EngineRunVolume;
        // With idle at 400 the sound is silent below 40 and at half volume at 200, so it fades as
        // the engine spins up or down.
        if (CurrentRPM < IdleRPM * 0.1f) {
            volume = 0;
        } else if (CurrentRPM < IdleRPM) {
            volume = EngineRunVolume * CurrentRPM / IdleRPM;
        }
        run->setVolume(volume);
    }
    SetPropellerModels();
    if (tw::Transform* prop = AnimatedPropellerPivot.get()) {
        // 360 / 60 turns rev/min into degrees per second: 400 rev/min is 2400, or 48 degrees in a
        // 0.02 s frame.
        prop->Rotate(AnimatedPropellerPivotRotateAxis, dt * CurrentRPM * 360 / 60);
    }
}

void Engine::FixedUpdate() {
    tw::Rigidbody* body = parent_.get();
    if (!body) return;
    const float span = MaxRPM - IdleRPM;
    // Idle gives no thrust and 1600 rev/min gives 0.5 at the defaults; RPM below idle clamps to 0
    // instead of pulling backwards.
    const float power = span > 0 ? Mathf::Clamp01((CurrentRPM - IdleRPM) / span) : 0;
    const float knots = body->velocity().magnitude() * KnotsPerMeterPerSecond;
    const float airspeedFactor = PercentageForceAppliedVSAirspeedKTS.Evaluate(knots) * 0.01f;
    Thrust = transform()->forward() * (power * ForceAtMaxRPM * airspeedFactor);
    // Applied at the engine's own position, so an engine mounted off the centre of mass also turns
    // the aircraft.
    body->AddForceAtPosition(Thrust, transform()->position());
    // The slipstream over the tail follows the thrust.
    if (tw::PropellerWash* wash = gameObject()->GetComponent<tw::PropellerWash>()) wash->SetThrust(Thrust.magnitude());
}

} // namespace aircraft
