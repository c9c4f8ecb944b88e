/*
 * Inverts a 2-D affine map and finds the upright box around a mapped rect.
 */
#include "platform/ui/Affine2.h"

#include <algorithm>
#include <cmath>

namespace tw {

bool Affine2::Inverse(Affine2& out) const {
    float det = determinant();
    if (!std::isfinite(det) || std::fabs(det) < 1e-12f) return false;
    float inv = 1.0f / det;
    Affine2 r{d * inv, -b * inv, -c * inv, a * inv, 0, 0};
    // Undoes the translation through the inverted linear part: a scale of 2 with tx = 10 gives -5.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    out = r;
    return true;
}

Rect Affine2::Bounds(const Rect& local) const {
    // All four corners are mapped, since under rotation any of them can be the outermost.
    const Vector2 corners[4] = {Apply(local.min()), Apply({local.xMin(), local.yMax()}), Apply(local.max()),
                                Apply({local.xMax(), local.yMin()})};
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Vector2& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect::MinMax(x0, y0, x1, y1);
}

} // namespace tw
