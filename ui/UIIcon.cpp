/*
 * Builds the chosen icon around the centre of the rect, with measures as fractions of s, so it
 * scales with the rect. PopulateMesh selects the shape: Arrow serves both directions, Teardrop
 * outlines filled by Fan make the flame and the drop, and the others use the shape helpers
 * directly. Pieces overlap where they join, and the order of the calls decides which lies on top.
 */
#include "ui/UIIcon.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/ui/RectTransform.h"
#include "ui/ShapeMesh.h"

using namespace tw;

TW_COMPONENT(UIIcon, Graphic)

void UIIcon::Reflect(FieldList<UIIcon>& f) { f.Field("shape", &UIIcon::shape); }

namespace {

// A closed outline that every ray from `centre` crosses once, filled as a fan.
void Fan(std::vector<UIVertex>& out, Vector2 centre, const std::vector<Vector2>& outline, const Color& col) {
    // The modulo joins the last point back to the first and closes the outline.
    for (size_t i = 0; i < outline.size(); ++i) {
        shape::Triangle(out, centre, outline[i], outline[(i + 1) % outline.size()], col);
    }
}

// A teardrop of height h standing on `base`: a round foot narrowing to a tip, which leans right
// by `lean` (a fraction of h).
std::vector<Vector2> Teardrop(Vector2 base, float h, float lean) {
    std::vector<Vector2> pts;
    constexpr int kPoints = 40;
    for (int i = 0; i < kPoints; ++i) {
        float t = static_cast<float>(i) / kPoints * 2 * Mathf::PI;
        float y = (1 - std::cos(t)) * 0.5f; // 0 at the tip, 1 at the foot
        // The power pinches the sides toward the tip. The half width peaks at about 0.29 h where y
        // is 0.8, a fifth of the way up.
        float w = std::sin(t) * std::pow(y, 1.5f) * 0.5f;
        // The lean fades with the square of the height, so the foot stays on `base`: t = 0 gives
        // the tip at (lean * h, h), t = PI gives `base` itself.
        pts.push_back(base + Vector2((w + (1 - y) * (1 - y) * lean) * h, (1 - y) * h));
    }
    return pts;
}

void Arrow(std::vector<UIVertex>& out, Vector2 c, float s, float dir, const Color& col) {
    // A bold chevron-headed arrow pointing along dir (+1 right, -1 left).
    Vector2 tip = c + Vector2(dir * s * 0.9f, 0);
    Vector2 back = c + Vector2(dir * s * 0.05f, 0);
    shape::Triangle(out, tip, back + Vector2(0, s * 0.75f), back + Vector2(0, -s * 0.75f), col);
    // The shaft runs 0.02 s into the head so that no seam shows between them.
    shape::Bar(out, c - Vector2(dir * s * 0.85f, 0), back + Vector2(dir * s * 0.02f, 0), s * 0.5f, col);
}

} // namespace

void UIIcon::PopulateMesh(std::vector<UIVertex>& out) const {
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    const float s = std::min(r.width, r.height) * 0.5f; // half the square
    if (!(s > 0)) return;
    const Vector2 c = r.center();
    switch (shape) {
    case Shape::ArrowLeft:
    case Shape::ArrowRight:
        Arrow(out, c, s, shape == Shape::ArrowRight ? 1.0f : -1.0f, color);
        break;
    case Shape::Gear: {
        constexpr int kTeeth = 8;
        for (int i = 0; i < kTeeth; ++i) {
            float a = 360.0f / kTeeth * i;
            // Teeth start at 0.55 s, inside the ring drawn below, which reaches 0.75 s, so only
            // their outer part stands out.
            shape::Bar(out, shape::Polar(c, s * 0.55f, a), shape::Polar(c, s * 0.98f, a), s * 0.34f, color);
        }
        shape::Arc(out, c, s * 0.3f, s * 0.75f, 0, 360, color);
        break;
    }
    case Shape::Flame: {
        Vector2 base = c - Vector2(0, s);
        // The flame fills the full height of the square, 2 s. The fan centre has to lie inside the
        // outline, here 0.6 s above the foot.
        Fan(out, base + Vector2(0, s * 0.6f), Teardrop(base, s * 2, 0.12f), color);
        // The core takes its alpha from the icon's colour, so both parts fade together.
        Color core = Color::Lerp(color, Color(1, 0.95f, 0.55f, color.a), 0.7f);
        Fan(out, base + Vector2(0, s * 0.4f), Teardrop(base + Vector2(0, s * 0.06f), s * 1.1f, 0.08f), core);
        break;
    }
    case Shape::Play:
        shape::Triangle(out, c + Vector2(-s * 0.6f, s * 0.8f), c + Vector2(s * 0.8f, 0), c + Vector2(-s * 0.6f, -s * 0.8f),
                        color);
        break;
    case Shape::Drop:
        // The drop spans -0.95 s to 0.95 s, with its fan centre in the wide lower part.
        Fan(out, c - Vector2(0, s * 0.35f), Teardrop(c - Vector2(0, s * 0.95f), s * 1.9f, 0), color);
        break;
    case Shape::Wheel: {
        shape::Arc(out, c, s * 0.62f, s * 0.98f, 0, 360, color);
        for (int i = 0; i < 5; ++i) {
            // The first spoke points straight up, and the others follow at 72 degrees.
            float a = 90 + 72.0f * i;
            // Spokes end at 0.66 s, a little inside the rim that begins at 0.62 s.
            shape::Bar(out, c, shape::Polar(c, s * 0.66f, a), s * 0.14f, color);
        }
        shape::Disc(out, c, s * 0.2f, color);
        break;
    }
    case Shape::Pause:
        // Each stroke covers 0.15 s to 0.55 s from the middle, which leaves a gap of 0.3 s.
        shape::Bar(out, c + Vector2(-s * 0.35f, -s * 0.8f), c + Vector2(-s * 0.35f, s * 0.8f), s * 0.4f, color);
        shape::Bar(out, c + Vector2(s * 0.35f, -s * 0.8f), c + Vector2(s * 0.35f, s * 0.8f), s * 0.4f, color);
        break;
    }
}
