#pragma once
#include <optional>
#include <vector>

#include "platform/ui/Affine2.h"
#include "platform/ui/Rect.h"

namespace tw {

class Canvas;
class Graphic;

// The graphics of the root canvases in drawing order (the last is on top): canvases
// by sort order, then depth first, parents before children, siblings in order.
class UIGraph {
public:
    struct Element {
        Graphic* graphic = nullptr;
        Affine2 toScreen;         // the graphic's rect space to screen px
        Rect rect;                // (canvas px) the graphic's rect in its own space
        std::optional<Rect> clip; // (px) screen rect it is clipped to, if under a mask
        float alpha = 1;          // product of the canvas groups above
        bool blocksRaycasts = true;
        const Canvas* canvas = nullptr;
    };
    // Active, enabled graphics only.
    static std::vector<Element> Collect();
    static void Collect(const Canvas& canvas, std::vector<Element>& out);
};

} // namespace tw
