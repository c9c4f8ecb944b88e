#pragma once
#include "platform/math/Vector.h"
#include "platform/ui/Rect.h"

namespace tw {

// A 2-D affine map, p' = (a·x + c·y + tx, b·x + d·y + ty): how a UI rect's local
// space (canvas units, pivot origin, y up) lands on the screen (px, bottom-left origin).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1;
    float tx = 0, ty = 0; // (px)

    static constexpr Affine2 Translation(const Vector2& t) { return {1, 0, 0, 1, t.x, t.y}; }
    static constexpr Affine2 Scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }

    constexpr Vector2 Apply(const Vector2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    constexpr Vector2 ApplyVector(const Vector2& v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    constexpr float determinant() const { return a * d - b * c; }
    // False (and `out` untouched) when the map squashes space to a line, e.g. a scale of 0.
    bool Inverse(Affine2& out) const;
    // Axis-aligned bounds of a local rect after the map.
    Rect Bounds(const Rect& local) const;

    friend constexpr Affine2 operator*(const Affine2& m, const Affine2& n) {
        return {m.a * n.a + m.c * n.b, m.b * n.a + m.d * n.b, m.a * n.c + m.c * n.d, m.b * n.c + m.d * n.d,
                m.a * n.tx + m.c * n.ty + m.tx, m.b * n.tx + m.d * n.ty + m.ty};
    }
};

} // namespace tw
