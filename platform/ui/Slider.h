#pragma once
#include <array>

#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace tw {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
template <>
struct EnumNames<SliderDirection> {
    static constexpr std::array<const char*, 4> names{"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"};
};

// A value between minValue and maxValue set by dragging along the slider. The
// fill rect grows from the start to the value; the handle sits at the value.
class Slider : public Selectable {
public:
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    UIEvent<float> onValueChanged;

    static void Reflect(FieldList<Slider>& f);

    float value() const { return value_; }
    // Clamped to minValue..maxValue and rounded with wholeNumbers; notifies only on a real change.
    void setValue(float v);
    void SetValueWithoutNotify(float v);
    // The value as a fraction of the range, 0..1.
    float normalizedValue() const;
    void setNormalizedValue(float n);

    unsigned pointerEvents() const override { return PointerMask::Press | PointerMask::Dragging; }
    void OnEnable() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void LateUpdate() override;

private:
    float Clean(float v) const;
    void SetFromPointer(const Vector2& screenPoint);
    void UpdateVisuals();
    float value_ = 0;
};

} // namespace tw
