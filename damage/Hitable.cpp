#include "damage/Hitable.h"

#include <cmath>

#include "platform/log/Log.h"

TW_COMPONENT(Hitable, tw::Behaviour)

void Hitable::Hit(float val) {
    if (Dead) return;
    if (!std::isfinite(val)) {
        // A NaN would stick in HP and the object could never die.
        tw::Log::Warning("Hitable on " + gameObject()->path() + ": hit of " + std::to_string(val) + " ignored");
        return;
    }
    HP -= val;
    if (HP < 0) {
        Dead = true;
        OnDead();
    }
}
