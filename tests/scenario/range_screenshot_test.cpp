// What a player sees on the range under Xvfb: the charge's fireball among the crates and the missile
// leaving the launcher, a moment after the two shots.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <stb_image.h>

#include "tests/support/TestFolder.h"

namespace fs = std::filesystem;

TEST(RangeScreenshotTest, FireballAndMissileInFlight) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    TestFolder dir("rangeshot");
    fs::path png = dir / "range.png";
    std::string script = dir.Write("script.json", R"([ { "frame": 20, "call": "firefuze" }, { "frame": 22, "call": "firefuze" } ])");
    std::string cmd = std::string("ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1280x720x24' '") + TW_BINARY +
                      "' --scene range --screenshot '" + png.string() + "' --frames 26 --script '" + script + "' --data-dir '" +
                      (dir / "data").string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(png.string().c_str(), &w, &h, &n, 3);
    ASSERT_NE(data, nullptr);
    // Pixels in a box (rows top-down) that pass a colour test.
    auto count = [&](int x0, int y0, int x1, int y1, auto test) {
        int k = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const unsigned char* p = data + (static_cast<size_t>(y) * w + x) * 3;
                if (test(p[0], p[1], p[2])) ++k;
            }
        }
        return k;
    };
    const int fire = count(400, 180, 620, 300, [](int r, int g, int b) { return r > 180 && g > 60 && g < 170 && b < 90; });
    EXPECT_GT(fire, 500) << "the orange fireball where the charge stood, left of the road ahead";
    const int missile = count(570, 260, 650, 320, [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; });
    EXPECT_GT(missile, 20) << "the white missile just ahead of the launcher";
    stbi_image_free(data);
}
