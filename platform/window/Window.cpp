/*
 * Opens an SDL window with a GL context and ImGui on top, passes events on to the input code, and
 * draws the scene and then the UI. Its state sits in `s`, which Close sets back to defaults, so
 * Open can run again afterwards or clean up after failing half-way. Once Open has succeeded, a
 * frame is PumpEvents, which ends by applying the input, followed by Draw. The font atlas is built
 * on a worker thread that has to be joined before ImGui draws or shuts down. When frames are kept,
 * Draw renders into an offscreen buffer, and SaveScreenshot reads that buffer back.
 */
#include "platform/window/Window.h"

#include <cstdio>

#include <SDL.h>
#include <epoxy/gl.h>

#include <thread>
#include <vector>

#include "imgui.h"
#include "imgui_impl_opengl3.h"
#include "imgui_impl_sdl.h"

#include <stb_image_write.h>

#include "platform/engine/FrameTimes.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/render/Renderer.h"
#include "platform/render/SurfaceTextures.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ImmediatePass.h"
#include "platform/ui/UIDraw.h"
#include "platform/window/DeviceInput.h"
#include "platform/window/Screen.h"

namespace tw {
namespace {
// Texts are drawn scaled from one atlas: rasterise it large, with the Latin letters of
// every shipped language (Turkish needs Latin Extended-A). Falls back to ImGui's own font.
void LoadUIFont() {
    // Pairs of first and last code point, ended by 0. ImGui keeps the pointer until the atlas is
    // built, which happens later on another thread, so the table has to be static.
    static const ImWchar ranges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0};
    const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    ImGuiIO& io = ImGui::GetIO();
    // An ImGui context that already has fonts keeps them.
    if (!io.Fonts->Fonts.empty()) return;
    // The file is opened just to see that it is there, since ImGui may assert on a missing font
    // file instead of returning null.
    if (FILE* f = std::fopen(path, "rb")) {
        std::fclose(f);
        if (io.Fonts->AddFontFromFileTTF(path, 32.0f, nullptr, ranges)) return;
    }
    Log::Warning(std::string("window: cannot load ") + path + "; texts use the built-in font");
    io.Fonts->AddFontDefault();
}


// What lives as long as the open window. The handles and flags tell Close which steps of Open were
// reached and have to be undone; a default State means closed.
struct State {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool sdlStarted = false;
    // Set on the first try whatever its outcome, so a failed start is not repeated, with its
    // warning, on every pump.
    bool padsTried = false;
    bool padsStarted = false;
    bool drawn = false; // a frame has reached the window
    bool imguiSdl = false;
    bool imguiGl = false;
    // True when Open made the context itself; a context that was there before is left alive by
    // Close.
    bool ownsImGuiContext = false;
    // Rasterises the UI font while the scene loads; the first UI pass waits for it.
    std::thread fontBuild;
    // The frame is drawn here and copied to the window, so the last frame can still be read after the swap.
    GLuint frameBuffer = 0;
    GLuint colorBuffer = 0;
    GLuint depthBuffer = 0;
    // The size the buffers were allocated for, which can lag behind the window until the next
    // Draw.
    int frameWidth = 0;  // (px)
    int frameHeight = 0; // (px)
    // The buffers hold a finished picture. It is cleared together with them, so after a resize a
    // screenshot has to wait for the next frame.
    bool hasFrame = false;
};
bool keepFrames = true; // outlives the window: the program chooses before opening it
bool showFrameTime = false; // F3: the frame-time counter in the top left corner

// Has to run between ImGui's NewFrame and Render. The foreground list puts it above the rest of
// the UI, and the plate leaves 4 px around the text: for a text 100 px wide, the plate spans x 4
// to 112 and the text 8 to 108.
void DrawFrameTime() {
    const std::string text = FrameTimes::Text();
    ImDrawList& list = *ImGui::GetForegroundDrawList();
    const float size = 20; // (px)
    // The huge maximum width and the wrap width of 0 measure the text without cutting or wrapping
    // it.
    ImVec2 extent = ImGui::GetFont()->CalcTextSizeA(size, 1e9f, 0, text.c_str());
    list.AddRectFilled(ImVec2(4, 4), ImVec2(12 + extent.x, 12 + extent.y), IM_COL32(0, 0, 0, 160));
    list.AddText(ImGui::GetFont(), size, ImVec2(8, 8), IM_COL32(255, 255, 255, 255), text.c_str());
}

State s;

// Callers may pass a null `error`; the message is then dropped.
void Fail(std::string* error, const std::string& what) {
    if (error) *error = what;
}

// Needs the GL context current. The names go back to 0, so a second call does nothing, and a
// half-made set of buffers can be released as well.
void ReleaseFrame() {
    if (s.frameBuffer) glDeleteFramebuffers(1, &s.frameBuffer);
    if (s.colorBuffer) glDeleteRenderbuffers(1, &s.colorBuffer);
    if (s.depthBuffer) glDeleteRenderbuffers(1, &s.depthBuffer);
    s.frameBuffer = s.colorBuffer = s.depthBuffer = 0;
    s.frameWidth = s.frameHeight = 0;
    s.hasFrame = false;
}

// Reuses the buffers while the size stays the same and makes them anew when it changes. On failure
// no buffer is left and the window's own frame buffer is bound, so the next Draw starts over.
bool EnsureFrame(int width, int height) {
    if (s.frameBuffer && s.frameWidth == width && s.frameHeight == height) return true;
    ReleaseFrame();
    glGenFramebuffers(1, &s.frameBuffer);
    glGenRenderbuffers(1, &s.colorBuffer);
    glGenRenderbuffers(1, &s.depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, s.colorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, s.depthBuffer);
    // Depth and stencil share one buffer, which is why it is attached at the combined attachment
    // point below.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, s.frameBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.colorBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, s.depthBuffer);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Log::Error("window: the GL driver cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
                   " frame buffer");
        ReleaseFrame();
        return false;
    }
    s.frameWidth = width;
    s.frameHeight = height;
    return true;
}

