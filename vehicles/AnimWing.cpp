/*
 * Receives a wing animation's events and passes them on to the vehicle found among the parents:
 * SetWings turns aeroplane controls on or off, resetkanat does the same for the flying of a car or
 * helicopter, and the audio events play named clips. Playback direction is read from the animation
 * state's speed at the moment of the event, which lets one animation serve both opening and
 * folding.
 */
#include "vehicles/AnimWing.h"

#include "aircraft/Aircraft.h"
#include "aircraft/Flylay.h"
#include "aircraft/FlylayControl.h"
#include "aircraft/Heli.h"
#include "core/AssetManager.h"
#include "platform/animation/Animation.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/physics/Rigidbody.h"
#include "vehicles/HeliCar.h"

using namespace tw;

void PlayWingSound(const std::string& entry, const std::shared_ptr<AudioClip>& clip, const Value& audio,
                   const Vector3& where, float pitch) {
    if (clip && entry == audio.AsString()) AssetManager::PlayClip(clip, where, pitch);
}

void AnimWing::Reflect(FieldList<AnimWing>& f) {
    f.Field("useless", &AnimWing::useless)
        .Field("trans", &AnimWing::trans)
        .Field("clips", &AnimWing::clips)
        .Field("resetrotation", &AnimWing::resetrotation)
        .Field("time", &AnimWing::time)
        .Field("tmp", &AnimWing::tmp)
        .Message("SetWings", &AnimWing::SetWings)
        .Message("resetkanat", &AnimWing::resetkanat)
        .Message("PlayAudio", &AnimWing::PlayAudio)
        .Message("PlayForward", &AnimWing::PlayForward)
        .Message("PlayBackward", &AnimWing::PlayBackward);
}

TW_COMPONENT(AnimWing, Behaviour)

void AnimWing::Start() { anim = GetComponent<Animation>(); }

float AnimWing::Direction() {
    if (!anim) anim = GetComponent<Animation>();
    AnimationState* s = anim ? anim->state() : nullptr;
    // Without an animation or state the result is 0, which neither PlayForward nor PlayBackward
    // accepts, so both stay silent.
    return s ? s->speed : 0.0f;
}

void AnimWing::SetWings(const Value& val) {
    if (useless) return;
    // Only exactly 1 switches on; 0, 2 or -1 all switch off.
    bool on = val.AsInt() == 1;
    // An Aircraft among the parents takes the event alone; the FlylayControl path below is for
    // vehicles without one.
    if (Aircraft* kit = gameObject()->GetComponentInParent<Aircraft>()) {
        kit->AircraftEnabled = on;
        kit->EnableControl(on);
        return;
    }
    // The pilot sits on the vehicle's root, among this wing's parents.
    FlylayControl* pilot = gameObject()->GetComponentInParent<FlylayControl>();
    if (!pilot) return;
    pilot->setEnabled(on);
    // Back on its wheels the body sheds the drag the flight model gave it.
    Flylay* plane = pilot->plane.get();
    Rigidbody* body = plane ? plane->body() : nullptr;
    // Switching on leaves the drag untouched; the original values are put back only when switching
    // off.
    if (on || !body) return;
    body->drag = plane->m_OriginalDrag;
    body->angularDrag = plane->m_OriginalAngularDrag;
}

void AnimWing::resetkanat(const Value& val) {
    if (useless) return;
    bool on = val.AsInt() == 1;
    Log::Info("reset " + std::to_string(val.AsInt()));
    // Both lookups run, so a HeliCar and a Heli above the same wing are each told.
    if (HeliCar* car = gameObject()->GetComponentInParent<HeliCar>()) car->SetFly(on);
    if (Heli* heli = gameObject()->GetComponentInParent<Heli>()) heli->SetFly(on);
    if (!on) {
        resetrotation = true;
        time = 1;
    }
}

void AnimWing::PlayAudio(const Value& audio) {
    if (useless) return;
    for (const clip& c : clips) PlayWingSound(c.name, c.c, audio, transform()->position(), 1);
}

void AnimWing::PlayForward(const Value& audio) {
    if (!useless && Direction() > 0) PlayAudio(audio);
}

void AnimWing::PlayBackward(const Value& audio) {
    if (useless || Direction() >= 0) return;
    for (const clip& c : clips) PlayWingSound(c.name, c.c, audio, transform()->position(), -1);
}
