#pragma once
#include "platform/math/Color.h"
#include "platform/tween/Tweener.h"

namespace tw {

// Colours the graphic on its object from `from` to `to`; without one it only keeps the value.
class TweenColor : public Tweener {
public:
    static void Reflect(FieldList<TweenColor>& f);
    Color from = Color::white();
    Color to = Color::white();

    Color value() const { return value_; } // the colour last applied

protected:
    void Apply(float value) override;

private:
    Color value_ = Color::white();
};

} // namespace tw
