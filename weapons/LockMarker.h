#pragma once
#include <string>

#include "platform/math/Vector.h"

namespace tw {
class Transform;
}

// Where a lock marker goes over a target: the shared placement rule of the launcher control and its
// missiles, in immediate-pass pixels (top left, y down).
struct LockMarker {
    float left = 0, top = 0, width = 0, height = 0; // (px)

    // Marker scale from 0.55 (at the target) to 0.1 (at `range` or further); 0 for a range of
    // zero or less, which names no scale at all.
    static float Scale(float distance, float range);
    // The marker for a target seen from `from` (its forward decides what is ahead); false when the
    // target is behind or off the screen, or there is no main camera.
    static bool Place(const tw::Transform& from, const tw::Vector3& target, float scale,
                      const tw::Vector2& textureSize, LockMarker& out);
    // Draws the marker frame with the immediate pass.
    void Draw() const;
};
