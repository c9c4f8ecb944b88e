/*
 * Stores the shared screen size and clamps each side separately, so 0x600 becomes 1x600.
 */
#include "platform/window/Screen.h"

namespace tw {

int Screen::width_ = 1280;
int Screen::height_ = 720;

void Screen::SetSize(int width, int height) {
    width_ = width < 1 ? 1 : width;
    height_ = height < 1 ? 1 : height;
}

} // namespace tw
