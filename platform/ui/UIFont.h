#pragma once
#include <cstdint>

#include "platform/math/Vector.h"

namespace tw {

// The glyphs texts are laid out with; the drawing back end provides them.
class UIFont {
public:
    struct Glyph {
        float advance = 0;          // (font px) pen movement after the glyph
        Vector2 min, max;           // (font px) quad from the pen, x right, y down from the line top
        Vector2 uvMin, uvMax;       // atlas coordinates of min and max
        bool visible = false;       // false for spaces
    };
    virtual ~UIFont() = default;
    // The size (px) the glyph metrics are given at; texts scale them to their fontSize.
    virtual float baseSize() const = 0;
    // False when the font has no glyph for the code point and no fallback.
    virtual bool FindGlyph(uint32_t codepoint, Glyph& glyph) const = 0;
};

} // namespace tw
