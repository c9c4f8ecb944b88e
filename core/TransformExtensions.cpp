/*
 * Puts transforms into a neutral pose, optionally under a new parent.
 */
#include "core/TransformExtensions.h"

#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"

void TransformExtensions::ResetToParent(tw::Transform& t, tw::GameObject& aParent) {
    // The parent comes first, because Reset writes local values, which are relative to the parent
    // set at that moment.
    t.SetParent(&aParent.transform());
    Reset(t);
}

void TransformExtensions::Reset(tw::Transform& t) {
    t.setLocalPosition(tw::Vector3::zero());
    t.setLocalRotation(tw::Quaternion::identity());
    t.setLocalScale(tw::Vector3::one());
}

void TransformExtensions::ResetExcludeScale(tw::Transform& t) {
    t.setPosition(tw::Vector3::zero());
    t.setLocalRotation(tw::Quaternion::identity());
}