// The size is in pixels, which can differ from window units. Raising it to 1 keeps a zero size
// away from the buffer allocation.
void Drawable(int& width, int& height) {
    SDL_GL_GetDrawableSize(s.window, &width, &height);
    if (width < 1) width = 1;
    if (height < 1) height = 1;
}

// Screen and Canvas are updated together so that the scene's and the UI's idea of the size agree.
void ScreenChanged() {
    int w = 0;
    int h = 0;
    Drawable(w, h);
    Screen::SetSize(w, h);
    Canvas::SetScreenSize(w, h);
}

// The first call waits for the atlas; later ones find nothing to join, so this can be called
// before each UI pass and from Close.
void FontReady() {
    if (s.fontBuild.joinable()) s.fontBuild.join();
}

// Draws into whichever frame buffer is bound, so the caller binds its target first. The join comes
// before the GL back end's NewFrame, which uploads the atlas as a texture.
void DrawUI(int width, int height) {
    FontReady();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // The UI works in drawable pixels.
    ImGuiIO& io = ImGui::GetIO();
    // The SDL back end has just written the size in window units, and ImGui::NewFrame reads it
    // next, so the override belongs between the two. For an 800 unit window with 1600 pixels, 800
    // at scale 2 becomes 1600 at scale 1.
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    ImGui::NewFrame();
    UIDraw::Draw(*ImGui::GetBackgroundDrawList());
    ImmediatePass::Run();
    if (showFrameTime) DrawFrameTime();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

} // namespace

