/*
 * Scrolls a content rect behind a viewport by changing the content's anchoredPosition. Positions
 * are compared in the viewport's space: Measure brings the content's bounds there, the move is
 * worked out there, and MoveContent converts it to the space of the content's parent. Drags go
 * through ScrollBy, which holds the content to the view's edges, and a move ends by reporting the
 * new normalized position.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>

#include "platform/engine/GameObject.h"

namespace tw {

TW_COMPONENT(ScrollRect, UIBehaviour)

void ScrollRect::Reflect(FieldList<ScrollRect>& f) {
    f.Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("onValueChanged", &ScrollRect::onValueChanged);
}

namespace {

struct Span {
    Rect view;    // the viewport's rect in its own space
    Rect content; // the content's bounds in the viewport's space
    Affine2 viewToScreen;
};

// Fills s only on success; a viewport whose map cannot be inverted returns false, and the callers
// then do nothing or report zero.
bool Measure(const RectTransform& view, const RectTransform& content, Span& s) {
    RectTransform::Frame vf = RectTransform::FrameOf(*view.gameObject());
    RectTransform::Frame cf = RectTransform::FrameOf(*content.gameObject());
    Affine2 inv;
    if (!vf.toScreen.Inverse(inv)) return false;
    s.view = vf.rect;
    // Goes from content space to the screen and back into the view, so the content need not be a
    // direct child of the viewport. A rotated content is measured by its bounding box.
    s.content = (inv * cf.toScreen).Bounds(cf.rect);
    s.viewToScreen = vf.toScreen;
    return true;
}

// Moves the content by a vector given in the viewport's space.
void MoveContent(RectTransform& content, const Affine2& viewToScreen, const Vector2& viewDelta) {
    const Transform* parent = content.gameObject()->transform().parent();
    if (!parent) return;
    Affine2 parentInv;
    if (!RectTransform::FrameOf(*parent->gameObject()).toScreen.Inverse(parentInv)) return;
    // anchoredPosition is in the parent's units, so the vector goes from view to screen to parent.
    content.anchoredPosition += parentInv.ApplyVector(viewToScreen.ApplyVector(viewDelta));
}

// How far the content must move on one axis to leave no gap it could cover; a
// content smaller than the view keeps to the view's left or top edge.
float Correction(float cMin, float cMax, float vMin, float vMax, bool alignMax) {
    // With y up, the top edge is the maximum, so the vertical axis passes alignMax. A content at
    // 10..60 in a view at 0..100 then moves by 40 to touch the top.
    if (cMax - cMin <= vMax - vMin) return alignMax ? vMax - cMax : vMin - cMin;
    // A content larger than the view may not leave a gap at either end: at 5..205 in a view at
    // 0..100 it moves back by 5.
    if (cMin > vMin) return vMin - cMin;
    if (cMax < vMax) return vMax - cMax;
    return 0;
}

} // namespace

RectTransform* ScrollRect::viewRect() const {
    // Without a viewport set, this object's own rect serves as the view.
    if (RectTransform* v = viewport.get()) return v;
    return gameObject()->GetComponent<RectTransform>();
}

Vector2 ScrollRect::normalizedPosition() const {
    RectTransform* view = viewRect();
    RectTransform* c = content.get();
    Span s;
    if (!view || !c || !Measure(*view, *c, s)) return {};
    auto axis = [](float cMin, float cSize, float vMin, float vSize) {
        // 0 means the left or bottom edges meet, 1 the right or top ones. A content of 300
        // starting at -50 in a view of 100 gives 50 / 200 = 0.25; content that fits has no range
        // and gives 0.
        return cSize > vSize ? std::clamp((vMin - cMin) / (cSize - vSize), 0.0f, 1.0f) : 0.0f;
    };
    return {axis(s.content.x, s.content.width, s.view.x, s.view.width),
            axis(s.content.y, s.content.height, s.view.y, s.view.height)};
}

void ScrollRect::setNormalizedPosition(const Vector2& p) {
    RectTransform* view = viewRect();
    RectTransform* c = content.get();
    Span s;
    if (!view || !c || !Measure(*view, *c, s)) return;
    Vector2 move;
    if (s.content.width > s.view.width) {
        // The inverse of normalizedPosition: for p.x 0.25, that content of 300 should start at 0 -
        // 0.25 * 200 = -50, and subtracting its present start leaves the move.
        move.x = s.view.x - std::clamp(p.x, 0.0f, 1.0f) * (s.content.width - s.view.width) - s.content.x;
    }
    if (s.content.height > s.view.height) {
        move.y = s.view.y - std::clamp(p.y, 0.0f, 1.0f) * (s.content.height - s.view.height) - s.content.y;
    }
    MoveContent(*c, s.viewToScreen, move);
    onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::ScrollBy(const Vector2& screenDelta) {
    RectTransform* view = viewRect();
    RectTransform* c = content.get();
    Span s;
    if (!view || !c || !Measure(*view, *c, s)) return;
    Affine2 inv;
    if (!s.viewToScreen.Inverse(inv)) return;
    // Screen pixels become view units: at a scale of 2, a drag of 10 px moves the content by 5.
    Vector2 d = inv.ApplyVector(screenDelta);
    if (!horizontal) d.x = 0;
    if (!vertical) d.y = 0;
    // The correction is worked out on a moved copy, so the content is written once, with its final
    // position.
    Rect moved = s.content;
    moved.x += d.x;
    moved.y += d.y;
    if (horizontal) d.x += Correction(moved.xMin(), moved.xMax(), s.view.xMin(), s.view.xMax(), false);
    if (vertical) d.y += Correction(moved.yMin(), moved.yMax(), s.view.yMin(), s.view.yMax(), true);
    // At an edge the correction can cancel the drag; listeners are then not called.
    if (d == Vector2::zero()) return;
    MoveContent(*c, s.viewToScreen, d);
    onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::OnDrag(const PointerEvent& e) { ScrollBy(e.delta); }

} // namespace tw
