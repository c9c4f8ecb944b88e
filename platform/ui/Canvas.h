#pragma once
#include <array>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Vector.h"

namespace tw {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };
template <>
struct EnumNames<CanvasScaleMode> {
    static constexpr std::array<const char*, 2> names{"ConstantPixelSize", "ScaleWithScreenSize"};
};

// The root of a UI tree, covering the whole screen. Canvases draw in order of
// sortingOrder (equal orders in scene order); later ones are on top and are hit first.
// A Canvas below another canvas adds nothing: its objects belong to the outer one.
class Canvas : public Behaviour {
public:
    int sortingOrder = 0;
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1280, 720}; // (px) the screen the layout is authored for
    float matchWidthOrHeight = 0;           // 0 scales with the width, 1 with the height, between blends
    float constantScaleFactor = 1;          // screen px per canvas unit in ConstantPixelSize

    static void Reflect(FieldList<Canvas>& f);

    // Screen pixels per canvas unit.
    float scaleFactor() const;
    // The canvas size in canvas units: the screen divided by the scale factor.
    Vector2 size() const;
    // No canvas above it.
    bool isRootCanvas() const;

    // The screen the UI fills (px); the window sets it, headless runs keep 1280x720.
    static void SetScreenSize(int width, int height);
    static int screenWidth() { return screenWidth_; }
    static int screenHeight() { return screenHeight_; }
    static Vector2 screenSize() { return {static_cast<float>(screenWidth_), static_cast<float>(screenHeight_)}; }

    // Active, enabled root canvases in drawing order (bottom first).
    static std::vector<Canvas*> RootCanvases();

private:
    static int screenWidth_;
    static int screenHeight_;
};

} // namespace tw