// Once SDL has started, each failing step reports its reason and calls Close, which undoes the
// steps before it. A window that is already open is left as it is.
bool Window::Open(int width, int height, const std::string& title, std::string* error) {
    if (s.window) {
        Fail(error, "the window is already open");
        return false;
    }
    // Touches arrive as fingers of their own; no mouse copies of them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SurfaceTextures::Prepare();
    // Pads start after the first frame (see PumpEvents): their scan would delay it.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Fail(error, std::string("SDL cannot start: ") + SDL_GetError());
        return false;
    }
    // Set before the window is made, so Close also stops the video subsystem when making the
    // window fails.
    s.sdlStarted = true;
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    s.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (!s.window) {
        Fail(error, std::string("SDL cannot make the window: ") + SDL_GetError());
        Close();
        return false;
    }
    s.context = SDL_GL_CreateContext(s.window);
    if (!s.context) {
        Fail(error, std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(s.window, s.context);
    // Needs a current context. The version is ten times the major number plus the minor: 33 is
    // 3.3, and 46 splits into 4 and 6 for the message.
    if (epoxy_gl_version() < 33) {
        Fail(error, "OpenGL " + std::to_string(epoxy_gl_version() / 10) + "." + std::to_string(epoxy_gl_version() % 10) +
                        " is too old, 3.3 is needed");
        Close();
        return false;
    }
    // Frames are paced by the main loop, not the display.
    SDL_GL_SetSwapInterval(0);
    std::string why;
    if (!Renderer::Init(&why)) {
        Fail(error, why);
        Close();
        return false;
    }
    if (!ImGui::GetCurrentContext()) {
        ImGui::CreateContext();
        s.ownsImGuiContext = true;
    }
    // Keeps ImGui from reading and writing its settings file.
    ImGui::GetIO().IniFilename = nullptr;
    LoadUIFont();
    // Nothing else reads the atlas before the first UI pass.
    s.fontBuild = std::thread([atlas = ImGui::GetIO().Fonts] {
        unsigned char* pixels = nullptr;
        int w = 0;
        int h = 0;
        // Called for its side effect: the atlas keeps the pixels, so the GL back end finds them
        // ready when it asks for them. The local results are not used.
        atlas->GetTexDataAsRGBA32(&pixels, &w, &h);
    });
    s.imguiSdl = ImGui_ImplSDL2_InitForOpenGL(s.window, s.context);
    // The GL back end is tried only after the SDL one has started, so one test covers both, and
    // Close shuts down just those that did.
    s.imguiGl = s.imguiSdl && ImGui_ImplOpenGL3_Init("#version 330 core");
    if (!s.imguiGl) {
        Fail(error, "the ImGui back ends cannot start on this GL context");
        Close();
        return false;
    }
    // Takes the size from the window itself, as the drawable may differ from the requested width
    // and height.
    ScreenChanged();
    DeviceInput::Reset();
    Log::Info(std::string("window: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", OpenGL " +
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return true;
}

// Works on a fully opened, half-opened or closed window, as each step checks its own handle or
// flag. The order matters: join the font thread, free GL objects while their context is current,
// then ImGui, the GL context, the window and finally SDL.
void Window::Close() {
    FontReady();
    if (s.context) {
        SDL_GL_MakeCurrent(s.window, s.context);
        ReleaseFrame();
        Renderer::Shutdown();
    }
    if (s.imguiGl) ImGui_ImplOpenGL3_Shutdown();
    if (s.imguiSdl) ImGui_ImplSDL2_Shutdown();
    if (s.ownsImGuiContext) ImGui::DestroyContext();
    // With nothing opened the input is left alone. Reset writes the flat tilt, so the zero has to
    // be written after it.
    if (s.window || s.sdlStarted) {
        DeviceInput::Reset();
        // Without the window there is no virtual sensor: tilt reads zero, as on a machine without one.
        Input::SetAcceleration(Vector3::zero());
    }
    if (s.context) SDL_GL_DeleteContext(s.context);
    if (s.window) SDL_DestroyWindow(s.window);
    if (s.padsStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (s.sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Assigning over a std::thread that is still joinable would end the program; the join at the
    // top rules that out. The F3 and KeepFrames choices lie outside `s` and survive.
    s = State{};
    Screen::SetSize(1280, 720);
    Canvas::SetScreenSize(1280, 720);
}

bool Window::IsOpen() { return s.window != nullptr; }

Vector2 Window::size() {
    if (!s.window) return Vector2::zero();
    int w = 0;
    int h = 0;
    Drawable(w, h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

// Also false without a window. A quit or close event changes just the result: the rest of the
// queue is still handled, and the window stays until the caller calls Close.
bool Window::PumpEvents() {
    if (!s.window) return false;
    if (s.drawn && !s.padsTried) {
        // Pads plugged in already arrive as added devices with the next events.
        s.padsTried = true;
        s.padsStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        if (!s.padsStarted) Log::Warning(std::string("window: game pads cannot start: ") + SDL_GetError());
    }
    bool open = true;
    int windowW = 1;
    int windowH = 1;
    int drawW = 1;
    int drawH = 1;
    SDL_GetWindowSize(s.window, &windowW, &windowH);
    Drawable(drawW, drawH);
    // An 800x600 window with a 1600x1200 drawable gives (2, 2), so a pointer at x 100 lands on
    // pixel 200. It is worked out once per call, so a resize among these events reaches it on the
    // next call.
    Vector2 scale(static_cast<float>(drawW) / static_cast<float>(windowW > 0 ? windowW : 1),
                  static_cast<float>(drawH) / static_cast<float>(windowH > 0 ? windowH : 1));
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // ImGui sees each event first, but its answer is ignored, so an event it used still goes
        // on to the input below.
        ImGui_ImplSDL2_ProcessEvent(&e);
        if (e.type == SDL_QUIT) {
            open = false;
        } else if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) ScreenChanged();
            // Key releases go to another window once the focus is gone, so held keys would
            // otherwise stay down.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) DeviceInput::ReleaseAll();
        } else {
            // Key repeats are skipped, or holding F3 would flip the counter again and again.
            if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F3 && !e.key.repeat) {
                showFrameTime = !showFrameTime;
            }
            DeviceInput::Handle(e, scale, static_cast<float>(drawH));
        }
    }
    // Runs once the queue is empty, so the input gets the final state of this frame's events.
    DeviceInput::Apply();
    return open;
}

void Window::Draw() {
    if (!s.window) return;
    int w = 0;
    int h = 0;
    Drawable(w, h);
    if (!keepFrames) {
        // Frees the buffers if KeepFrames was switched off while the window was open.
        if (s.frameBuffer) ReleaseFrame();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        Renderer::DrawScene(w, h);
        DrawUI(w, h);
        SDL_GL_SwapWindow(s.window);
        // Lets the next PumpEvents start the game pads.
        s.drawn = true;
        return;
    }
    // Without a buffer the frame is skipped and nothing is swapped.
    if (!EnsureFrame(w, h)) return;
    glBindFramebuffer(GL_FRAMEBUFFER, s.frameBuffer);
    Renderer::DrawScene(w, h);
    DrawUI(w, h);
    // Reading and drawing now need different targets. Both rectangles have the same size, so the
    // copy is pixel for pixel.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.frameBuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    SDL_GL_SwapWindow(s.window);
    s.hasFrame = true;
    s.drawn = true;
}

void Window::KeepFrames(bool keep) { keepFrames = keep; }

// Reads the kept buffer, because the window's back buffer is undefined after a swap. The picture
// has the size of that frame, even if the window has been resized since.
bool Window::SaveScreenshot(const std::string& path, std::string* error) {
    if (!s.window) {
        Fail(error, "no window is open");
        return false;
    }
    if (!keepFrames) {
        Fail(error, "frames are drawn straight to the window and not kept");
        return false;
    }
    if (!s.hasFrame) {
        Fail(error, "no frame has been drawn yet");
        return false;
    }
    int w = s.frameWidth;
    int h = s.frameHeight;
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.frameBuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows run bottom-up, PNG rows top-down; the picture is opaque whatever alpha the frame held.
    std::vector<unsigned char> rows(pixels.size());
    size_t stride = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) {
        // With 720 rows, PNG row 0 comes from GL row 719 and PNG row 719 from GL row 0.
        const unsigned char* src = &pixels[static_cast<size_t>(h - 1 - y) * stride];
        unsigned char* dst = &rows[static_cast<size_t>(y) * stride];
        for (size_t x = 0; x < stride; x += 4) {
            dst[x] = src[x];
            dst[x + 1] = src[x + 1];
            dst[x + 2] = src[x + 2];
            dst[x + 3] = 255;
        }
    }
    if (!stbi_write_png(path.c_str(), w, h, 4, rows.data(), static_cast<int>(stride))) {
        Fail(error, "cannot write \"" + path + "\"");
        return false;
    }
    return true;
}

} // namespace tw
