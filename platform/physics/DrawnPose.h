#pragma once
#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"

namespace tw {

class Transform;

// Where a transform is drawn this frame. Bodies move in fixed steps and a frame falls between two of
// them, so a body is drawn at the blend of its last two step poses (Rigidbody::interpolatedPosition)
// and whatever hangs under it (wheel visuals, lamps, a cockpit camera) moves with that drawn pose.
// Transforms themselves keep the pose of the last step: game code, queries and dumps read that.
namespace DrawnPose {
// The nearest body on t or above it carries t: its drawn pose times t's place relative to it.
Matrix4x4 WorldMatrix(const Transform& t);
Vector3 Position(const Transform& t);   // (m) world
Quaternion Rotation(const Transform& t); // world
} // namespace DrawnPose

} // namespace tw
