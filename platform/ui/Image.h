#pragma once
#include <array>
#include <string>

#include "platform/ui/Graphic.h"

namespace tw {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
template <>
struct EnumNames<ImageType> {
    static constexpr std::array<const char*, 2> names{"Simple", "Filled"};
};
template <>
struct EnumNames<FillMethod> {
    static constexpr std::array<const char*, 3> names{"Horizontal", "Vertical", "Radial360"};
};

// A coloured rectangle, textured with a sprite when one is named.
class Image : public Graphic {
public:
    std::string sprite;  // sprite name; empty draws plain colour
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1; // fraction shown when Filled, 0..1
    int fillOrigin = 0;   // Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top; Radial360: 0 bottom, 1 right, 2 top, 3 left
    bool fillClockwise = true;

    static void Reflect(FieldList<Image>& f);

    void PopulateMesh(std::vector<UIVertex>& out) const override;
    const std::string& textureName() const override { return sprite; }
};

} // namespace tw
