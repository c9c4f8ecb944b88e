#pragma once
#include "platform/math/Vector.h"

namespace tw {

// The size of what is drawn: the window's drawable area, or 1280x720 when headless.
class Screen {
public:
    static int width() { return width_; }   // (px)
    static int height() { return height_; } // (px)
    static Vector2 size() { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    // Sizes below one pixel are raised to one.
    static void SetSize(int width, int height);

private:
    static int width_;
    static int height_;
};

} // namespace tw
