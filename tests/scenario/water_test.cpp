// The water scene through the real program: the amphibious car drives down the slipway, floats,
// swims on its paddles, dives on "Water", surfaces by blowing its tanks and refills its air at the
// surface, while the camera's underwater look comes and goes; the crate and the debris float.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb_image.h>

#include "tests/scenario/Program.h"

using json = nlohmann::json;

namespace {
json Drive(int frame, double v) { return {{"frame", frame}, {"axis", "Vertical"}, {"value", v}}; }
json Water(int frame, double v) { return {{"frame", frame}, {"named_axis", "Water"}, {"value", v}}; }
json Paddles(int frame, bool on) { return {{"frame", frame}, {"call", "setwings"}, {"args", {on}}}; }

const std::vector<json> Outing = {Drive(5, 1),  Drive(600, 0),  Paddles(700, true), Drive(800, 1),
                                  Drive(1000, 0), Water(1000, 1), Water(1700, -1),   Water(2400, 0)};

struct Frame {
    double y = 0, z = 0, vz = 0; // (m), (m/s)
    double depth = 0, air = 0, denscale = 0;
    bool paddles = false;
    bool under = false; // the camera's underwater look
    bool fog = false, sunShadows = false;
    double far = 0; // (m) the camera's far clip
    double crateY = 0, plankY = 0;
};

class WaterSceneTest : public ScenarioTest {
protected:
    Frame At(int frames) {
        json dump = Play("--headless --scene '" + std::string(TW_SOURCE_DIR) + "/assets/scenes/water.json'", Outing, frames);
        Frame f;
        const json* car = Object(dump, "AmphiCar");
        const json* cam = Object(dump, "CameraRig/Offset/Main Camera");
        const json* crate = Object(dump, "Crate");
        const json* plank = Object(dump, "Debris/Plank0");
        if (!car || !cam || !crate || !plank) {
            ADD_FAILURE() << "the car, the camera, the crate or the first plank is missing from the dump";
            return f;
        }
        const json& v = (*car)["vehicle"];
        f.y = (*car)["position"][1];
        f.z = (*car)["position"][2];
        f.vz = (*car)["velocity"][2];
        f.depth = v["depth"];
        f.air = v["air"];
        f.denscale = v["denscale"];
        f.paddles = v["paddles"];
        const json& u = (*cam)["underwater"];
        f.under = u["under"];
        f.fog = u["fog"];
        f.sunShadows = u["sunShadows"];
        f.far = u["far"];
        f.crateY = (*crate)["position"][1];
        f.plankY = (*plank)["position"][1];
        return f;
    }
};
} // namespace

TEST_F(WaterSceneTest, TheAmphibiousCarDrivesInSwimsDivesAndSurfaces) {
    Frame afloat = At(650);
    EXPECT_GT(afloat.z, 20) << "it drove down the slipway and out";
    EXPECT_GT(afloat.depth, -1.5) << "floating, not sunk";
    EXPECT_LT(afloat.depth, 0.2);
    EXPECT_FALSE(afloat.paddles);
    EXPECT_FALSE(afloat.under);
    EXPECT_FALSE(afloat.fog) << "the harbour's own clear air";
    EXPECT_TRUE(afloat.sunShadows);
    EXPECT_EQ(afloat.far, 800);
    EXPECT_NEAR(afloat.crateY, 0, 0.6) << "the crate floats";
    EXPECT_NEAR(afloat.plankY, 0, 0.4) << "the debris floats";

    Frame swimming = At(950);
    EXPECT_TRUE(swimming.paddles);
    EXPECT_GT(swimming.vz, 5) << "the paddles push it on";
    EXPECT_GT(swimming.depth, -1.5);

    Frame down = At(1650);
    EXPECT_LT(down.depth, -4) << "flooded, it went down";
    EXPECT_NEAR(down.denscale, 0.05, 0.01);
    EXPECT_LE(down.air, 1) << "flooding full tanks leaves the air full, no more";
    EXPECT_TRUE(down.under) << "the camera followed it under";
    EXPECT_TRUE(down.fog) << "the water's fog";
    EXPECT_FALSE(down.sunShadows) << "no shadows from the sun under water";
    EXPECT_EQ(down.far, 600);

    Frame up = At(2000);
    EXPECT_GT(up.depth, -1.5) << "blowing the tanks brought it up";
    EXPECT_LT(up.air, 0.95) << "which used air";
    EXPECT_FALSE(up.under);
    EXPECT_FALSE(up.fog) << "the air's look is back at the surface";
    EXPECT_TRUE(up.sunShadows);
    EXPECT_EQ(up.far, 800);

    Frame refilled = At(2600);
    EXPECT_EQ(refilled.air, 1) << "refilled at the surface";
    EXPECT_NEAR(refilled.denscale, 1, 0.01);
    EXPECT_GT(refilled.depth, -1.5);
}

// Under the window the dived car's camera draws the scene in the water's fog: where the sky would
// be, and far off, the picture takes the water's colour (the seabed a few metres below stays in view).
TEST_F(WaterSceneTest, TheWindowShowsTheDivedCarInTheWatersFog) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    // The outing's steps at their times: a window's frames follow the clock.
    json timed = json::array();
    for (json step : Outing) {
        step["at"] = step["frame"].get<double>() / 60;
        step.erase("frame");
        timed.push_back(step);
    }
    std::filesystem::path png = dir_ / "under.png";
    std::string cmd = std::string("ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1280x720x24' '") + TW_BINARY +
                      "' --scene '" + TW_SOURCE_DIR + "/assets/scenes/water.json' --screenshot '" + png.string() +
                      "' --seconds 27.5 --script '" + Write("timed.json", timed.dump()) + "' --data-dir '" +
                      (dir_ / "data").string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(png.string().c_str(), &w, &h, &n, 3);
    ASSERT_NE(data, nullptr);
    // The water's colour, 0.38, 0.75, 0.92, in bytes.
    const int want[3] = {97, 191, 235};
    int fogged = 0, total = 0;
    for (int y = 0; y < h / 3; y += 4) {
        for (int x = w / 2 - 200; x < w / 2 + 200; x += 4) {
            const unsigned char* p = data + (static_cast<size_t>(y) * w + x) * 3;
            bool near = std::abs(p[0] - want[0]) < 30 && std::abs(p[1] - want[1]) < 30 && std::abs(p[2] - want[2]) < 30;
            fogged += near;
            ++total;
        }
    }
    EXPECT_GT(fogged, total * 3 / 4) << "above the car the sky is lost in the water's fog";
    stbi_image_free(data);
}
