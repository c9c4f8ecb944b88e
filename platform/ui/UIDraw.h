#pragma once
#include <functional>
#include <string>

#include "platform/math/Vector.h"

struct ImDrawList;
struct ImFont;

namespace tw {

class Canvas;

// Turns the root canvases into Dear ImGui draw commands: canvases in sort order,
// graphics in drawing order, y flipped to ImGui's top-left pixels. Uses the current
// ImGui context's font (its atlas must be built) for texts.
class UIDraw {
public:
    struct Sprite {
        void* texture = nullptr; // ImTextureID
        Vector2 uvMin{0, 0};     // atlas coordinates of the sprite's bottom left
        Vector2 uvMax{1, 1};     // and its top right
    };
    // Finds a sprite by name; false when there is none (it is drawn in plain colour, with one warning).
    using SpriteLookup = std::function<bool(const std::string& name, Sprite& sprite)>;
    static void SetSpriteLookup(SpriteLookup lookup);

    static void Draw(ImDrawList& list);
    static void Draw(ImDrawList& list, const Canvas& canvas);
    // The font texts use; null picks the current context's default font at each Draw.
    static void SetFont(ImFont* font);
};

} // namespace tw
