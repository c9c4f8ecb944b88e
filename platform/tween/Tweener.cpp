/*
 * Advances tweens step by step: Update picks a clock and calls Step, which uses up the delay,
 * moves the factor and calls Sample, and Sample passes the curve's value to the subclass's Apply.
 * Reaching the end disables the component, and Play enables it again. Awake replaces bad times and
 * an empty curve with usable defaults.
 */
#include "platform/tween/Tweener.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/ui/CanvasGroup.h"

namespace tw {

void Tweener::Reflect(FieldList<Tweener>& f) {
    f.Field("duration", &Tweener::duration)
        .Field("delay", &Tweener::delay)
        .Field("curve", &Tweener::curve)
        .Field("ignoreTimeScale", &Tweener::ignoreTimeScale)
        .Field("resetOnEnable", &Tweener::resetOnEnable);
}

void TweenPosition::Reflect(FieldList<TweenPosition>& f) {
    f.Field("from", &TweenPosition::from).Field("to", &TweenPosition::to);
}

void TweenScale::Reflect(FieldList<TweenScale>& f) { f.Field("from", &TweenScale::from).Field("to", &TweenScale::to); }

void TweenAlpha::Reflect(FieldList<TweenAlpha>& f) { f.Field("from", &TweenAlpha::from).Field("to", &TweenAlpha::to); }

TW_COMPONENT(Tweener, Behaviour)
TW_COMPONENT(TweenPosition, Tweener)
TW_COMPONENT(TweenScale, Tweener)
TW_COMPONENT(TweenAlpha, Tweener)

namespace {
// A negative or non-finite time from a scene file is reported and read as 0.
float CheckedTime(const Component& c, const char* field, float seconds) {
    // The >= 0 test alone rejects NaN but lets infinity through, and an infinite delay would never
    // run out in Step.
    if (std::isfinite(seconds) && seconds >= 0) return seconds;
    Log::Warning(c.typeName() + " on " + c.gameObject()->path() + ": field \"" + field + "\" is " +
                 std::to_string(seconds) + " s; using 0");
    return 0;
}
} // namespace

void Tweener::Awake() {
    duration = CheckedTime(*this, "duration", duration);
    delay = CheckedTime(*this, "delay", delay);
    if (curve.length() == 0) {
        Log::Warning(typeName() + " on " + gameObject()->path() + ": field \"curve\" has no keys; using a straight line");
        curve = AnimationCurve::Linear(0, 0, 1, 1);
    }
}

void Tweener::OnEnable() {
    if (resetOnEnable) Initialise();
}

void Tweener::Update() { Step(ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime()); }

void Tweener::Play(Direction d) {
    // Set before enabling, because OnEnable may call Initialise, which picks its starting end from
    // the direction.
    direction = d;
    setEnabled(true);
}

void Tweener::Initialise() {
    factor_ = direction == Direction::Forward ? 0.0f : 1.0f;
    delayLeft_ = delay;
    // Shows the start value during the delay, as Step returns without sampling until the delay is
    // over.
    Sample();
}

bool Tweener::finished() const { return direction == Direction::Forward ? factor_ >= 1.0f : factor_ <= 0.0f; }

void Tweener::Step(float dt) {
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    if (delayLeft_ > 0) {
        // With 0.1 s left and a dt of 0.25 this gives -0.15, so 0.15 s still moves the factor in
        // the same step.
        delayLeft_ -= dt;
        if (delayLeft_ > 0) return;
        dt = -delayLeft_; // what is left of this step after the delay ran out
        delayLeft_ = 0;
    }
    float sign = direction == Direction::Forward ? 1.0f : -1.0f;
    // A zero duration jumps straight to the end.
    float change = duration > 0 ? dt / duration : 1.0f;
    // With a duration of 2, a dt of 0.5 moves the factor by 0.25. The clamp makes the last step
    // land on exactly 0 or 1.
    factor_ = Mathf::Clamp01(factor_ + sign * change);
    Sample();
    // Comes after Sample, so the end value is applied before the tween switches off.
    if (finished()) setEnabled(false);
}

void Tweener::Sample() { Apply(curve.Evaluate(factor_)); }

void TweenPosition::Apply(float value) { transform()->setLocalPosition(Vector3::LerpUnclamped(from, to, value)); }

void TweenScale::Apply(float value) { transform()->setLocalScale(Vector3::LerpUnclamped(from, to, value)); }

void TweenAlpha::Apply(float value) {
    // An overshooting curve can take this outside 0..1; CanvasGroup::AlphaOf clamps it when
    // reading the group.
    value_ = Mathf::LerpUnclamped(from, to, value);
    if (CanvasGroup* group = gameObject()->GetComponent<CanvasGroup>()) group->alpha = value_;
}

} // namespace tw
