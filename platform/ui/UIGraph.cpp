/*
 * Flattens the object trees under the root canvases into one list of graphics in drawing order.
 * Walk carries a State down the tree, and each object changes its own copy, so frames, masks and
 * group settings reach descendants but not siblings.
 */
#include "platform/ui/UIGraph.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"

namespace tw {

namespace {

struct State {
    RectTransform::Frame frame;
    std::optional<Rect> clip;
    float alpha = 1;
    bool blocks = true;
};

// No clip means unlimited, so a miss must not return an empty optional. For x ranges 0..10 and
// 20..30 the result is 20..20, a rect of zero width.
std::optional<Rect> Intersect(const std::optional<Rect>& a, const Rect& b) {
    if (!a) return b;
    float x0 = std::max(a->xMin(), b.xMin()), y0 = std::max(a->yMin(), b.yMin());
    float x1 = std::min(a->xMax(), b.xMax()), y1 = std::min(a->yMax(), b.yMax());
    return Rect::MinMax(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

void Walk(const GameObject& go, const State& parent, const Canvas& canvas, std::vector<UIGraph::Element>& out) {
    if (!go.alive() || !go.activeInHierarchy()) return;
    State s = parent;
    s.frame = RectTransform::ChildFrame(go, parent.frame);
    for (CanvasGroup* g : go.GetComponents<CanvasGroup>()) {
        if (!g->enabled()) continue;
        // Drops what was inherited before applying its own values: under a parent alpha of 0.5, a
        // group at 0.5 gives 0.25, or 0.5 with this flag.
        if (g->ignoreParentGroups) {
            s.alpha = 1;
            s.blocks = true;
        }
        s.alpha *= std::isfinite(g->alpha) ? std::clamp(g->alpha, 0.0f, 1.0f) : 0.0f;
        s.blocks = s.blocks && g->blocksRaycasts;
    }
    for (Graphic* g : go.GetComponents<Graphic>()) {
        if (!g->enabled()) continue;
        out.push_back({g, s.frame.toScreen, s.frame.rect, s.clip, s.alpha, s.blocks, &canvas});
    }
    // Set after this object's graphics are added, so a mask clips its descendants but not itself.
    // The clip is the screen bounding box, which for a rotated mask is larger than the mask.
    if (RectMask2D* m = go.GetComponent<RectMask2D>(); m && m->enabled()) {
        s.clip = Intersect(s.clip, s.frame.toScreen.Bounds(s.frame.rect));
    }
    for (const Transform* child : go.transform().children()) Walk(*child->gameObject(), s, canvas, out);
}

} // namespace

std::vector<UIGraph::Element> UIGraph::Collect() {
    std::vector<Element> out;
    for (const Canvas* c : Canvas::RootCanvases()) Collect(*c, out);
    return out;
}

// Appends to out without clearing it, which lets the other overload gather several canvases in one
// list.
void UIGraph::Collect(const Canvas& canvas, std::vector<Element>& out) {
    const GameObject& go = *canvas.gameObject();
    State root;
    const Transform* parent = go.transform().parent();
    if (parent) root.frame = RectTransform::FrameOf(*parent->gameObject());
    // Groups above the canvas still count, as they would for any object.
    if (parent) {
        root.alpha = CanvasGroup::AlphaOf(*parent->gameObject());
        root.blocks = CanvasGroup::BlocksRaycastsOf(*parent->gameObject());
    }
    Walk(go, root, canvas, out);
}

} // namespace tw
