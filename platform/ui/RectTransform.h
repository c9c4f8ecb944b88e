#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Vector.h"
#include "platform/ui/Affine2.h"
#include "platform/ui/Rect.h"

namespace tw {

class Canvas;

// Where a UI object sits inside its parent's rect, as game engines lay UI out:
// anchors are fractions of the parent rect, the pivot a fraction of this rect.
// Lengths are in canvas units (pixels of the canvas reference resolution); the
// screen has its origin at the bottom left, y up. The object's Transform adds
// its local rotation (about z) and scale around the pivot; its position is not used.
// An object without a RectTransform under a canvas passes its parent's rect through.
class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};  // fraction of the parent rect, (0, 0) bottom left
    Vector2 anchorMax{0.5f, 0.5f};  // fraction of the parent rect
    Vector2 pivot{0.5f, 0.5f};      // fraction of this rect
    Vector2 anchoredPosition;       // (canvas px) pivot from the anchors' reference point
    Vector2 sizeDelta{100, 100};    // (canvas px) size beyond the span of the anchors

    static void Reflect(FieldList<RectTransform>& f);

    // This rect in its own space: origin at the pivot, canvas units.
    Rect rect() const;
    // The map from this rect's space to screen pixels, through the parents and the canvas.
    Affine2 localToScreen() const;
    // Axis-aligned bounds on screen (px, origin bottom left).
    Rect screenRect() const;
    // Corners on screen (px): bottom left, top left, top right, bottom right.
    void GetScreenCorners(Vector2 corners[4]) const;
    // The pivot on screen (px).
    Vector2 screenPosition() const;
    // Moves the pivot to a screen point (px) by changing anchoredPosition.
    void setScreenPosition(const Vector2& screenPoint);
    // A screen point (px) in this rect's space; false when the map cannot be inverted.
    bool ScreenToLocal(const Vector2& screenPoint, Vector2& local) const;
    bool ContainsScreenPoint(const Vector2& screenPoint) const;

    // The rect size along one axis (0 = x, 1 = y) made `size` canvas units, keeping the anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);
    // The parent's rect size (canvas units) that the anchors divide.
    Vector2 parentSize() const;
    // The root canvas above (or on) this object, if any.
    Canvas* canvas() const;
    // Screen pixels per canvas unit.
    float scaleFactor() const;

    // The space of an object's rect and the map to screen pixels; pass-through for
    // objects without a RectTransform, the screen for objects outside any canvas.
    struct Frame {
        Affine2 toScreen;
        Rect rect;
    };
    static Frame FrameOf(const GameObject& go);
    // This object's frame inside its parent's; used by walkers that go top-down.
    static Frame ChildFrame(const GameObject& go, const Frame& parent);
};

} // namespace tw
