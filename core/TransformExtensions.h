#pragma once
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

// Resets of a transform's pose.
class TransformExtensions {
public:
    // Makes t a child of aParent, then local position zero, rotation identity, scale one.
    static void ResetToParent(tw::Transform& t, tw::GameObject& aParent);
    // Local position zero, rotation identity, scale one; the parent stays.
    static void Reset(tw::Transform& t);
    // World position zero and local rotation identity; the scale stays.
    static void ResetExcludeScale(tw::Transform& t);
};
