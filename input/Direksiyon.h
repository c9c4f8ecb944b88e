#pragma once
#include <optional>

#include "platform/engine/Reflection.h"
#include "platform/math/Vector.h"
#include "platform/ui/UIBehaviour.h"

namespace tw {
class RectTransform;
}

// The on-screen steering wheel: turned by dragging round its centre, it steers (both
// "Horizontal" axes) and springs back once let go.
class Direksiyon : public tw::UIBehaviour {
public:
    static void Reflect(tw::FieldList<Direksiyon>& f);

    float maxRot = 400;                 // (deg) wheel turn at full lock
    tw::Ref<tw::RectTransform> recti;   // its own rect, taken before the first frame
    tw::Vector2 normalekranpos;         // (px) wheel centre on screen
    bool dokundumu = false;             // a finger is on the wheel
    tw::Vector2 ldown;                  // (px) last pointer position
    float deltarot = 0;                 // (deg) pointer angle round the centre at the last event
    float wheelrot = 0;                 // (deg) wheel turn, positive is counter-clockwise

    unsigned pointerEvents() const override { return tw::PointerMask::Dragging; }
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnBeginDrag(const tw::PointerEvent& e) override;
    void OnDrag(const tw::PointerEvent& e) override;
    void OnEndDrag(const tw::PointerEvent& e) override;

    // (deg) angle of a screen point round the wheel centre.
    float AngleOf(const tw::Vector2& screenPos) const;

private:
    void ShowTurn();
    void TakeCentre();

    std::optional<int> finger_; // the finger that steers; others on the wheel are ignored
};
