/*
 * Plays named clips on an object and advances them each Update. Awake builds one AnimationState
 * per distinct clip name, and state() starts that build itself when asked earlier. Play marks one
 * state as playing and clears the others; Advance then gets the new time and the crossed spans
 * from StepClip, poses the objects and fires the events. The fresh_ flag carries from call to call
 * whether the starting moment still has to count as crossed.
 */
#include "platform/animation/Animation.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"

namespace tw {

void Animation::Reflect(FieldList<Animation>& f) {
    f.Field("clip", &Animation::clip).Field("clips", &Animation::clips).Field("playAutomatically", &Animation::playAutomatically);
}

TW_COMPONENT(Animation, Behaviour)

void AnimationState::setTime(float t) {
    // NaN would pass through clamp unchanged, so it is caught first; infinity also becomes 0 here,
    // not the end.
    time_ = std::isfinite(t) ? std::clamp(t, 0.0f, length()) : 0.0f;
    fresh_ = true;
}

float AnimationState::normalizedTime() const { return length() > 0 ? time_ / length() : 0.0f; }

void AnimationState::setNormalizedTime(float n) { setTime(n * length()); }

std::string Animation::Owner() const { return "object \"" + gameObject()->path() + "\": Animation"; }

void Animation::Bind(AnimationState& s, const AnimationClip& c) {
    s.bound_.Bind(c, *gameObject(), Owner());
    s.wrapMode = c.wrapMode;
}

void Animation::Awake() {
    if (built_) return;
    // Set before the loop, because state() calls Awake while built_ is false and would recurse
    // without end.
    built_ = true;
    for (const AnimationClip& c : clips) {
        if (state(c.name)) {
            Log::Error(Owner() + ": two clips are named \"" + c.name + "\"; the first is used");
            continue;
        }
        auto s = std::make_unique<AnimationState>();
        Bind(*s, c);
        states_.push_back(std::move(s));
    }
    if (!clip.empty() && !state(clip)) Log::Error(Owner() + ".clip: no clip is named \"" + clip + "\"");
}

void Animation::OnEnable() {
    if (playAutomatically && !isPlaying() && state()) Play();
}

AnimationState* Animation::state(const std::string& name) {
    if (!built_) Awake();
    if (name.empty()) {
        if (!clip.empty()) return state(clip);
        return states_.empty() ? nullptr : states_.front().get();
    }
    for (auto& s : states_) {
        if (s->name() == name) return s.get();
    }
    return nullptr;
}

void Animation::AddClip(const AnimationClip& c, const std::string& name) {
    AnimationClip named = c;
    named.name = name;
    AnimationState* s = state(name);
    if (!s) {
        states_.push_back(std::make_unique<AnimationState>());
        s = states_.back().get();
    }
    Bind(*s, named);
}

bool Animation::Play(const std::string& name) {
    AnimationState* s = state(name);
    if (!s) {
        Log::Error(Owner() + ": no clip is named \"" + (name.empty() ? clip : name) + "\" to play");
        return false;
    }
    for (auto& other : states_) {
        if (other.get() != s) other->playing_ = false;
    }
    // Playing a clip that already plays leaves fresh_ alone, so an event just crossed at the
    // playhead does not fire again.
    if (!s->playing_) s->fresh_ = true;
    s->playing_ = true;
    return true;
}

void Animation::Stop() {
    for (auto& s : states_) {
        s->playing_ = false;
        s->setTime(0);
    }
}

void Animation::Stop(const std::string& name) {
    if (AnimationState* s = state(name)) {
        s->playing_ = false;
        s->setTime(0);
    }
}

bool Animation::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return s->playing_; });
}

bool Animation::IsPlaying(const std::string& name) const {
    for (const auto& s : states_) {
        if (s->name() == name) return s->playing_;
    }
    return false;
}

void Animation::Sample() {
    for (auto& s : states_) {
        if (s->playing_) s->bound_.Sample(s->time_);
    }
}

void Animation::Advance(AnimationState& s, float dt) {
    ClipStep step = StepClip(s.time_, dt * s.speed, s.length(), s.wrapMode, s.fresh_);
    // Nothing moved, as with a dt of 0: the pose is not rewritten and fresh_ waits for real
    // travel.
    if (step.spans.empty() && !step.reachedEnd && step.time == s.time_) return;
    s.time_ = step.time;
    if (!step.spans.empty()) s.fresh_ = false;
    // After an odd number of ping-pong turns the new direction is kept in the sign of speed for
    // the next update.
    if (step.reversed) s.speed = -s.speed;
    if (step.reachedEnd && s.wrapMode == WrapMode::Once) s.playing_ = false;
    s.bound_.Sample(s.time_);
    // Events go last, so a handler that calls Play or Stop finds time, speed and pose settled and
    // its change is not overwritten.
    s.bound_.FireEvents(step.spans);
}

void Animation::Update() {
    float dt = Time::deltaTime();
    // A handler may call AddClip and grow states_, which an index survives; the states themselves
    // stay put on the heap.
    for (size_t i = 0; i < states_.size(); ++i) {
        AnimationState& s = *states_[i];
        if (s.playing_) Advance(s, dt);
        if (!alive()) return; // an event handler destroyed us
    }
}

} // namespace tw
