/*
 * Copies the current tween values into the gradient's colours, then colours the vertices.
 */
#include "ui/XHGradient.h"

#include "platform/engine/GameObject.h"
#include "platform/tween/TweenColor.h"
#include "platform/tween/Tweener.h"

TW_COMPONENT(XHGradient, tw::MeshEffect)

void XHGradient::ModifyVertices(std::vector<tw::UIVertex>& vertices) {
    if (tw::TweenColor* tween = gameObject()->GetComponent<tw::TweenColor>()) topColor = tween->value();
    // Comes after the colour tween, so the alpha tween decides the top alpha when both exist.
    if (tw::TweenAlpha* tween = gameObject()->GetComponent<tw::TweenAlpha>()) {
        topColor.a = tween->value();
        bottomColor.a = tween->value();
    }
    if (!isActiveAndEnabled()) return;
    tw::GradientEffect::Apply(vertices, bottomColor, topColor, hor);
}
