/*
 * Opens and closes a screen by playing its tweens forward or in reverse and switching its object's
 * active flag. With a fade time set, Animate activates the object at once, while Fade leaves it
 * active and starts a routine that deactivates it after the wait. The two share canceldisable and
 * pending_, so a screen reopened in mid-fade is not switched off by the earlier close.
 */
#include "core/NavigationObject.h"

#include <cmath>
#include <string>

#include "core/UnscaledTimeParticle.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"

using namespace tw;

void NavigationObject::Reflect(FieldList<NavigationObject>& f) {
    f.Field("key", &NavigationObject::key).Field("time", &NavigationObject::time);
}

TW_COMPONENT(NavigationObject, Behaviour)

namespace {
// Components of `go` and of the children whose own active flag is set, whether or
// not the screen itself is active yet.
template <class T>
void Collect(const GameObject& go, std::vector<T*>& out) {
    for (T* t : go.GetComponents<T>()) out.push_back(t);
    for (Transform* child : go.transform().children()) {
        // An inactive child is skipped together with everything below it.
        if (child->gameObject()->alive() && child->gameObject()->activeSelf()) Collect(*child->gameObject(), out);
    }
}
} // namespace

void NavigationObject::Awake() {
    // NaN needs the isfinite test: it compares false with everything, so it would pass as neither
    // negative nor zero and reach the wait.
    if (!std::isfinite(time) || time < 0) {
        Log::Warning("NavigationObject on " + gameObject()->path() + ": field \"time\" is " + std::to_string(time) +
                     " s; using 0");
        time = 0;
    }
    Gather();
}

void NavigationObject::Gather() {
    std::vector<Tweener*> found;
    Collect(*gameObject(), found);
    tweeners.assign(found.begin(), found.end());
    // The list is built once; tweens added to the object later are not picked up by Animate or
    // Fade.
    gathered_ = true;
}

void NavigationObject::Animate() {
    if (time == 0) return;
    canceldisable = true;
    StopPending();
    if (!gathered_) Gather();
    for (const Ref<Tweener>& ref : tweeners) {
        Tweener* t = ref.get();
        if (!t) continue;
        t->resetOnEnable = false;
        t->PlayForward();
        t->Initialise();
        // The first visible frame already shows the start of the animation.
        t->Step(t->ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime());
    }
    gameObject()->SetActive(true);
}

void NavigationObject::Fade() {
    if (time == 0) {
        gameObject()->SetActive(false);
        return;
    }
    if (!gathered_) Gather();
    for (const Ref<Tweener>& ref : tweeners) {
        Tweener* t = ref.get();
        if (!t) continue;
        t->resetOnEnable = false;
        t->PlayReverse();
    }
    std::vector<UnscaledTimeParticle*> effects;
    Collect(*gameObject(), effects);
    for (UnscaledTimeParticle* p : effects) p->DisableEmit();
    // Undoes what Animate set, otherwise the routine started below would wait and then leave the
    // screen active.
    canceldisable = false;
    // A second close restarts the wait rather than letting the first one cut it short.
    StopPending();
    pending_ = StartRoutine(disable());
}

void NavigationObject::StopPending() {
    if (pending_ != 0) StopRoutine(pending_);
    pending_ = 0;
}

Routine NavigationObject::disable() {
    co_await Wait{time};
    // The wait is over, so the id is dropped before deactivation and a later StopPending has
    // nothing to stop.
    pending_ = 0;
    if (!canceldisable) gameObject()->SetActive(false);
}
