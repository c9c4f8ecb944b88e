/*
 * Builds flat shapes as a plain triangle list, three vertices per triangle and no shared corners.
 * Quad, Arc, Disc and Bar all come down to Triangle, which appends to the caller's list, so shapes
 * added later follow the earlier ones.
 */
#include "ui/ShapeMesh.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Mathf.h"

using namespace tw;

namespace shape {

void Triangle(std::vector<UIVertex>& out, Vector2 a, Vector2 b, Vector2 c, const Color& col) {
    for (const Vector2& p : {a, b, c}) out.push_back({p, col, {0, 0}});
}

void Quad(std::vector<UIVertex>& out, Vector2 a, Vector2 b, Vector2 c, Vector2 d, const Color& col) {
    Triangle(out, a, b, c, col);
    Triangle(out, a, c, d, col);
}

Vector2 Polar(Vector2 centre, float radius, float angle) {
    float rad = angle * Mathf::Deg2Rad;
    return centre + Vector2(std::cos(rad), std::sin(rad)) * radius;
}

void Arc(std::vector<UIVertex>& out, Vector2 centre, float inner, float outer, float from, float to, const Color& col) {
    // (deg) per segment: round at any size the HUD uses.
    constexpr float kStep = 6;
    // Rounding up keeps a segment at 6 degrees or less: a full circle takes 60, a 240-degree scale
    // 40. The minimum of 1 avoids a division by zero when from equals to.
    int n = std::max(1, static_cast<int>(std::ceil(std::fabs(to - from) / kStep)));
    for (int i = 0; i < n; ++i) {
        // Both ends come from the index, not from a running sum, so neighbouring segments meet at
        // exactly the same angle.
        float a0 = from + (to - from) * static_cast<float>(i) / static_cast<float>(n);
        float a1 = from + (to - from) * static_cast<float>(i + 1) / static_cast<float>(n);
        if (inner <= 0) {
            Triangle(out, centre, Polar(centre, outer, a0), Polar(centre, outer, a1), col);
        } else {
            Quad(out, Polar(centre, inner, a0), Polar(centre, outer, a0), Polar(centre, outer, a1),
                 Polar(centre, inner, a1), col);
        }
    }
}

void Disc(std::vector<UIVertex>& out, Vector2 centre, float radius, const Color& col) {
    Arc(out, centre, 0, radius, 0, 360, col);
}

void Bar(std::vector<UIVertex>& out, Vector2 a, Vector2 b, float width, const Color& col) {
    Vector2 d = b - a;
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    // A bar without length has no direction, and the next step would divide by zero.
    if (len <= 0) return;
    // The direction turned by 90 degrees and scaled to half the width: from (0,0) to (10,0) with
    // width 4 this is (0,2).
    Vector2 side = Vector2(-d.y, d.x) * (width * 0.5f / len);
    Quad(out, a - side, b - side, b + side, a + side, col);
}

} // namespace shape
