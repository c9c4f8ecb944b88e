// The window draws a lit scene and saves it: run under a display (CTest wraps it in Xvfb).
#include <cmath>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MeshShapes.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/window/Window.h"
#include "tests/support/TestFolder.h"

using namespace tw;

// At the default quality, and at the lowest, whose scene is drawn at half size and stretched over the window.
TEST(WindowTest, DrawsTheBoxInItsColourOverTheBackground) {
    // GTEST_SKIP returns from the test, so a machine without a display reports it as skipped, not
    // failed.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY to open a window on";
    for (int level : {2, 0}) {
        SCOPED_TRACE("quality " + std::to_string(level));
        // The level is set before the window opens and the scene is built, so the whole pass runs
        // at it; the trace above names the level in a failure.
        QualitySettings::SetQualityLevel(level);
        Engine::Reset();
        RenderSettings::Reset();
        std::string error;
        // An assertion, not an expectation, since nothing below can work without a window.
        ASSERT_TRUE(Window::Open(320, 240, "window test", &error)) << error;
        EXPECT_EQ(Window::size(), Vector2(320, 240));

        const Color background(0.1f, 0.2f, 0.6f, 1);
        GameObject* cam = GameObject::Create("Camera");
        cam->transform().setPosition({0, 0, -5});
        auto* camera = cam->AddComponent<Camera>();
        camera->backgroundColor = background;
        // The sun shines from behind the camera straight onto the box's near face.
        GameObject* sun = GameObject::Create("Sun");
        sun->AddComponent<Light>();
        GameObject* box = GameObject::Create("Box");
        box->transform().setEulerAngles({0, 0, 0});
        box->AddComponent<MeshFilter>()->setSharedMesh(MeshShapes::Builtin("box"));
        auto material = std::make_shared<Material>("Red");
        material->color = Color::red();
        box->AddComponent<MeshRenderer>()->setSharedMaterial(material);

        Engine::Get().RunFrames(1);
        EXPECT_TRUE(Window::PumpEvents());
        Window::Draw();
        EXPECT_EQ(Renderer::lastFrame().cameras, 1);
        // A box has six faces of two triangles each, so 12 means that the box was drawn whole and
        // that the sky adds nothing to the count.
        EXPECT_EQ(Renderer::lastFrame().triangles, 12);

        TestFolder dir("window");
        std::string path = (dir / "shot.png").string();
        // The picture has to be taken while the window is open; the file is decoded only after
        // Close, from what is on disk.
        ASSERT_TRUE(Window::SaveScreenshot(path, &error)) << error;
        std::string bad;
        // A path whose folder does not exist must give false and a message that names the path,
        // kept in its own string apart from the window's errors.
        EXPECT_FALSE(Window::SaveScreenshot("/nonexistent-dir/shot.png", &bad));
        EXPECT_NE(bad.find("/nonexistent-dir/shot.png"), std::string::npos) << bad;
        Window::Close();
        EXPECT_FALSE(Window::IsOpen());

        int w = 0;
        int h = 0;
        int channels = 0;
        // The last argument asks for four bytes a pixel whatever the file holds, which the pixel
        // lookup below counts on. The buffer is ours until stbi_image_free.
        unsigned char* png = stbi_load(path.c_str(), &w, &h, &channels, 4);
        ASSERT_NE(png, nullptr);
        // At level 0 the scene is drawn at half size, yet the saved picture must still have the
        // window's full 320 by 240.
        ASSERT_EQ(w, 320);
        ASSERT_EQ(h, 240);
        auto pixel = [&](int x, int y) {
            // Rows run from the top without padding, four bytes a pixel: the centre (160, 120)
            // starts at (120 * 320 + 160) * 4 = 154240. The bytes are scaled from 0..255 to 0..1
            // and alpha is taken as 1.
            const unsigned char* p = png + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
            return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1);
        };
        // Fully lit red plus ambient saturates red and leaves green and blue dark.
        EXPECT_TRUE(pixel(160, 120).ApproxEqual(Color::red(), 0.02f))
            << pixel(160, 120).r << " " << pixel(160, 120).g << " " << pixel(160, 120).b;
        // Round the box the sky: the background's blue above, paling towards the horizon below.
        for (int x : {0, 319}) {
            // Both outer columns are read at the first and last row, clear of the box in the
            // middle. The background has 0.6 blue against 0.1 red, a gap of 0.5, so the 0.3 asked
            // for leaves room for some paling even at the top.
            Color top = pixel(x, 0);
            Color bottom = pixel(x, 239);
            EXPECT_GT(top.b, top.r + 0.3f) << x << ": " << top.r << " " << top.g << " " << top.b;
            EXPECT_LT(std::fabs(top.b - background.b), 0.1f) << x << ": " << top.b;
            EXPECT_GT(bottom.r, top.r + 0.1f) << "paler at the horizon: " << bottom.r << " " << top.r;
        }
        stbi_image_free(png);
    }
    // The quality level outlives the loop, whose last pass left it at 0; later tests in this
    // process get 2 again.
    QualitySettings::SetQualityLevel(2);
}

