#pragma once
#include <array>

#include "platform/engine/Reflection.h"

// How the player camera rig follows its target.
enum class CameraType {
    SmoothFollow = 0,  // behind the target with smoothed roll and turn; offset held at the pivot
    SmoothFollow2 = 1, // same motion, offset taken from the container
    Fixed = 2,         // locked to the target's position and rotation
    Velocity = 3,      // fly-by: drifts with the target's horizontal velocity, re-anchors every 3 s
    Orbit = 4,         // on the target, turned by the "Mouse X" and "Mouse Y" axes
};

namespace tw {
template <>
struct EnumNames<CameraType> {
    static constexpr std::array<const char*, 5> names{"SmoothFollow", "SmoothFollow2", "Fixed", "Velocity", "Orbit"};
};
} // namespace tw
