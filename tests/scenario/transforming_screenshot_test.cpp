// What a player sees of the transforming cars under Xvfb: the kit-winged car in flight with its
// wings out, the rotor car hovering under its rotor, and the amphibious car afloat between the sky
// and the water (the dived car's fogged view is in water_test.cpp). A window's frames follow the
// clock, so the heights asked for leave room for a busy machine.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/scenario/GarageFixture.h"
#include "tests/scenario/Program.h"
#include "tests/scenario/Shot.h"

using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {
using Rgb = std::function<bool(int r, int g, int b)>;

Rgb Near(int r, int g, int b, int tolerance) {
    return [=](int pr, int pg, int pb) {
        return std::abs(pr - r) < tolerance && std::abs(pg - g) < tolerance && std::abs(pb - b) < tolerance;
    };
}

// The sky the underwater look's camera clears to above the water, and below it its fog.
const Rgb WaterSky = Near(97, 191, 235, 25);
// The sky's gradient, from its haze at the horizon to its blue overhead: blue over red.
const Rgb Sky = [](int r, int g, int b) { return b > 150 && b > r + 30 && b + 10 >= g; };

class TransformingScreenshotTest : public ScenarioTest {
protected:
    void SetUp() override {
        if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    }
    // The drive scene with the garage's `car` as the only player, at the start point.
    json DriveWith(const std::string& car) {
        json scene = SceneWithGarageCar("assets/scenes/drive.json", car, {0, 0.05, -250});
        EXPECT_FALSE(scene.is_null()) << "no " << car << " in garage.json";
        json kept = json::array();
        for (const json& o : scene["objects"]) {
            bool parked = o["name"] == car && o.value("tag", "") != "Player";
            if (o["name"] != "PlayerCar" && !parked) kept.push_back(o);
        }
        scene["objects"] = kept;
        return scene;
    }
    // Plays `script` (steps at seconds) in a window for `seconds` and reads the last frame and the dump.
    bool Shoot(const std::string& scenePath, const json& script, double seconds, Shot& picture, json& dump) {
        fs::path png = dir_ / "shot.png", out = dir_ / "dump.json";
        std::string cmd = std::string("ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1280x720x24' '") + TW_BINARY +
                          "' --scene '" + scenePath + "' --screenshot '" + png.string() + "' --dump '" + out.string() +
                          "' --seconds " + std::to_string(seconds) + " --script '" +
                          Write("timed.json", script.dump()) + "' --data-dir '" + (dir_ / "data").string() +
                          "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) return false;
        if (!picture.Load(png.string())) return false;
        std::ifstream in(out);
        dump = json::parse(in, nullptr, false);
        return !dump.is_discarded();
    }
    static const json* Player(const json& dump, const std::string& path) {
        for (const json& o : dump["objects"]) {
            if (o["path"] == path && o["tag"] == "Player") return &o;
        }
        return nullptr;
    }
};
} // namespace

TEST_F(TransformingScreenshotTest, TheKitWingedCarFliesWithItsWingsSpreadWideOfItsBody) {
    json script = {{{"at", 0.1}, {"axis", "Vertical"}, {"value", 1}},
                   {{"at", 2}, {"call", "setwings"}, {"args", {true}}},
                   {{"at", 2.2}, {"button", "enginestart"}, {"down", true}},
                   {{"at", 3.5}, {"button", "enginestart"}, {"down", false}}};
    Shot p;
    json dump;
    ASSERT_TRUE(Shoot(Write("drive.json", DriveWith("KitWingedCar").dump()), script, 18, p, dump));
    const json* car = Player(dump, "KitWingedCar");
    ASSERT_NE(car, nullptr);
    EXPECT_GT((*car)["position"][1].get<double>(), 4) << "in flight when the picture was taken";
    // Seen from behind and above: the red body in the middle, the white wings far out either side.
    Rgb red = [](int r, int g, int b) { return r > 150 && g < 70 && b < 70; };
    Rgb white = [](int r, int g, int b) { return r > 230 && g > 230 && b > 230; };
    EXPECT_GT(p.Count(560, 250, 720, 450, red), 300) << "the body ahead of the camera";
    auto [left, right] = p.Extent(250, 400, white);
    EXPECT_LT(left, 560) << "a wing out to the left of the body";
    EXPECT_GT(right, 720) << "and one to the right";
    EXPECT_GT(right - left, 250) << "a span several bodies wide";
    EXPECT_GT(p.Count(0, 0, 1280, 150, Sky), 1280 * 150 * 3 / 4) << "the sky above";
}

