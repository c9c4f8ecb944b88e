#pragma once
#include <string>

#include "platform/math/Vector.h"

namespace tw {

// The program's one SDL2 window with its OpenGL 3.3 core context. Headless runs never open it.
class Window {
public:
    // Resizable, vsync off. False with a message in `error` when SDL or GL cannot start.
    static bool Open(int width, int height, const std::string& title, std::string* error);
    static void Close();
    static bool IsOpen();
    // (px) drawable size of the window; zero when closed.
    static Vector2 size();

    // Feeds this frame's SDL events to tw::Input and the UI pointers; false once the window is closed.
    // F3 shows or hides the frame-time counter.
    static bool PumpEvents();
    // The scene through every enabled camera by depth, then the UI canvases, then swaps.
    static void Draw();
    // Whether frames are drawn into a frame of their own and copied to the window, so the last
    // one can be read after the swap (the default), or straight into the window: the copy costs
    // a software rasteriser a third of its frame.
    static void KeepFrames(bool keep);
    // PNG of the last drawn frame; needs kept frames.
    static bool SaveScreenshot(const std::string& path, std::string* error);
};

} // namespace tw
