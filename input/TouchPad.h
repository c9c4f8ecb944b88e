#pragma once
#include <optional>

#include "platform/engine/Reflection.h"
#include "platform/math/Vector.h"
#include "platform/ui/UIBehaviour.h"

// A fixed knob pad: the knob (this object) follows the finger within a circle round its
// rest position; sideways it steers (both "Horizontal" axes), up and down it writes the named
// axis "Vertical".
class TouchPad : public tw::UIBehaviour {
public:
    static void Reflect(tw::FieldList<TouchPad>& f);

    float max = 100;    // knob travel radius: (px at a 1280-px-wide screen) as set, (px) from the first frame on
    tw::Vector2 pos;    // (px) the knob's rest position on screen

    unsigned pointerEvents() const override { return tw::PointerMask::Dragging; }
    void Start() override;
    void OnDisable() override;
    void OnBeginDrag(const tw::PointerEvent& e) override;
    void OnDrag(const tw::PointerEvent& e) override;
    void OnEndDrag(const tw::PointerEvent& e) override;

private:
    void Release();
    void MoveKnob(const tw::Vector2& screenPos);

    std::optional<int> finger_; // the finger that drags the knob
};
