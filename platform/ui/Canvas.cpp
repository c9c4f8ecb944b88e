/*
 * Works out how many screen pixels a canvas unit takes and which canvases are roots, in drawing
 * order. The screen size is one static pair shared by every canvas, and nothing derived from it is
 * cached, so SetScreenSize shows in the next call to scaleFactor() or size().
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"

namespace tw {

TW_COMPONENT(Canvas, Behaviour)

int Canvas::screenWidth_ = 1280;
int Canvas::screenHeight_ = 720;

void Canvas::Reflect(FieldList<Canvas>& f) {
    f.Field("sortingOrder", &Canvas::sortingOrder)
        .Field("scaleMode", &Canvas::scaleMode)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("constantScaleFactor", &Canvas::constantScaleFactor);
}

float Canvas::scaleFactor() const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) {
        // Written as !(x > 0) so that NaN fails the test too.
        if (!(constantScaleFactor > 0) || !std::isfinite(constantScaleFactor)) {
            Log::Error("Canvas on " + gameObject()->path() + ": constantScaleFactor must be a positive number; using 1");
            return 1;
        }
        return constantScaleFactor;
    }
    if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0) || !std::isfinite(referenceResolution.x) ||
        !std::isfinite(referenceResolution.y)) {
        Log::Error("Canvas on " + gameObject()->path() + ": referenceResolution must be positive; using a scale of 1");
        return 1;
    }
    // Blending in log space keeps a 2x-wide, 0.5x-high screen at a scale of 1 for a match of 0.5.
    float logW = std::log2(static_cast<float>(screenWidth_) / referenceResolution.x);
    float logH = std::log2(static_cast<float>(screenHeight_) / referenceResolution.y);
    // A non-finite match reads as 0, which scales by the width.
    float match = std::clamp(std::isfinite(matchWidthOrHeight) ? matchWidthOrHeight : 0.0f, 0.0f, 1.0f);
    // A 1920x720 screen against 1280x720 has ratios of 1.5 and 1; a match of 0.5 gives their
    // geometric mean, about 1.22.
    return std::exp2(logW + (logH - logW) * match);
}

Vector2 Canvas::size() const { return screenSize() / scaleFactor(); }

bool Canvas::isRootCanvas() const {
    // Starts at the parent, so the canvas does not find itself. The enabled state of an outer
    // canvas is not checked.
    for (const Transform* t = gameObject()->transform().parent(); t; t = t->parent()) {
        if (t->gameObject()->GetComponent<Canvas>()) return false;
    }
    return true;
}

void Canvas::SetScreenSize(int width, int height) {
    // Keeps both sizes at 1 or more, so scaleFactor() never takes the logarithm of 0.
    if (width < 1 || height < 1) {
        Log::Error("Canvas::SetScreenSize: a screen of " + std::to_string(width) + "x" + std::to_string(height) +
                   " px is not drawable; keeping " + std::to_string(screenWidth_) + "x" + std::to_string(screenHeight_));
        return;
    }
    screenWidth_ = width;
    screenHeight_ = height;
}

std::vector<Canvas*> Canvas::RootCanvases() {
    std::vector<Canvas*> out;
    for (Canvas* c : Engine::Get().FindObjectsOfType<Canvas>()) {
        if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    }
    // Stable, so canvases with equal orders keep the sequence in which the engine returned them.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

} // namespace tw