namespace {
// Saves the current frame and reads it back as four bytes a pixel, with the size in w and h. A
// failed save is reported but does not stop the test, so the result can be null; the caller frees
// it with stbi_image_free.
unsigned char* Shot(const std::string& path, int& w, int& h) {
    std::string error;
    EXPECT_TRUE(Window::SaveScreenshot(path, &error)) << error;
    int channels = 0;
    return stbi_load(path.c_str(), &w, &h, &channels, 4);
}
} // namespace

TEST(WindowTest, F3ShowsTheFrameTimeAndUnkeptFramesCannotBeSaved) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY to open a window on";
    Engine::Reset();
    RenderSettings::Reset();
    std::string error;
    ASSERT_TRUE(Window::Open(320, 240, "window test", &error)) << error;
    GameObject* cam = GameObject::Create("Camera");
    cam->AddComponent<Camera>()->backgroundColor = Color(1, 1, 1, 1);
    Engine::Get().RunFrames(1);
    TestFolder dir("window");
    int w = 0;
    int h = 0;
    // The counter's dark box sits in the top left corner only after F3, over the pale sky.
    auto corner = [&](const std::string& name) {
        // Pumping comes before drawing so that a key pushed just before the call already shows in
        // this frame.
        EXPECT_TRUE(Window::PumpEvents());
        Window::Draw();
        unsigned char* png = Shot((dir / name).string(), w, h);
        // The red byte of the pixel at column 6, row 6: (6 * 320 + 6) * 4 = 7704. w is read only
        // after Shot has filled it in; -1 stands for no picture.
        int value = png ? png[(6 * w + 6) * 4] : -1;
        stbi_image_free(png);
        return value;
    };
    EXPECT_GT(corner("before.png"), 200);
    // Zeroing the event leaves every field but the type and the scancode neutral, so it is a fresh
    // press and not a key repeat. SDL copies it into its queue, which is why the same struct can
    // be pushed again below to switch the counter off.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_F3;
    SDL_PushEvent(&key);
    EXPECT_LT(corner("shown.png"), 160);
    SDL_PushEvent(&key);
    EXPECT_GT(corner("hidden.png"), 200);

    // Drawn straight to the window, the frame is gone after the swap: saying so beats a stale picture.
    Window::KeepFrames(false);
    Window::Draw();
    std::string why;
    EXPECT_FALSE(Window::SaveScreenshot((dir / "direct.png").string(), &why));
    EXPECT_NE(why.find("not kept"), std::string::npos) << why;
    Window::KeepFrames(true);
    // The frame drawn last was not kept, so a new one has to be drawn with keeping switched on
    // before a save can succeed.
    Window::Draw();
    EXPECT_TRUE(Window::SaveScreenshot((dir / "kept.png").string(), &why)) << why;
    Window::Close();
    Engine::Reset();
}

