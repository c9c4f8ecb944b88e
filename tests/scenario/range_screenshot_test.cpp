// What a player sees on the range under Xvfb: the charge's fireball among the crates and the missile
// leaving the launcher, a moment after the two shots.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/scenario/Shot.h"
#include "tests/support/TestFolder.h"

namespace fs = std::filesystem;

// Runs the program on a virtual display, fires twice by script, saves a picture and counts pixels
// of the expected colours in two rectangles. The picture comes at frame 26, six frames after the
// first shot and four after the second, so a change to those frames moves what the rectangles must
// cover.
TEST(RangeScreenshotTest, FireballAndMissileInFlight) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    TestFolder dir("rangeshot");
    fs::path png = dir / "range.png";
    std::string script = dir.Write("script.json", R"([ { "frame": 20, "call": "firefuze" }, { "frame": 22, "call": "firefuze" } ])");
    std::string cmd = std::string("ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1280x720x24' '") + TW_BINARY +
                      "' --scene range --screenshot '" + png.string() + "' --frames 26 --script '" + script + "' --data-dir '" +
                      (dir / "data").string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    Shot shot;
    ASSERT_TRUE(shot.Load(png.string()));
    auto count = [&](int x0, int y0, int x1, int y1, auto test) { return shot.Count(x0, y0, x1, y1, test); };
    const int fire = count(400, 180, 620, 300, [](int r, int g, int b) { return r > 180 && g > 60 && g < 170 && b < 90; });
    EXPECT_GT(fire, 500) << "the orange fireball where the charge stood, left of the road ahead";
    // This rectangle overlaps the fireball's, but white needs blue above 200 and the orange has it
    // below 90, so no pixel counts for both.
    const int missile = count(570, 260, 650, 320, [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; });
    EXPECT_GT(missile, 20) << "the white missile just ahead of the launcher";
}
