/*
 * Animation events name a sound, and every clip entry with that name is played at the object's
 * position. The directed events first check the sign of the current state's speed, so an event
 * sounds only when it is passed in the matching direction.
 */
#include "vehicles/AnimSound.h"

#include "platform/animation/Animator.h"
#include "platform/engine/GameObject.h"
#include "vehicles/AnimWing.h"

using namespace tw;

void AnimSound::Reflect(FieldList<AnimSound>& f) {
    f.Field("clips", &AnimSound::clips)
        .Message("PlayAudio", &AnimSound::PlayAudio)
        .Message("PlayForward", &AnimSound::PlayForward)
        .Message("PlayBackward", &AnimSound::PlayBackward);
}

TW_COMPONENT(AnimSound, Behaviour)

void AnimSound::Start() { anim = GetComponent<Animator>(); }

float AnimSound::Direction() {
    if (!anim) anim = GetComponent<Animator>();
    if (!anim) return 0;
    AnimatorStateInfo info = anim->GetCurrentAnimatorStateInfo(0);
    // Speed 1 with multiplier -1 gives -1, backwards; 0 satisfies neither directed event.
    return info.speed * info.speedMultiplier;
}

void AnimSound::PlayAudio(const Value& audio) {
    for (const Clips& c : clips) PlayWingSound(c.name, c.clip, audio, transform()->position(), 1);
}

void AnimSound::PlayForward(const Value& audio) {
    if (Direction() > 0) PlayAudio(audio);
}

void AnimSound::PlayBackward(const Value& audio) {
    if (Direction() >= 0) return;
    for (const Clips& c : clips) PlayWingSound(c.name, c.clip, audio, transform()->position(), -1);
}
