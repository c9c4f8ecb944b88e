#pragma once
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIBehaviour.h"
#include "platform/ui/UIEvent.h"

namespace tw {

// A scroll view: dragging moves `content` inside `viewport` (this object's rect when
// unset), clamped so the content never leaves a gap it could cover.
class ScrollRect : public UIBehaviour {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    UIEvent<Vector2> onValueChanged; // the normalized position after a move

    static void Reflect(FieldList<ScrollRect>& f);

    // 0 at the left / bottom end, 1 at the right / top end; 0 on an axis with nothing to scroll.
    Vector2 normalizedPosition() const;
    void setNormalizedPosition(const Vector2& p);
    // Moves the content by a screen delta (px), within the clamp.
    void ScrollBy(const Vector2& screenDelta);

    unsigned pointerEvents() const override { return PointerMask::Dragging; }
    void OnDrag(const PointerEvent& e) override;

private:
    RectTransform* viewRect() const;
};

} // namespace tw