TEST(WindowTest, ProgramCacheServesOnlySoundFilesAndRewritesTheRest) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY to open a window on";
    std::string error;
    ASSERT_TRUE(Window::Open(320, 240, "window test", &error)) << error;
    TestFolder dir("programs");
    Shader::SetCacheFolder((dir / "cache").string());
    const char* vertex = "uniform vec4 uShift;\nvoid main() { gl_Position = uShift; }\n";
    const char* fragment = "out vec4 colour;\nuniform vec4 uColor;\nvoid main() { colour = uColor; }\n";
    Shader program;
    // Builds the same name and sources each time, so each call looks for the same cache entry, and
    // tells whether it was served from there. Looking up uColor, which the fragment shader really
    // uses, checks that a program loaded from the cache works as well as a compiled one.
    auto build = [&] {
        std::string why;
        EXPECT_TRUE(program.Build("cached", vertex, fragment, &why)) << why;
        EXPECT_GE(program.Uniform("uColor"), 0);
        return program.fromCache();
    };
    // The folder is new, so the first build has to compile; the file it leaves behind is what the
    // second build must load.
    EXPECT_FALSE(build());
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "cache")) files.push_back(entry.path());
    // A driver may support no binary format at all, and then no file is written. The skip returns
    // at once, so the cache folder and the window are put back first.
    if (files.empty()) {
        Shader::SetCacheFolder("");
        Window::Close();
        GTEST_SKIP() << "this driver offers no program binaries";
    }
    ASSERT_EQ(files.size(), 1u);
    const std::filesystem::path file = files[0];
    EXPECT_TRUE(build());

    auto bytes = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto put = [&](const std::string& text) {
        // Whatever stands at the path goes first, so the bytes land in a new file. The temporary
        // stream closes at the end of its statement, so they are written out before the next build
        // reads them.
        std::filesystem::remove_all(file);
        std::ofstream(file, std::ios::binary) << text;
    };
    // Each damaged copy is made from these bytes and not from the file as it stands, so one case's
    // damage never carries over into the next.
    const std::string sound = bytes();
    const size_t header = 32; // magic, format, three lengths, checksum
    struct Case {
        const char* damage;
        std::function<void()> make;
    };
    // The two flipped-bit cases keep the file's length, so only a look at the contents can tell:
    // offset 35 lies past the 32-byte header, in the key, and the other is the ninth byte from the
    // end, in the binary. The pipe has no writer, so a plain blocking open for reading would hang
    // the build rather than fail.
    std::vector<Case> cases = {
        {"cut short", [&] { put(sound.substr(0, sound.size() - 7)); }},
        {"one byte longer", [&] { put(sound + "x"); }},
        {"empty", [&] { put(""); }},
        {"another magic", [&] { put("XX" + sound.substr(2)); }},
        {"another driver or source in the key", [&] { std::string t = sound; t[header + 3] ^= 1; put(t); }},
        {"a changed binary", [&] { std::string t = sound; t[t.size() - 9] ^= 0x40; put(t); }},
        {"a binary length past the file", [&] { std::string t = sound; t[16] = '\x7f'; put(t); }},
        {"a pipe in its place", [&] { std::filesystem::remove(file); ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        c.make();
        // Each case goes through the full round: the damaged file is refused and the program still
        // builds, a regular file of the first one's size takes its place, and the next build loads
        // that file.
        EXPECT_FALSE(build()) << c.damage << ": used";
        EXPECT_TRUE(std::filesystem::is_regular_file(file)) << c.damage << ": not written again";
        EXPECT_EQ(bytes().size(), sound.size()) << c.damage << ": not written again";
        EXPECT_TRUE(build()) << c.damage << ": the rewritten file is not used";
    }
    // The program is released while the window, and with it the GL context it was made in, is
    // still open.
    program.Destroy();
    Shader::SetCacheFolder("");
    Window::Close();
}

// The sun's map is kept while nothing in it moves: a caster that moves under a still camera must take
// its shadow along, and one that comes back must bring it back.
TEST(WindowTest, AShadowFollowsItsCasterUnderAStillCamera) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY to open a window on";
    QualitySettings::SetQualityLevel(2);
    Engine::Reset();
    RenderSettings::Reset();
    std::string error;
    ASSERT_TRUE(Window::Open(320, 240, "window test", &error)) << error;
    // The camera looks straight down at the ground; the sun shines straight down past it, and the
    // slab that casts hangs above the camera, out of its view, so only its shadow shows.
    GameObject* cam = GameObject::Create("Camera");
    // Pitched by 90 degrees, the camera at height 10 looks down; the slab at 14 is behind it but
    // still between the sun and the ground.
    cam->transform().setPosition({0, 10, 0});
    cam->transform().setEulerAngles({90, 0, 0});
    cam->AddComponent<Camera>();
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().setEulerAngles({90, 0, 0});
    sun->AddComponent<Light>();
    auto grey = std::make_shared<Material>("Grey");
    grey->color = Color(0.6f, 0.6f, 0.6f, 1);
    GameObject* ground = GameObject::Create("Ground");
    ground->transform().setLocalScale({4, 1, 4});
    ground->AddComponent<MeshFilter>()->setSharedMesh(MeshShapes::Builtin("plane"));
    ground->AddComponent<MeshRenderer>()->setSharedMaterial(grey);
    GameObject* slab = GameObject::Create("Slab");
    slab->transform().setPosition({0, 14, 0});
    slab->transform().setLocalScale({4, 0.5f, 4});
    slab->AddComponent<MeshFilter>()->setSharedMesh(MeshShapes::Builtin("box"));
    slab->AddComponent<MeshRenderer>()->setSharedMaterial(grey);
    // The engine runs only this one frame; the steps below move the slab directly and draw, so
    // nothing else in the scene changes between pictures.
    Engine::Get().RunFrames(1);

    TestFolder dir("window");
    struct Step {
        const char* name;
        float slabX;   // (m)
        bool shadowed; // the middle of the view
    };
    std::vector<int> middle;
    // The order matters: "still" and "still away" repeat the position before them, so a kept map
    // may serve, while "moved" and "back" must make it new. At 30 m to the side the shadow is well
    // clear of the middle.
    for (const Step& s : {Step{"over", 0, true}, Step{"still", 0, true}, Step{"moved", 30, false},
                          Step{"still away", 30, false}, Step{"back", 0, true}}) {
        slab->transform().setPosition({s.slabX, 14, 0});
        EXPECT_TRUE(Window::PumpEvents());
        Window::Draw();
        int w = 0;
        int h = 0;
        unsigned char* png = Shot((dir / (std::string(s.name) + ".png")).string(), w, h);
        ASSERT_NE(png, nullptr);
        // The ground is grey, so the red byte of the middle pixel alone is enough to measure its
        // brightness.
        middle.push_back(png[(static_cast<size_t>(h / 2) * static_cast<size_t>(w) + static_cast<size_t>(w / 2)) * 4]);
        stbi_image_free(png);
    }
    Window::Close();
    // The first picture with the slab away is the measure for the others. Steps 0, 1 and 4 must be
    // more than 40 of 255 levels darker, far beyond rounding; a map wrongly kept at "moved" would
    // leave this value dark and fail them all.
    int lit = middle[2];
    for (size_t i : {0u, 1u, 4u}) EXPECT_LT(middle[i] + 40, lit) << "step " << i << ": in the slab's shadow";
    EXPECT_EQ(middle[3], lit) << "nothing moved, the same picture";
}
