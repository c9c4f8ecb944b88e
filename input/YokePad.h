#pragma once
#include <optional>

#include "platform/engine/Reflection.h"
#include "platform/math/Vector.h"
#include "platform/ui/UIBehaviour.h"

namespace tw {
class RectTransform;
}

// A yoke handle moved by relative drags: sideways it steers (both "Horizontal" axes, with an
// optional dead zone), up and down it writes the named axis "Pitch".
class YokePad : public tw::UIBehaviour {
public:
    static void Reflect(tw::FieldList<YokePad>& f);

    float max = 100;                  // (reference units, px of a 1920-px-wide screen) travel limit
    tw::Vector2 pos;                  // (px) rest position on screen
    tw::Vector3 tmp;                  // (deg) scratch Euler angles of the handle
    float deadzone = 0;               // sideways dead zone as a fraction of the travel; 0 is none
    bool resetpitch = false;          // letting go also zeroes "Pitch"; otherwise it stays as a trim
    tw::Ref<tw::RectTransform> trans; // its own rect
    tw::Vector2 recpos;               // (canvas units) rest anchored position
    tw::Vector2 currdel;              // (reference units) drag since the drag began

    unsigned pointerEvents() const override { return tw::PointerMask::Dragging; }
    void Start() override;
    void OnDisable() override;
    void OnBeginDrag(const tw::PointerEvent& e) override;
    void OnDrag(const tw::PointerEvent& e) override;
    void OnEndDrag(const tw::PointerEvent& e) override;

    // The "Horizontal" output for a sideways deflection nx in -1..1.
    float DeadZoned(float nx) const;
    bool settled() const { return settled_; }

private:
    tw::Routine SettleLater();
    void Settle();
    void Release();
    void Turn(float zDeg);

    std::optional<int> finger_; // the finger that moves the yoke
    bool settled_ = false;      // rest position taken
};
