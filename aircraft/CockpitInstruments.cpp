/*
 * Turns aircraft state into cockpit output: gauge needles, a horizon object re-aimed each frame,
 * and a looping stall sound. A needle's value runs from Reading, which picks and folds it, through
 * ScalePosition, which maps it to 0..1, to Update, which makes it an angle. References are looked
 * up once, in Awake or Start, and a needle that found no aircraft reads 0.
 */
#include "aircraft/CockpitInstruments.h"

#include <cmath>

#include "aircraft/Aircraft.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/flight/Wing.h"
#include "platform/math/Mathf.h"

using namespace tw;

TW_COMPONENT(NeedleInstrument, Behaviour)
TW_COMPONENT(AttitudeIndicator, Behaviour)
TW_COMPONENT(StallWarner, Behaviour)

namespace {
constexpr float kMovingSpeed = 0.1f; // (m/s) the warning stays silent at rest

// v modulo 10, always in 0..10 (below sea level too).
float Modulo10(float v) { return v - std::floor(v / 10) * 10; }
} // namespace

void NeedleInstrument::Awake() {
    RotationAxis = RotationAxis.normalized();
    // Update turns the needle from this rest pose, not from its current rotation, so angles never
    // add up from frame to frame.
    InitialRotation = transform()->localRotation();
    Parent = transform()->root()->gameObject()->GetComponent<Aircraft>();
}

float NeedleInstrument::Reading() const {
    const Aircraft* a = Parent.get();
    if (!a) return 0;
    switch (Source) {
    case InstrumentSource::AirspeedKnots: return a->GetAirspeedKnots();
    // 12.5 thousand feet reads 2.5, so the needle starts its scale again every ten units.
    case InstrumentSource::AltitudeThousandsFeet: return Modulo10(a->GetAltitudeThousandsFeet());
    case InstrumentSource::AltitudeHundredsFeet: return Modulo10(a->GetAltitudeHundredsFeet());
    case InstrumentSource::RateOfClimbFPM: return a->GetRateOfClimbFPM();
    case InstrumentSource::EngineRPM: return a->GetEngineRPM();
    case InstrumentSource::Heading: return a->GetHeadingDegrees();
    case InstrumentSource::Bank: {
        const float bank = a->GetBankDegrees();
        // Folds 350 to -10, so small banks to either side lie next to each other on the scale.
        return bank > 180 ? bank - 360 : bank;
    }
    }
    return 0;
}

float NeedleInstrument::ScalePosition(float value) const {
    const float range = MaxValue - MinValue;
    if (range == 0 || !std::isfinite(range)) return 0;
    // Ordering the limits lets a scale run backwards: from 10 to 0, a value of 2 gives (2 - 10) /
    // -10 = 0.8.
    const float v = Mathf::Clamp(value, std::min(MinValue, MaxValue), std::max(MinValue, MaxValue));
    return Mathf::Clamp01((v - MinValue) / range);
}

void NeedleInstrument::Update() {
    const float t = ScalePosition(Reading());
    transform()->setLocalRotation(InitialRotation *
                                  Quaternion::AngleAxis(MinAngleDegrees + t * (MaxAngleDegrees - MinAngleDegrees), RotationAxis));
}

void AttitudeIndicator::Update() {
    Vector3 flat = transform()->root()->forward();
    flat.y = 0;
    Transform& self = *transform();
    self.LookAt(self.position() + flat.normalized(), Vector3::up());
    // Must follow LookAt, which rewrites the whole rotation each frame; otherwise the sign flip
    // would alternate between frames.
    Vector3 e = self.localEulerAngles();
    e.x = -e.x;
    self.setLocalEulerAngles(e);
}

void StallWarner::Start() {
    Parent = transform()->root()->gameObject()->GetComponent<Rigidbody>();
    AttachedWing = gameObject()->GetComponent<Wing>();
    if (StallWarnerClip && !StallWarnerSource) {
        AudioSource* s = gameObject()->AddComponent<AudioSource>();
        s->setPlayOnAwake(false);
        s->setClip(StallWarnerClip);
        s->setLoop(true);
        s->setVolume(1);
        StallWarnerSource = s;
    }
}

void StallWarner::Update() {
    const Wing* wing = AttachedWing.get();
    if (!wing) return;
    AudioSource* s = StallWarnerSource.get();
    if (wing->GetAngleOfAttack() >= AngleOfAttackToTrigger) {
        const Rigidbody* body = Parent.get();
        // The isPlaying test keeps the loop from restarting on every frame past the trigger.
        if (s && !s->isPlaying() && body && body->velocity().magnitude() > kMovingSpeed) s->Play();
    } else if (s && s->isPlaying()) {
        s->Stop();
    }
}
