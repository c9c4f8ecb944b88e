#pragma once
#include <string>

#include "platform/engine/Transform.h"
#include "platform/math/Color.h"

// Colour text, number text and two hierarchy helpers.
class Utility {
public:
    // "r,g,b" with a point as decimal separator, whatever the locale; alpha 1. Parts past
    // the third are ignored. Text that does not hold three finite numbers gives `c`, the
    // caller's default, and a warning naming the text.
    static tw::Color Parsecolor(const tw::Color& c, const std::string& color);
    // Deactivates every direct child of t.
    static void DisableChild(tw::Transform& t);
    // True for a template: an object outside any loaded scene cannot be reordered among
    // its siblings.
    static bool IsMoldGhost(tw::Transform& This);
    // `value` with zeros in front to at least `digits` digits, the sign before them ("-07").
    static std::string Padded(long long value, int digits);
};
