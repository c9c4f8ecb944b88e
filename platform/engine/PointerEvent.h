#pragma once
#include "platform/math/Vector.h"

namespace tw {

// A pointer event as widgets receive it. Screen positions have their origin at
// the bottom left, y up.
struct PointerEvent {
    int pointerId = 0;
    Vector2 position;      // (px) where the pointer is now
    Vector2 pressPosition; // (px) where it went down
    Vector2 delta;         // (px) movement since the last event
};

} // namespace tw
