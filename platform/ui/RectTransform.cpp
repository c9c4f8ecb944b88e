/*
 * Turns anchors, pivot, size and the Transform's rotation and scale into a Frame: a rect in its
 * own space and the map from there to the screen. FrameOf climbs to the root and applies
 * ChildFrame once per level on the way back; the other queries are read from such frames. No frame
 * is stored, so results follow the current fields and each query costs a walk up the parents.
 */
#include "platform/ui/RectTransform.h"

#include "platform/engine/GameObject.h"
#include "platform/math/Quaternion.h"
#include "platform/ui/Canvas.h"

namespace tw {

TW_COMPONENT(RectTransform, Component)

void RectTransform::Reflect(FieldList<RectTransform>& f) {
    f.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
}

namespace {

RectTransform::Frame ScreenFrame() {
    return {Affine2{}, Rect{0, 0, static_cast<float>(Canvas::screenWidth()), static_cast<float>(Canvas::screenHeight())}};
}

// The Transform's rotation and scale as a 2-D map: its x and y axes seen from the front.
Affine2 RotationScale(const Transform& t) {
    Quaternion q = t.localRotation();
    Vector3 s = t.localScale();
    Vector3 x = q * Vector3::right();
    Vector3 y = q * Vector3::up();
    // The first pair is where the x axis lands and the second where the y axis lands. A quarter
    // turn about z with scale (2, 1) gives (0, 2) and (-1, 0).
    return {x.x * s.x, x.y * s.x, y.x * s.y, y.y * s.y, 0, 0};
}

} // namespace

RectTransform::Frame RectTransform::FrameOf(const GameObject& go) {
    const Transform* parent = go.transform().parent();
    return ChildFrame(go, parent ? FrameOf(*parent->gameObject()) : ScreenFrame());
}

RectTransform::Frame RectTransform::ChildFrame(const GameObject& go, const Frame& parent) {
    // A root canvas ignores the parent frame: its origin is the screen centre and its rect is
    // centred on that. A canvas that is not a root is laid out like any other child.
    if (const Canvas* canvas = go.GetComponent<Canvas>(); canvas && canvas->isRootCanvas()) {
        float sf = canvas->scaleFactor();
        Vector2 size = canvas->size();
        Vector2 centre = Canvas::screenSize() * 0.5f;
        return {Affine2::Translation(centre) * Affine2::Scaling(sf, sf), Rect{-size.x * 0.5f, -size.y * 0.5f, size.x, size.y}};
    }
    const RectTransform* rt = go.GetComponent<RectTransform>();
    if (!rt) return parent;
    const Rect& pr = parent.rect;
    // The size is the anchors' span of the parent plus sizeDelta. In a parent 800 wide, anchors
    // 0.25 to 0.75 and sizeDelta.x 20 give 400 + 20 = 420; a negative sizeDelta makes the rect
    // narrower than the span.
    Vector2 span = rt->anchorMax - rt->anchorMin;
    float w = pr.width * span.x + rt->sizeDelta.x;
    float h = pr.height * span.y + rt->sizeDelta.y;
    Vector2 anchorRef{pr.x + pr.width * (rt->anchorMin.x + span.x * rt->pivot.x),
                      pr.y + pr.height * (rt->anchorMin.y + span.y * rt->pivot.y)};
    Vector2 local = anchorRef + rt->anchoredPosition;
    Frame f;
    // Read from the right: rotate and scale about the pivot, then move the pivot into place in the
    // parent's space. In the other order the offset itself would be turned and scaled.
    f.toScreen = parent.toScreen * Affine2::Translation(local) * RotationScale(go.transform());
    f.rect = Rect{-rt->pivot.x * w, -rt->pivot.y * h, w, h};
    return f;
}

Rect RectTransform::rect() const { return FrameOf(*gameObject()).rect; }

Affine2 RectTransform::localToScreen() const { return FrameOf(*gameObject()).toScreen; }

Rect RectTransform::screenRect() const {
    Frame f = FrameOf(*gameObject());
    // For a rotated rect this box is larger than the rect; ContainsScreenPoint tests the exact
    // shape.
    return f.toScreen.Bounds(f.rect);
}

void RectTransform::GetScreenCorners(Vector2 corners[4]) const {
    Frame f = FrameOf(*gameObject());
    corners[0] = f.toScreen.Apply(f.rect.min());
    corners[1] = f.toScreen.Apply({f.rect.xMin(), f.rect.yMax()});
    corners[2] = f.toScreen.Apply(f.rect.max());
    corners[3] = f.toScreen.Apply({f.rect.xMax(), f.rect.yMin()});
}

Vector2 RectTransform::screenPosition() const { return localToScreen().Apply(Vector2::zero()); }

void RectTransform::setScreenPosition(const Vector2& screenPoint) {
    const Transform* parent = gameObject()->transform().parent();
    Frame pf = parent ? FrameOf(*parent->gameObject()) : ScreenFrame();
    Affine2 inv;
    // A parent scaled to zero has no inverse, so the position is left as it was.
    if (!pf.toScreen.Inverse(inv)) return;
    Vector2 target = inv.Apply(screenPoint);
    Vector2 current = ChildFrame(*gameObject(), pf).toScreen.Apply(Vector2::zero());
    // The pivot's position in the parent's space moves one for one with anchoredPosition.
    anchoredPosition += target - inv.Apply(current);
}

bool RectTransform::ScreenToLocal(const Vector2& screenPoint, Vector2& local) const {
    Affine2 inv;
    if (!localToScreen().Inverse(inv)) return false;
    local = inv.Apply(screenPoint);
    return true;
}

bool RectTransform::ContainsScreenPoint(const Vector2& screenPoint) const {
    Frame f = FrameOf(*gameObject());
    Affine2 inv;
    // The point is taken into the rect's own space, where a rotated rect is axis-aligned again.
    return f.toScreen.Inverse(inv) && f.rect.Contains(inv.Apply(screenPoint));
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    Vector2 ps = parentSize();
    if (axis == 0) {
        // Solves the width formula of ChildFrame for sizeDelta: size 300 in a parent of 800 with a
        // span of 0.5 gives 300 - 400 = -100. A later change of the parent's size changes the
        // result unless the span is 0.
        sizeDelta.x = size - ps.x * (anchorMax.x - anchorMin.x);
    } else {
        sizeDelta.y = size - ps.y * (anchorMax.y - anchorMin.y);
    }
}

Vector2 RectTransform::parentSize() const {
    const Transform* parent = gameObject()->transform().parent();
    return (parent ? FrameOf(*parent->gameObject()) : ScreenFrame()).rect.size();
}

Canvas* RectTransform::canvas() const {
    Canvas* found = nullptr;
    for (const Transform* t = &gameObject()->transform(); t; t = t->parent()) {
        // The walk does not stop at the first canvas, so the topmost one wins.
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) found = c;
    }
    return found;
}

float RectTransform::scaleFactor() const {
    const Canvas* c = canvas();
    return c ? c->scaleFactor() : 1.0f;
}

} // namespace tw
