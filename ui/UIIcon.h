#pragma once
#include <array>

#include "platform/engine/Reflection.h"
#include "platform/ui/Graphic.h"

// A button's icon drawn from vector shapes in the largest square that fits its rect, in its colour
// (the flame lights its core toward yellow). No image files: the shapes are the art.
class UIIcon : public tw::Graphic {
public:
    enum class Shape { ArrowLeft, ArrowRight, Gear, Flame, Play, Drop, Wheel, Pause };
    Shape shape = Shape::ArrowRight;

    static void Reflect(tw::FieldList<UIIcon>& f);

    void PopulateMesh(std::vector<tw::UIVertex>& out) const override;
};

namespace tw {
template <>
struct EnumNames<UIIcon::Shape> {
    static constexpr std::array<const char*, 8> names{"ArrowLeft", "ArrowRight", "Gear", "Flame",
                                                      "Play",      "Drop",       "Wheel", "Pause"};
};
} // namespace tw
