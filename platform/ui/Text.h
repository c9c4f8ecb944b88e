#pragma once
#include <array>
#include <string>

#include "platform/ui/Graphic.h"

namespace tw {

class UIFont;

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};
template <>
struct EnumNames<TextAnchor> {
    static constexpr std::array<const char*, 9> names{"UpperLeft", "UpperCenter", "UpperRight",
                                                      "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                      "LowerLeft", "LowerCenter", "LowerRight"};
};

// A label: UTF-8 text laid out in its rect, wrapped at spaces when `wrap` is set.
class Text : public Graphic {
public:
    std::string text;
    int fontSize = 14;       // (canvas px) line height
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;        // break lines that are wider than the rect
    float lineSpacing = 1;   // multiple of fontSize between baselines

    static void Reflect(FieldList<Text>& f);

    void PopulateMesh(std::vector<UIVertex>& out) const override;
    bool usesFontAtlas() const override { return true; }
    // The size (canvas px) the text takes unwrapped; zero without a font.
    Vector2 preferredSize() const;

    // The font every text is laid out with; the drawing back end sets it. No font, no glyphs.
    static void SetFont(const UIFont* font) { font_ = font; }
    static const UIFont* font() { return font_; }

private:
    static const UIFont* font_;
};

} // namespace tw
