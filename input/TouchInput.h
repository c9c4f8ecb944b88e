#pragma once
#include <optional>

#include "input/CrossInput.h"
#include "platform/math/Color.h"
#include "platform/math/Vector.h"
#include "platform/ui/UIBehaviour.h"

namespace tw {
class Canvas;
class Image;
}

// A floating drag pad: its base jumps under the finger and the knob follows the drag,
// writing an enumerated axis for sideways offsets and, unless sideway, Pitch for up and down.
class TouchInput : public tw::UIBehaviour {
public:
    static void Reflect(tw::FieldList<TouchInput>& f);

    tw::Ref<tw::Image> back;    // pad base, optional
    tw::Ref<tw::Image> handle;  // the knob, required
    tw::Ref<tw::Canvas> c;      // the canvas above, found before the first frame
    float max = 100;            // (canvas units) pad radius
    tw::Color backenab;         // base colour while dragged
    tw::Color backdisab;        // base colour while idle
    tw::Color handenab;         // knob colour while dragged
    tw::Color handdisab;        // knob colour while idle
    bool sideway = false;       // sideways only: no Pitch, knob stays on the centre line
    bool rotate = false;        // turn the knob with its sideways offset
    CrossInput::Axis hor = CrossInput::Axis::Horizontal; // axis for sideways offsets
    tw::Vector2 downpos;        // (px) where the drag began

    unsigned pointerEvents() const override { return tw::PointerMask::Dragging; }
    void Start() override;
    void OnDisable() override;
    void OnBeginDrag(const tw::PointerEvent& e) override;
    void OnDrag(const tw::PointerEvent& e) override;
    void OnEndDrag(const tw::PointerEvent& e) override;

private:
    void Release(bool resetTurn);
    float ScaleFactor() const;

    std::optional<int> finger_; // the finger that drags the pad
};
