// The water scene through the real program: the amphibious car drives down the slipway, floats,
// swims on its paddles, dives on "Water", surfaces by blowing its tanks and refills its air at the
// surface, while the camera's underwater look comes and goes; the crate and the debris float.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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
        f.under = (*cam)["underwater"]["under"];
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

    Frame up = At(2000);
    EXPECT_GT(up.depth, -1.5) << "blowing the tanks brought it up";
    EXPECT_LT(up.air, 0.95) << "which used air";
    EXPECT_FALSE(up.under);

    Frame refilled = At(2600);
    EXPECT_EQ(refilled.air, 1) << "refilled at the surface";
    EXPECT_NEAR(refilled.denscale, 1, 0.01);
    EXPECT_GT(refilled.depth, -1.5);
}
