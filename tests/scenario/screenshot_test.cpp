// What a player sees: the garage drawn under Xvfb with Mesa.
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>
#include <stb_image.h>

#include "tests/support/TestFolder.h"

namespace fs = std::filesystem;

namespace {
// Runs the real program in a virtual 1280x720 display, has it save a picture and tests chosen
// pixels of it. Each test skips itself when xvfb-run is missing, starts from a new settings
// folder, loads the PNG as RGB and reads it through a small lambda into Pixel values. The checks
// compare colour channels or areas with wide margins and do not ask for exact colours. The
// coordinates hold for this picture size and layout, so a change to either means working them out
// again.
struct Pixel {
    int r, g, b;
};
} // namespace

TEST(ScreenshotTest, GarageShowsGroundCarAndUIWhereTheLayoutPutsThem) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    TestFolder dir("shot");
    fs::path png = dir / "shot.png";
    // xvfb-run -a picks a free display number, so a display already in use does not stop the run,
    // and the null sound driver spares it an audio device.
    std::string cmd = std::string("ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1280x720x24' '") + TW_BINARY +
                      "' --screenshot '" + png.string() + "' --frames 60 --data-dir '" + (dir / "data").string() +
                      "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(png.string().c_str(), &w, &h, &n, 3);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    // Picture rows run top-down.
    auto at = [&](int x, int y) {
        // stbi_load was asked for 3 channels, so pixels are three bytes each with no row padding:
        // (100, 100) starts at byte (100 * 1280 + 100) * 3 = 384300.
        const unsigned char* p = data + (static_cast<size_t>(y) * w + x) * 3;
        return Pixel{p[0], p[1], p[2]};
    };
    Pixel sky = at(100, 100), ground = at(400, 600), car = at(600, 395), panel = at(1046, 30);
    EXPECT_GT(sky.b, sky.r + 40) << "the camera's blue background above the horizon";
    EXPECT_LT(std::abs(ground.r - ground.b), 30) << "grey ground below it";
    EXPECT_GT(car.b, car.r + 60) << "the blue start car on the lift in the middle";
    EXPECT_LT(panel.b, sky.b - 60) << "the money panel 24 px in from the top right corner";
    // The panel's right edge is at 1280 - 24 = 1256. With 1046 inside and 1030 outside, its width
    // must lie between 210 and 226 px.
    Pixel outside = at(1030, 30);
    EXPECT_GT(outside.b, panel.b + 60) << "and not beyond its left edge";
    // Reached even when a colour check fails, because EXPECT, unlike ASSERT, does not leave the
    // test.
    stbi_image_free(data);
}

TEST(ScreenshotTest, TheNotEnoughMoneyDialogSitsOverThePaintScreen) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    TestFolder dir("shot");
    fs::path png = dir / "dialog.png";
    // The new settings folder holds no money, so the click on Red at frame 40 is refused; the
    // picture at frame 90 leaves the dialog 50 frames to appear.
    std::string script = dir.Write("script.json", R"([ { "frame": 5, "click": "Canvas/ControlHelp/Done" },
        { "frame": 10, "click": "Canvas/Main/Paint" }, { "frame": 40, "click": "Canvas/PaintMenu/BodyPaint/Red" } ])");
    std::string cmd = std::string("ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1280x720x24' '") + TW_BINARY +
                      "' --screenshot '" + png.string() + "' --frames 90 --script '" + script + "' --data-dir '" +
                      (dir / "data").string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(png.string().c_str(), &w, &h, &n, 3);
    ASSERT_NE(data, nullptr);
    auto at = [&](int x, int y) {
        const unsigned char* p = data + (static_cast<size_t>(y) * w + x) * 3;
        return Pixel{p[0], p[1], p[2]};
    };
    // The panel is 560 x 330 in the middle; its OK button 64 px high, 28 px above its bottom.
    Pixel panel = at(400, 300), ok = at(560, 470), above = at(640, 150), sky = at(100, 100);
    // Centred, the panel spans x 360 to 920 and y 195 to 525, and the button y 433 to 497. So
    // (400, 300) is bare panel, (560, 470) is button and (640, 150) lies 45 px above the panel.
    EXPECT_LT(panel.r + panel.g + panel.b, 120) << "the dark panel in the middle";
    EXPECT_GT(ok.g, ok.r + 40) << "the green OK button at its foot";
    EXPECT_GT(ok.g, panel.g + 40);
    EXPECT_GT(above.b, panel.b + 20) << "the paint screen shows above the panel, dimmed";
    EXPECT_LT(sky.b, 160) << "the backdrop dims the sky";
    stbi_image_free(data);
}

namespace {
// The weights add up to 1, so the result stays within 0 to 255.
double Luma(const Pixel& p) { return 0.3 * p.r + 0.59 * p.g + 0.11 * p.b; }
} // namespace

// The drive scene's start: the player's car in the middle of the picture on grass, the sun high
// behind and to the side of the camera.
TEST(ScreenshotTest, TheCarCastsAShadowOnTexturedGround) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    TestFolder dir("shot");
    fs::path png = dir / "drive.png";
    std::string cmd = std::string("ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1280x720x24' '") + TW_BINARY +
                      "' --scene drive --screenshot '" + png.string() + "' --frames 30 --data-dir '" +
                      (dir / "data").string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(png.string().c_str(), &w, &h, &n, 3);
    ASSERT_NE(data, nullptr);
    auto at = [&](int x, int y) {
        const unsigned char* p = data + (static_cast<size_t>(y) * w + x) * 3;
        return Pixel{p[0], p[1], p[2]};
    };
    // Mean brightness of a box of ground, rows top-down.
    auto mean = [&](int x0, int y0, int x1, int y1) {
        // The right and bottom edges are excluded, and the box must not be empty or the division
        // is by zero. The box from (600, 480) to (680, 495) averages 80 * 15 = 1200 pixels.
        double sum = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) sum += Luma(at(x, y));
        }
        return sum / ((x1 - x0) * (y1 - y0));
    };
    // Just below the car's rear (which ends near row 472) against the same rows beside it.
    double under = mean(600, 480, 680, 495);
    double beside = mean(760, 480, 840, 495);
    // A ratio holds whatever the overall brightness: with 100 beside the car, the ground under it
    // must be below 80.
    EXPECT_LT(under, beside * 0.8) << "the car's shadow darkens the ground under it: " << under << " against "
                                   << beside;
    // Open ground between the controls: grass, not one flat colour.
    double avg = mean(350, 580, 900, 715);
    // Sums squared distances from the mean, then takes the root for the standard deviation, which
    // would be 0 for one flat colour.
    double spread = 0;
    for (int y = 580; y < 715; ++y) {
        for (int x = 350; x < 900; ++x) spread += std::pow(Luma(at(x, y)) - avg, 2);
    }
    spread = std::sqrt(spread / ((900 - 350) * (715 - 580)));
    EXPECT_GT(spread, 4.0) << "the ground's texture varies its brightness";
    Pixel grass = at(640, 650);
    EXPECT_GT(grass.g, grass.b + 10) << "green grass";
    stbi_image_free(data);
}
