/*
 * Draws canvases by collecting their elements, building each graphic's mesh and writing it into an
 * ImGui draw list. Draw first picks the font and hands it to Text through one shared adapter,
 * since text layout reads that static font. Emit then chooses a texture, clips, and either draws a
 * rounded rectangle or copies the triangles with y flipped. The font choice, sprite lookup and set
 * of warned names are shared by all draws.
 */
#include "platform/ui/UIDraw.h"

#include <algorithm>
#include <set>
#include <vector>

#include <imgui/imgui.h>

#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIGraph.h"

namespace tw {

namespace {

// Texts take their glyphs from an ImGui font.
class ImGuiFontSource : public UIFont {
public:
    ImFont* font = nullptr;
    float baseSize() const override { return font ? font->FontSize : 0; }
    bool FindGlyph(uint32_t codepoint, Glyph& glyph) const override {
        if (!font) return false;
        // Code points beyond ImGui's 16-bit range show the font's fallback glyph.
        const ImFontGlyph* g = font->FindGlyph(codepoint <= 0xFFFF ? static_cast<ImWchar>(codepoint) : ImWchar(0xFFFD));
        if (!g) return false;
        glyph.advance = g->AdvanceX;
        glyph.min = {g->X0, g->Y0};
        glyph.max = {g->X1, g->Y1};
        glyph.uvMin = {g->U0, g->V0};
        glyph.uvMax = {g->U1, g->V1};
        glyph.visible = g->Visible != 0;
        return true;
    }
};

ImGuiFontSource fontSource;
ImFont* chosenFont = nullptr;
UIDraw::SpriteLookup spriteLookup;
std::set<std::string> missingSprites;

// A font set by hand wins, then the context's default, then the first one loaded; null when there
// is no context or no font.
ImFont* CurrentFont() {
    if (chosenFont) return chosenFont;
    if (!ImGui::GetCurrentContext()) return nullptr;
    ImGuiIO& io = ImGui::GetIO();
    if (io.FontDefault) return io.FontDefault;
    return io.Fonts->Fonts.empty() ? nullptr : io.Fonts->Fonts[0];
}

// Tints multiply colours and may leave 0..1, so channels are clamped before they are packed into
// bytes.
float Unit(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// The theme: a plain one-colour panel that is an upright rectangle, as most buttons and boxes are,
// is drawn with rounded corners; backdrops over the whole screen, gradients and sprites stay square.
bool RoundedPanel(ImDrawList& list, const UIGraph::Element& e, const std::vector<UIVertex>& verts, const Color& tint,
                  float screenH) {
    // Six vertices are the two triangles of one quad; a nonzero b or c means the transform is not
    // upright. False sends the caller on to the plain triangle path.
    if (verts.size() != 6 || e.toScreen.b != 0 || e.toScreen.c != 0) return false;
    Vector2 lo = e.toScreen.Apply(verts[0].position);
    Vector2 hi = lo;
    for (const UIVertex& v : verts) {
        if (!(v.color == verts[0].color)) return false;
        Vector2 p = e.toScreen.Apply(v.position);
        lo = Vector2(std::min(lo.x, p.x), std::min(lo.y, p.y));
        hi = Vector2(std::max(hi.x, p.x), std::max(hi.y, p.y));
    }
    float w = hi.x - lo.x;
    float h = hi.y - lo.y;
    const float screenW = static_cast<float>(Canvas::screenWidth());
    // Panels under 8 px are left square, and so are those covering at least 95% of the screen both
    // ways.
    if (w < 8 || h < 8 || (w >= screenW * 0.95f && h >= screenH * 0.95f)) return false;
    // (px) about 10 at 720 rows, so the look holds from phones to desktops.
    float radius = std::min(std::min(w, h) * 0.22f, screenH * 0.014f);
    const Color& c = verts[0].color;
    ImVec4 col(Unit(c.r * tint.r), Unit(c.g * tint.g), Unit(c.b * tint.b), Unit(c.a * tint.a * e.alpha));
    // Flipping y swaps the edges: the highest canvas y becomes the top in ImGui.
    list.AddRectFilled(ImVec2(lo.x, screenH - hi.y), ImVec2(hi.x, screenH - lo.y), ImGui::ColorConvertFloat4ToU32(col),
                       radius);
    return true;
}

void Emit(ImDrawList& list, const UIGraph::Element& e, const std::vector<UIVertex>& verts, ImFont* font) {
    const Graphic& g = *e.graphic;
    const float screenH = static_cast<float>(Canvas::screenHeight());
    // The font atlas serves plain graphics as well: its white pixel leaves the vertex colour
    // unchanged, so texts and flat shapes can share a texture.
    ImTextureID texture = font ? font->ContainerAtlas->TexID : ImTextureID{};
    ImVec2 white = font ? font->ContainerAtlas->TexUvWhitePixel : ImVec2(0, 0);
    bool mapped = false;
    UIDraw::Sprite sprite;
    if (!g.usesFontAtlas() && !g.textureName().empty()) {
        if (spriteLookup && spriteLookup(g.textureName(), sprite)) {
            texture = sprite.texture;
            mapped = true;
        } else if (missingSprites.insert(g.textureName()).second) {
            Log::Warning("UI image " + g.gameObject()->path() + ": no sprite named \"" + g.textureName() +
                         "\"; drawn in plain colour");
        }
    }
    const Color tint = g.tint();
    if (e.clip) {
        // The last argument intersects this clip with the one already on the list, so it can only
        // narrow it.
        list.PushClipRect(ImVec2(e.clip->xMin(), screenH - e.clip->yMax()), ImVec2(e.clip->xMax(), screenH - e.clip->yMin()), true);
    }
    if (!mapped && !g.usesFontAtlas() && RoundedPanel(list, e, verts, tint, screenH)) {
        // This early return has to undo the clip pushed above, or it would go on cutting later
        // elements.
        if (e.clip) list.PopClipRect();
        return;
    }
    list.PushTextureID(texture);
    // The vertices are an unshared triangle list, so there are as many indices as vertices; the
    // loop must write exactly the amount reserved.
    list.PrimReserve(static_cast<int>(verts.size()), static_cast<int>(verts.size()));
    for (const UIVertex& v : verts) {
        Vector2 p = e.toScreen.Apply(v.position);
        ImVec2 uv = white;
        if (g.usesFontAtlas()) {
            uv = ImVec2(v.uv.x, v.uv.y);
        } else if (mapped) {
            // Maps the graphic's 0..1 uv into the sprite's part of the atlas: with uvMin.x 0.25
            // and uvMax.x 0.5, a u of 0.5 lands at 0.375.
            uv = ImVec2(sprite.uvMin.x + (sprite.uvMax.x - sprite.uvMin.x) * v.uv.x,
                        sprite.uvMin.y + (sprite.uvMax.y - sprite.uvMin.y) * v.uv.y);
        }
        ImVec4 c(Unit(v.color.r * tint.r), Unit(v.color.g * tint.g), Unit(v.color.b * tint.b),
                 Unit(v.color.a * tint.a * e.alpha));
        // The index goes first because PrimWriteVtx advances _VtxCurrentIdx; the other way round
        // it would point one vertex too far.
        list.PrimWriteIdx(static_cast<ImDrawIdx>(list._VtxCurrentIdx));
        list.PrimWriteVtx(ImVec2(p.x, screenH - p.y), uv, ImGui::ColorConvertFloat4ToU32(c));
    }
    list.PopTextureID();
    if (e.clip) list.PopClipRect();
}

} // namespace

void UIDraw::SetSpriteLookup(SpriteLookup lookup) {
    spriteLookup = std::move(lookup);
    // Names missing from the old lookup may exist in the new one, and those still missing get a
    // fresh warning.
    missingSprites.clear();
}

void UIDraw::SetFont(ImFont* font) { chosenFont = font; }

void UIDraw::Draw(ImDrawList& list) {
    for (const Canvas* c : Canvas::RootCanvases()) Draw(list, *c);
}

void UIDraw::Draw(ImDrawList& list, const Canvas& canvas) {
    ImFont* font = CurrentFont();
    fontSource.font = font;
    // Set before any mesh is built, since glyph sizes and uvs come from it; null makes texts
    // produce no vertices.
    Text::SetFont(font ? &fontSource : nullptr);
    std::vector<UIGraph::Element> elements;
    UIGraph::Collect(canvas, elements);
    std::vector<UIVertex> verts;
    for (const UIGraph::Element& e : elements) {
        e.graphic->BuildMesh(verts);
        if (!verts.empty()) Emit(list, e, verts, font);
    }
}

} // namespace tw
