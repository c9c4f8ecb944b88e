/*
 * Answers time queries from one shared state. While a fixed step runs, the delta and clock switch
 * to the fixed ones, so game code reads them the same way.
 */
#include "platform/engine/Time.h"

#include <cmath>

namespace tw {

Time::State Time::s_;

float Time::deltaTime() { return s_.inFixedStep ? s_.fixedDelta : static_cast<float>(s_.delta); }

double Time::timeAsDouble() { return s_.inFixedStep ? s_.fixedTime : s_.time; }

void Time::setFixedDeltaTime(float dt) {
    // A rejected length leaves the previous step in force.
    if (std::isfinite(dt) && dt > 0.0001f) {
        s_.fixedDelta = dt;
    }
}

void Time::setTimeScale(float scale) { s_.timeScale = (std::isfinite(scale) && scale > 0) ? scale : 0.0f; }

} // namespace tw
