#include "input/TouchInput.h"

#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using namespace tw;

namespace {
constexpr float kIdleAlpha = 0.3f;
constexpr float kKnobTurn = -0.5f; // (deg per canvas unit) knob turn for its sideways offset

// The idle look: faded, but a colour that was invisible stays invisible.
Color Faded(Color c) {
    if (c.a != 0) c.a = kIdleAlpha;
    return c;
}

void Place(const Ref<Image>& image, const Vector2& anchored) {
    if (RectTransform* rt = image ? image->rectTransform() : nullptr) rt->anchoredPosition = anchored;
}
} // namespace

void TouchInput::Reflect(FieldList<TouchInput>& f) {
    f.Field("back", &TouchInput::back)
        .Field("handle", &TouchInput::handle)
        .Field("max", &TouchInput::max)
        .Field("sideway", &TouchInput::sideway)
        .Field("rotate", &TouchInput::rotate)
        .Field("hor", &TouchInput::hor);
}

void TouchInput::Start() {
    // The outermost canvas sets the scale; one nested inside it adds nothing.
    for (Transform* t = transform(); t; t = t->parent()) {
        if (Canvas* found = t->gameObject()->GetComponent<Canvas>()) c = found;
    }
    const std::string where = "TouchInput on \"" + gameObject()->path() + "\": ";
    if (!c) Log::Warning(where + "no Canvas above it; drags are taken one pixel to a canvas unit");
    if (!(max > 0)) Log::Error(where + "field max must be above 0, not " + std::to_string(max) + "; the pad writes 0");
    if (back) {
        backenab = back->color;
        backdisab = Faded(backenab);
        back->color = backenab;
    }
    if (handle) {
        handenab = handle->color;
        handdisab = Faded(handenab);
        handle->color = handenab;
    } else {
        Log::Error(where + "field handle is not set; the pad writes its axes but shows no knob");
    }
}

float TouchInput::ScaleFactor() const {
    float sf = c ? c->scaleFactor() : 1.0f;
    return sf > 0 ? sf : 1.0f;
}

void TouchInput::OnBeginDrag(const PointerEvent& e) {
    if (finger_ && *finger_ != e.pointerId) return;
    finger_ = e.pointerId;
    if (handle) handle->color = handenab;
    // The base goes where the finger went down, so the travel before the drag threshold counts.
    if (back) {
        if (RectTransform* rt = back->rectTransform()) rt->setScreenPosition(e.pressPosition);
        back->color = backenab;
    }
    downpos = e.pressPosition;
}

void TouchInput::OnDrag(const PointerEvent& e) {
    if (finger_ != e.pointerId || !(max > 0)) return;
    Vector2 offset = (e.position - downpos) / ScaleFactor();
    offset.x = Mathf::Clamp(offset.x, -max, max);
    offset.y = Mathf::Clamp(offset.y, -max, max);
    CrossInput::SetAxis(hor, offset.x / max);
    if (!sideway) CrossInput::SetAxis(CrossInput::Axis::Pitch, offset.y / max);

    // A sideways pad keeps its knob on the centre line, out to the rim.
    Vector2 knob = sideway ? Vector2(offset.x, 0) : offset;
    knob = Vector2::ClampMagnitude(knob, max);
    Place(handle, knob);
    if (rotate && handle) handle->transform()->setLocalEulerAngles({0, 0, knob.x * kKnobTurn});
}

void TouchInput::OnEndDrag(const PointerEvent& e) {
    if (finger_ != e.pointerId) return;
    Release(true);
}

// A pad hidden under a finger gets no drag end: let go of its axes.
void TouchInput::OnDisable() {
    if (finger_) Release(false);
}

void TouchInput::Release(bool resetTurn) {
    finger_.reset();
    Place(handle, Vector2::zero());
    if (handle) {
        handle->color = handdisab;
        if (resetTurn) handle->transform()->setLocalEulerAngles({0, 0, 0});
    }
    if (back) {
        back->color = backdisab;
        Place(back, Vector2::zero());
    }
    CrossInput::SetAxis(hor, 0);
    if (!sideway) CrossInput::SetAxis(CrossInput::Axis::Pitch, 0);
}

TW_COMPONENT(TouchInput, tw::UIBehaviour)
