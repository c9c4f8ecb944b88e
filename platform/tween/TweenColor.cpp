/*
 * Turns the curve's value into a colour between two ends and hands it to the graphic.
 */
#include "platform/tween/TweenColor.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"
#include "platform/ui/Graphic.h"

namespace tw {

void TweenColor::Reflect(FieldList<TweenColor>& f) { f.Field("from", &TweenColor::from).Field("to", &TweenColor::to); }

TW_COMPONENT(TweenColor, Tweener)

void TweenColor::Apply(float value) {
    // Unclamped, so a curve value of 1.2 overshoots `to`.
    value_ = Color::LerpUnclamped(from, to, value);
    if (Graphic* graphic = gameObject()->GetComponent<Graphic>()) graphic->color = value_;
}

} // namespace tw