TEST_F(TransformingScreenshotTest, TheRotorCarHoversUnderItsSpinningRotor) {
    // Up a little above the throttle whose lift meets gravity (0.49), eased, then held there.
    json script = {{{"at", 0.5}, {"call", "setwings"}, {"args", {true}}},
                   {{"at", 3}, {"named_axis", "Throttle"}, {"value", 0.58}},
                   {{"at", 5}, {"named_axis", "Throttle"}, {"value", 0.45}},
                   {{"at", 6}, {"named_axis", "Throttle"}, {"value", 0.4905}}};
    Shot p;
    json dump;
    ASSERT_TRUE(Shoot(Write("drive.json", DriveWith("RotorCar").dump()), script, 10, p, dump));
    const json* car = Player(dump, "RotorCar");
    ASSERT_NE(car, nullptr);
    EXPECT_TRUE((*car)["vehicle"]["flyit"]);
    EXPECT_GT((*car)["position"][1].get<double>(), 1) << "off the ground";
    EXPECT_LT(std::abs((*car)["velocity"][1].get<double>()), 2) << "and hanging there";
    Rgb green = [](int r, int g, int b) { return r < 60 && g > 130 && b < 130; };
    Rgb blade = [](int r, int g, int b) { return r < 60 && g < 60 && b < 60; };
    EXPECT_GT(p.Count(540, 360, 740, 480, green), 3000) << "the green body ahead of the camera";
    auto [left, right] = p.Extent(230, 300, blade);
    EXPECT_GT(right - left, 400) << "the rotor's dark blades spread wide above it";
    EXPECT_GT(p.Count(0, 0, 1280, 150, Sky), 1280 * 150 * 3 / 4) << "the sky above";
}

TEST_F(TransformingScreenshotTest, TheAmphibiousCarFloatsBetweenTheSkyAndTheWater) {
    json script = {{{"at", 0.08}, {"axis", "Vertical"}, {"value", 1}}, {{"at", 10}, {"axis", "Vertical"}, {"value", 0}}};
    Shot p;
    json dump;
    ASSERT_TRUE(Shoot(std::string(TW_SOURCE_DIR) + "/assets/scenes/water.json", script, 11, p, dump));
    const json* car = Player(dump, "AmphiCar");
    const json* cam = Object(dump, "CameraRig/Offset/Main Camera");
    ASSERT_TRUE(car && cam);
    EXPECT_GT((*car)["vehicle"]["depth"].get<double>(), -1.5) << "afloat";
    EXPECT_FALSE((*cam)["underwater"]["under"]);
    EXPECT_GT(p.Count(320, 0, 960, 150, Sky), 640 * 150 * 9 / 10) << "the sky above the horizon";
    // Below it the water's own darker blue, not the fog of the underwater look.
    Rgb water = Near(30, 103, 148, 30);
    const int below = 640 * (720 - 480);
    EXPECT_GT(p.Count(320, 480, 960, 720, water), below * 3 / 4) << "the water's surface below";
    EXPECT_EQ(p.Count(320, 480, 960, 720, WaterSky), 0) << "no underwater fog";
    Rgb teal = Near(19, 107, 117, 25);
    EXPECT_GT(p.Count(440, 330, 840, 500, teal), 600) << "the teal hull riding on it";
    // Where the hull goes into the water, wherever the swell has it on the picture: foam along it.
    int bottom = 330;
    for (int y = 330; y < 500; ++y) {
        if (p.Count(440, y, 840, y + 1, teal) > 20) bottom = y;
    }
    Rgb foam = [](int r, int g, int b) { return std::min({r, g, b}) > 190; };
    EXPECT_GT(p.Count(440, bottom - 4, 840, bottom + 16, foam), 600) << "a line of foam at the waterline, row " << bottom;
}
