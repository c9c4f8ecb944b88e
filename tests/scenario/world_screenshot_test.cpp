// What a player sees of the city and the endless ground under Xvfb.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/scenario/Shot.h"
#include "tests/support/TestFolder.h"

namespace fs = std::filesystem;

namespace {
bool Take(const std::string& scene, int frames, TestFolder& dir, Shot& shot) {
    fs::path png = dir / (scene + ".png");
    std::string cmd = std::string("ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1280x720x24' '") + TW_BINARY +
                      "' --scene " + scene + " --screenshot '" + png.string() + "' --frames " + std::to_string(frames) +
                      " --data-dir '" + (dir / "data").string() + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return false;
    return shot.Load(png.string());
}

// Pale blue: the sky, and not the deeper blue of a lit pool on the ground.
bool Sky(int r, int g, int b) { return b > 150 && b > r + 40 && g > 140; }
bool Red(int r, int g, int b) { return r > 120 && g < 60 && b < 60; }
// Road paint: near white and grey, far brighter than the dark asphalt under it.
bool Paint(int r, int g, int b) { return std::min({r, g, b}) > 180 && std::max({r, g, b}) - std::min({r, g, b}) < 30; }
} // namespace

TEST(WorldScreenshotTest, CityStreetBetweenBuildingsWithThePlayersCar) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    TestFolder dir("cityshot");
    Shot s;
    ASSERT_TRUE(Take("city", 90, dir, s));
    EXPECT_GT(s.Count(540, 380, 740, 470, Red), 5000) << "the red car ahead of the camera";
    const int sky = s.Count(0, 0, 1280, 200, Sky);
    EXPECT_GT(sky, 5000) << "a strip of sky over the street";
    EXPECT_LT(sky, 1280 * 200 / 2) << "buildings either side hide most of it";
    EXPECT_GT(s.Count(660, 480, 900, 600, Paint), 1500) << "a dash of the street's centre line beside the car";
}

TEST(WorldScreenshotTest, EndlessGroundReachesTheHorizon) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    TestFolder dir("endlessshot");
    Shot s;
    ASSERT_TRUE(Take("endless", 90, dir, s));
    EXPECT_GT(s.Count(540, 380, 740, 470, Red), 5000) << "the red car";
    EXPECT_GT(s.Count(0, 0, 1280, 200, Sky), 1280 * 200 * 3 / 4) << "open sky above";
    // A handful of pale blue pixels may come where a panel's rounded corner blends into a blue pool.
    EXPECT_LT(s.Count(0, 300, 1280, 720, Sky), 200) << "ground, not sky, below the horizon";
    EXPECT_GT(s.Count(360, 290, 920, 350, Paint), 300) << "the road's edge lines and centre dashes ahead";
}
