/*
 * Keeps one number inside a range and mirrors it in the anchors of the fill and handle rects.
 * Pointer input goes from a screen point to a fraction of the travel, through setNormalizedValue
 * into setValue, which cleans, stores, redraws and then notifies. Loading and
 * SetValueWithoutNotify take the same cleaning but skip the event. LateUpdate redraws too, so a
 * direct change to the public range or direction still shows.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"

namespace tw {

TW_COMPONENT(Slider, Selectable)

void Slider::Reflect(FieldList<Slider>& f) {
    f.Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("direction", &Slider::direction)
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("value", &Slider::value_)
        .Field("onValueChanged", &Slider::onValueChanged);
}

float Slider::Clean(float v) const {
    // NaN would pass through std::clamp unchanged, so it is stopped here and the last value
    // stands.
    if (!std::isfinite(v)) {
        Log::Error("Slider on " + gameObject()->path() + ": value " + std::to_string(v) + " is not a number; keeping " +
                   std::to_string(value_));
        return value_;
    }
    // std::clamp needs lo <= hi, so a range written backwards, such as 10 to 0, is put in order
    // first.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::setValue(float v) {
    float clean = Clean(v);
    // Compares after cleaning: dragging on past the end keeps giving the same clamped value and
    // raises no more events.
    if (clean == value_) return;
    value_ = clean;
    UpdateVisuals();
    onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = Clean(v);
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    // Works for a backwards range too: with min 10, max 0 and value 4 it gives (4 - 10) / (0 - 10)
    // = 0.6.
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float n) { setValue(minValue + (maxValue - minValue) * n); }

void Slider::OnEnable() {
    // A scene file may hold a value outside the range; show it cleaned, without a notification.
    value_ = Clean(value_);
    UpdateVisuals();
}

void Slider::OnPointerDown(const PointerEvent& e) {
    // The base counts the press even when the control is not interactable, so the matching up
    // stays balanced.
    Selectable::OnPointerDown(e);
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEvent& e) {
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::LateUpdate() {
    Selectable::LateUpdate();
    UpdateVisuals();
}

void Slider::SetFromPointer(const Vector2& screenPoint) {
    // The handle slides inside its parent's rect, so that rect is the travel of the value.
    const RectTransform* area = nullptr;
    if (RectTransform* h = handleRect.get(); h && h->transform()->parent()) {
        area = h->transform()->parent()->gameObject()->GetComponent<RectTransform>();
    }
    if (!area) {
        if (RectTransform* fr = fillRect.get(); fr && fr->transform()->parent()) {
            area = fr->transform()->parent()->gameObject()->GetComponent<RectTransform>();
        }
    }
    if (!area) area = gameObject()->GetComponent<RectTransform>();
    if (!area) return;
    Vector2 local;
    if (!area->ScreenToLocal(screenPoint, local)) return;
    Rect r = area->rect();
    bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    float length = vertical ? r.height : r.width;
    // Written as a negation so that a NaN length is turned away along with zero and negative ones.
    if (!(length > 0)) return;
    // With r.x = -100, width 200 and local.x = 50, t is 150 / 200 = 0.75; RightToLeft then turns
    // it into 0.25.
    float t = std::clamp(vertical ? (local.y - r.y) / length : (local.x - r.x) / length, 0.0f, 1.0f);
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) t = 1 - t;
    setNormalizedValue(t);
}

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    int axis = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom ? 1 : 0;
    bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    if (RectTransform* fr = fillRect.get()) {
        // Only one anchor moves. At n = 0.3 a normal fill spans 0 to 0.3 of its parent, a reversed
        // one 0.7 to 1.
        Vector2 lo{0, 0}, hi{1, 1};
        (reversed ? lo : hi)[axis] = reversed ? 1 - n : n;
        fr->anchorMin = lo;
        fr->anchorMax = hi;
    }
    if (RectTransform* h = handleRect.get()) {
        Vector2 lo{0, 0}, hi{1, 1};
        // Equal anchors pin the handle to one point along the axis, while across it the anchors
        // still span the whole parent.
        lo[axis] = hi[axis] = reversed ? 1 - n : n;
        h->anchorMin = lo;
        h->anchorMax = hi;
    }
}

} // namespace tw
