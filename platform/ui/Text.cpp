/*
 * Turns a UTF-8 string into coloured glyph triangles placed inside the object's rect. PopulateMesh
 * and preferredSize both go through Layout, which decodes the bytes and splits them into lines
 * with measured widths, so drawing and measuring agree on every advance. They share the static
 * font and yield nothing until one is set.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIFont.h"

namespace tw {

TW_COMPONENT(Text, Graphic)

const UIFont* Text::font_ = nullptr;

void Text::Reflect(FieldList<Text>& f) {
    f.Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("wrap", &Text::wrap)
        .Field("lineSpacing", &Text::lineSpacing);
}

namespace {

// Decodes UTF-8; a malformed byte reads as U+FFFD so bad text shows, never stops the layout.
std::vector<uint32_t> Decode(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits tell how many continuation bytes follow; -1 marks a byte that
        // cannot start a sequence.
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        // Also catches a sequence cut off by the end of the string, before the loop below could
        // read past it.
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte. For E2 82 AC, extra is 2 and the mask 0x0F: cp
        // goes 0x2, 0x82, 0x20AC.
        uint32_t cp = extra == 0 ? b : b & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((c >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips only the lead byte, so a valid character right after a broken sequence is
            // still decoded.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

struct Line {
    std::vector<uint32_t> chars;
    float width = 0; // (canvas px)
};

float Advance(const UIFont& font, uint32_t cp, float scale) {
    UIFont::Glyph g;
    return font.FindGlyph(cp, g) ? g.advance * scale : 0;
}

// Returns at least one line, possibly empty; a maxWidth of 0 or less turns wrapping off.
std::vector<Line> Layout(const UIFont& font, const std::string& text, float scale, float maxWidth) {
    std::vector<Line> lines(1);
    auto push = [&](uint32_t cp) {
        lines.back().chars.push_back(cp);
        lines.back().width += Advance(font, cp, scale);
    };
    std::vector<uint32_t> cps = Decode(text);
    for (size_t i = 0; i < cps.size();) {
        if (cps[i] == '\n') {
            lines.emplace_back();
            ++i;
            continue;
        }
        // One word with the spaces before it.
        size_t j = i;
        float w = 0;
        while (j < cps.size() && cps[j] == ' ') w += Advance(font, cps[j++], scale);
        size_t wordStart = j;
        while (j < cps.size() && cps[j] != ' ' && cps[j] != '\n') w += Advance(font, cps[j++], scale);
        // With maxWidth 100, a line at 70 and a space plus word of 45, 115 is too wide and the
        // word starts a new line. An empty line takes its word however wide it is, since breaking
        // again would not help.
        if (maxWidth > 0 && !lines.back().chars.empty() && lines.back().width + w > maxWidth) {
            lines.emplace_back();
            i = wordStart; // a wrapped line drops the spaces it broke at
        }
        for (; i < j; ++i) push(cps[i]);
    }
    return lines;
}

} // namespace

void Text::PopulateMesh(std::vector<UIVertex>& out) const {
    const UIFont* f = font_;
    if (!f || text.empty() || fontSize <= 0 || !(f->baseSize() > 0)) return;
    const RectTransform* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect{};
    float size = static_cast<float>(fontSize);
    float scale = size / f->baseSize();
    std::vector<Line> lines = Layout(*f, text, scale, wrap ? r.width : 0);
    float step = size * (std::isfinite(lineSpacing) ? lineSpacing : 1.0f);
    // The last line adds its full size, not a step: three lines at size 20 and spacing 1.5 take 2
    // * 30 + 20 = 80.
    float total = step * static_cast<float>(lines.size() - 1) + size;
    // Relies on TextAnchor being declared row by row: MiddleRight is 5, so col is 2 and row is 1.
    int col = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + total * 0.5f : r.yMin() + total;
    for (const Line& line : lines) {
        float x = col == 0 ? r.xMin() : col == 1 ? r.center().x - line.width * 0.5f : r.xMax() - line.width;
        for (uint32_t cp : line.chars) {
            UIFont::Glyph g;
            // A glyph that is not found takes no room, matching the zero width Advance gave it.
            if (!f->FindGlyph(cp, g)) continue;
            if (g.visible) {
                // Glyph y runs down from the top of the line while canvas y runs up, hence the
                // subtraction.
                Vector2 p0{x + g.min.x * scale, top - g.min.y * scale}; // top left
                Vector2 p1{x + g.max.x * scale, top - g.max.y * scale}; // bottom right
                UIVertex tl{p0, color, g.uvMin}, br{p1, color, g.uvMax};
                UIVertex tr{{p1.x, p0.y}, color, {g.uvMax.x, g.uvMin.y}}, bl{{p0.x, p1.y}, color, {g.uvMin.x, g.uvMax.y}};
                // Two triangles that share the diagonal from bottom left to top right.
                for (const UIVertex* v : {&bl, &tl, &tr, &bl, &tr, &br}) out.push_back(*v);
            }
            x += g.advance * scale;
        }
        top -= step;
    }
}

Vector2 Text::preferredSize() const {
    const UIFont* f = font_;
    if (!f || text.empty() || fontSize <= 0 || !(f->baseSize() > 0)) return {};
    float size = static_cast<float>(fontSize);
    std::vector<Line> lines = Layout(*f, text, size / f->baseSize(), 0);
    float w = 0;
    for (const Line& l : lines) w = std::max(w, l.width);
    float step = size * (std::isfinite(lineSpacing) ? lineSpacing : 1.0f);
    return {w, step * static_cast<float>(lines.size() - 1) + size};
}

} // namespace tw
