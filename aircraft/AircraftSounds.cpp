/*
 * Drives two looping sounds from the physics state. Each Start creates its source silent but
 * already playing, unless the clip is missing or a source is already set. Update then only adjusts
 * levels, and does nothing without a source or the component it measures.
 */
#include "aircraft/AircraftSounds.h"

#include "platform/engine/GameObject.h"
#include "platform/math/Mathf.h"

using namespace tw;

TW_COMPONENT(WheelAudio, Behaviour)
TW_COMPONENT(WindAudio, Behaviour)

namespace {
// A looping source for `clip` at volume 0, playing.
AudioSource* LoopAtZero(GameObject& go, const std::shared_ptr<AudioClip>& clip) {
    AudioSource* s = go.AddComponent<AudioSource>();
    s->setPlayOnAwake(false);
    s->setClip(clip);
    s->setLoop(true);
    s->setVolume(0);
    s->Play();
    return s;
}
} // namespace

void WheelAudio::Start() {
    wheel_ = gameObject()->GetComponent<WheelCollider>();
    if (WheelRollClip && !WheelRoll) WheelRoll = LoopAtZero(*gameObject(), WheelRollClip);
}

void WheelAudio::Update() {
    const WheelCollider* w = wheel_.get();
    AudioSource* s = WheelRoll.get();
    if (!w || !s) return;
    if (!w->enabled() || !w->isGrounded() || RPMForMaxVolume == 0) {
        s->setVolume(0);
        return;
    }
    // With the defaults, 500 rev/min gives 0.125. Past 1000 the volume goes on rising, up to 1,
    // and a negative speed is held at 0.
    s->setVolume(Mathf::Clamp01(MaxVolume * w->rpm() / RPMForMaxVolume));
}

void WindAudio::Start() {
    AicraftRigdbody = gameObject()->GetComponent<Rigidbody>();
    if (WindClip && !Wind) Wind = LoopAtZero(*gameObject(), WindClip);
}

void WindAudio::Update() {
    const Rigidbody* body = AicraftRigdbody.get();
    AudioSource* s = Wind.get();
    if (!body || !s || VelocityForMaxVolume == 0) return;
    const float speed = body->velocity().magnitude();
    s->setVolume(Mathf::Clamp01(MaxVolume * speed / VelocityForMaxVolume));
    // With the defaults, 50 m/s gives 0.5 + 0.5 * (1.5 - 0.5) = 1, and the pitch stays at 1.5
    // above 100 m/s.
    s->setPitch(Mathf::Clamp(MinPitch + speed / VelocityForMaxVolume * (MaxPitch - MinPitch), MinPitch, MaxPitch));
}
