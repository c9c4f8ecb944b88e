/*
 * Slides the object along a straight line in world space: the end points are resolved once, at the
 * first enable or first sample, and each later sample writes the interpolated position to the
 * transform.
 */
#include "ui/XTweenPosObj.h"

#include "platform/engine/Transform.h"
#include "platform/math/Mathf.h"

TW_COMPONENT(XTweenPosObj, tw::Tweener)

void XTweenPosObj::OnEnable() {
    if (!resolved_) SetValue();
    Tweener::OnEnable();
}

void XTweenPosObj::SetValue() {
    resolved_ = true;
    value = transform()->position();
    startPosition = from;
    endPosition = to;
    if (relativeToObject) {
        // With from (0, 1, 0) and the object at (5, 0, 0), the tween starts at (5, 1, 0).
        startPosition = from + value;
        endPosition = to + value;
    }
}

void XTweenPosObj::ChangeValue(float factor) {
    // Sampling before the first enable (a screen driving it by hand) resolves first.
    if (!resolved_) SetValue();
    value = tw::Vector3::Lerp(startPosition, endPosition, tw::Mathf::Clamp01(factor));
    ObjectType();
}

void XTweenPosObj::ObjectType() { transform()->setPosition(value); }

void XTweenPosObj::SetStartValue() {
    startPosition = value;
    endPosition = to;
}

void XTweenPosObj::SetEndValue() {
    startPosition = from;
    endPosition = value;
}
