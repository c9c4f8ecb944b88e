/*
 * Start records the knob's rest position and scales the travel to the screen. The first finger to
 * begin a drag then holds the pad until Release, and events from others are ignored. Drag end and
 * disabling share Release, so both zero the axes.
 */
#include "input/TouchPad.h"

#include "input/CrossInput.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

using namespace tw;

namespace {
constexpr float kReferenceWidth = 1280; // (px) screen width the travel is authored for
}

void TouchPad::Reflect(FieldList<TouchPad>& f) { f.Field("max", &TouchPad::max); }

void TouchPad::Start() {
    const std::string where = "TouchPad on \"" + gameObject()->path() + "\": ";
    if (const RectTransform* rt = gameObject()->GetComponent<RectTransform>()) {
        pos = rt->screenPosition();
    } else {
        Log::Error(where + "the object has no RectTransform; the knob does not move");
    }
    if (!(max > 0)) Log::Error(where + "field max must be above 0, not " + std::to_string(max) + "; the pad writes 0");
    // Scales the field in place, so it must run once only: 100 becomes 150 on a 1920-px-wide
    // screen.
    max *= static_cast<float>(Canvas::screenWidth()) / kReferenceWidth;
}

void TouchPad::OnBeginDrag(const PointerEvent& e) {
    if (!finger_) finger_ = e.pointerId;
}

void TouchPad::OnDrag(const PointerEvent& e) {
    if (finger_ != e.pointerId || !(max > 0)) return;
    Vector2 offset = e.position - pos;
    // Limited to a circle, not per axis: with max 100 an offset of (300, 400) becomes (60, 80),
    // written as 0.6 and 0.8.
    if (offset.magnitude() >= max) offset = offset.normalized() * max;
    MoveKnob(pos + offset);
    CrossInput::SetSteering(offset.x / max);
    CrossInput::SetAxis("Vertical", offset.y / max);
}

void TouchPad::OnEndDrag(const PointerEvent& e) {
    if (finger_ == e.pointerId) Release();
}

// A pad hidden under a finger gets no drag end: let go of its axes.
void TouchPad::OnDisable() {
    if (finger_) Release();
}

void TouchPad::Release() {
    finger_.reset();
    MoveKnob(pos);
    CrossInput::SetAxis("Vertical", 0);
    CrossInput::SetSteering(0);
}

void TouchPad::MoveKnob(const Vector2& screenPos) {
    if (RectTransform* rt = gameObject()->GetComponent<RectTransform>()) rt->setScreenPosition(screenPos);
}

TW_COMPONENT(TouchPad, tw::UIBehaviour)
