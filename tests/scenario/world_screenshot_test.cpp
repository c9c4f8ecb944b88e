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
// `scene` is a build index, a scene's name or a file's path; the picture is named `name`.
bool Take(const std::string& scene, int frames, TestFolder& dir, Shot& shot, const std::string& name = "") {
    fs::path png = dir / ((name.empty() ? scene : name) + ".png");
    std::string cmd = std::string("ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1280x720x24' '") + TW_BINARY +
                      "' --scene " + scene + " --screenshot '" + png.string() + "' --frames " + std::to_string(frames) +
                      " --data-dir '" + (dir / "data").string() + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return false;
    return shot.Load(png.string());
}

// Pale blue: the sky, and not the deeper blue of a lit pool on the ground.
bool Sky(int r, int g, int b) { return b > 150 && b > r + 40 && g > 140; }
bool Red(int r, int g, int b) { return r > 120 && g < 60 && b < 60; }
bool Green(int r, int g, int b) { return g > r + 40 && g > b + 40; }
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
    // Below the buildings, round the car and clear of the controls: the street's lines, wherever the
    // clock has left the car (moving between crossings, or standing in one).
    const int paint = s.Count(0, 250, 1280, 315, Paint) + s.Count(0, 315, 540, 410, Paint) +
                      s.Count(740, 315, 1000, 410, Paint) + s.Count(310, 410, 540, 720, Paint) +
                      s.Count(740, 410, 925, 720, Paint) + s.Count(540, 480, 740, 720, Paint);
    EXPECT_GT(paint, 600) << "the street's centre dashes and edge lines";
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

// A road laid exactly on the ground, as the scenes' roads nearly are: its depth-bias step must win
// over the ground everywhere, out to where the depth buffer's steps are metres long.
TEST(WorldScreenshotTest, ARoadOnTheGroundHidesItAllTheWayToTheHorizon) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    TestFolder dir("decalshot");
    std::string scene = dir.Write("decal.json", R"({ "name": "decal", "objects": [
        { "name": "Sun", "rotation": [50, -30, 0], "components": [ { "type": "Light", "intensity": 1.0 } ] },
        { "name": "Cam", "position": [0, 1.5, 0], "rotation": [3, 0, 0], "components": [
            { "type": "Camera", "farClipPlane": 1000, "backgroundColor": [0.4, 0.6, 0.9, 1] } ] },
        { "name": "Ground", "position": [0, -0.5, 500], "scale": [400, 1, 2000], "components": [
            { "type": "MeshFilter", "mesh": "box" },
            { "type": "MeshRenderer", "materials": [ { "name": "Grass", "color": [0.2, 0.7, 0.2, 1] } ] } ] },
        { "name": "Road", "position": [0, 0, 500], "scale": [1.2, 1, 200], "components": [
            { "type": "MeshFilter", "mesh": "plane" },
            { "type": "MeshRenderer", "materials": [
                { "name": "Paint", "color": [0.8, 0.1, 0.1, 1], "decal": 1 } ] } ] } ] })");
    Shot s;
    ASSERT_TRUE(Take(scene, 5, dir, s, "decal"));
    // Row by row from the horizon down, no grass inside the road's outline.
    int rows = 0, through = 0;
    for (int y = 300; y < 400; ++y) {
        auto [lo, hi] = s.Extent(y, y + 1, Red);
        if (hi < 0) continue;
        ++rows;
        through += s.Count(lo, y, hi + 1, y + 1, Green);
    }
    EXPECT_GT(rows, 60) << "the road runs from the bottom of the box up to the horizon";
    EXPECT_EQ(through, 0) << "grass showing through the road";
}

// A sand beach sloping into the sea, seen from the water: foam where they meet, and the sand over the
// waterline darker with wet than the dry sand higher up.
TEST(WorldScreenshotTest, ABeachMeetsTheSeaWithFoamAndWetSand) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    TestFolder dir("beachshot");
    std::string scene = dir.Write("beach.json", R"({ "name": "beach", "objects": [
        { "name": "Sun", "rotation": [50, -30, 0], "components": [ { "type": "Light", "intensity": 1.0 } ] },
        { "name": "Cam", "position": [0, 4, -5], "rotation": [12, 0, 0], "components": [
            { "type": "Camera", "farClipPlane": 1000, "backgroundColor": [0.4, 0.6, 0.9, 1] } ] },
        { "name": "Water", "position": [0, 0, 50], "scale": [40, 1, 40], "components": [
            { "type": "MeshFilter", "mesh": "plane" },
            { "type": "MeshRenderer", "materials": [
                { "name": "water", "texture": "water", "color": [0.12, 0.42, 0.6, 1] } ] } ] },
        { "name": "Beach", "position": [0, 0, 20], "rotation": [-6, 0, 0], "scale": [200, 1, 60], "components": [
            { "type": "MeshFilter", "mesh": "box" },
            { "type": "MeshRenderer", "materials": [
                { "name": "sand", "texture": "sand", "color": [0.76, 0.68, 0.5, 1] } ] } ] } ] })");
    Shot s;
    ASSERT_TRUE(Take(scene, 5, dir, s, "beach"));
    auto sand = [](int r, int g, int b) { return r > b + 40 && g > b + 20; };
    auto foam = [](int r, int g, int b) { return std::min({r, g, b}) > 200; };
    auto luma = [&](int x, int y) {
        const unsigned char* p = s.data + (static_cast<size_t>(y) * s.w + x) * 3;
        return 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
    };
    for (int x : {320, 640, 960}) {
        // Down the column: the sky, the beach, then the first foam below it.
        int top = 0;
        while (top < s.h && s.Count(x, top, x + 1, top + 1, sand) == 0) ++top;
        int line = top;
        while (line < s.h && s.Count(x, line, x + 1, line + 1, foam) == 0) ++line;
        ASSERT_LT(line, s.h) << "no foam under the beach in column " << x;
        EXPECT_GE(s.Count(x, line, x + 1, line + 6, foam), 3) << "a band of foam, not a speck, in column " << x;
        ASSERT_GT(line - top, 50) << "the beach's rows in column " << x;
        EXPECT_LT(luma(x, line - 5), luma(x, top + 10) * 0.8) << "wet sand over the waterline in column " << x;
    }
}
