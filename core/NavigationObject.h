#pragma once
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/tween/Tweener.h"

namespace tw {
template <class C>
class FieldList;
}

// A screen: the root of a menu page, dialog or overlay, found by its key.
class NavigationObject : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<NavigationObject>& f);

    std::string key;                          // the screen's name in the registry
    tw::Ref<NavigationObject> previous;       // the screen a navigation button left for this one
    std::vector<tw::Ref<tw::Tweener>> tweeners; // on this object and its active children
    float time = 0;                           // (s) fade time; 0 shows and hides at once, tweens untouched
    bool canceldisable = false;               // set while open: a pending deactivation is dropped

    void Awake() override;

    // Opens the screen: its tweens play forward from the start.
    void Animate();
    // Closes the screen: its tweens play in reverse and it goes inactive after `time` of game time.
    void Fade();
    // The delayed deactivation started by Fade.
    tw::Routine disable();

private:
    void Gather();
    void StopPending();
    bool gathered_ = false;
    tw::RoutineId pending_ = 0; // the running `disable`, 0 when none
};
