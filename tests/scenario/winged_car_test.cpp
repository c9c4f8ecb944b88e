// The garage's winged car through the real program on the flat strip: it drives, opens its wings
// on "setwings", takes off under the aeroplane pilot with its wheels folding flat, lands, folds its
// wings and drives on.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/scenario/GarageFixture.h"
#include "tests/scenario/Program.h"

using json = nlohmann::json;

namespace {
json Axis(int frame, double value) { return {{"frame", frame}, {"axis", "Vertical"}, {"value", value}}; }
json Wings(int frame, bool open) { return {{"frame", frame}, {"call", "setwings"}, {"args", {open}}}; }

// Full throttle from the start, wings out after two seconds, throttle back and air brakes once
// airborne, wings in after the landing and away again on the wheels.
const std::vector<json> Flight = {Axis(5, 1),      Wings(120, true), Axis(640, -0.3), Axis(1000, 0),
                                  Wings(1150, false), Axis(1250, 1)};

class WingedCarTest : public ScenarioTest {
protected:
    const json* At(int frames, json& dump) {
        json scene = SceneWithGarageCar("tests/scenario/kit_flat.json", "WingedCar", {0, 0.05, -400});
        EXPECT_FALSE(scene.is_null()) << "no WingedCar template in garage.json";
        std::string path = Write("winged.json", scene.dump());
        dump = Play("--headless --scene '" + path + "'", Flight, frames);
        const json* car = Object(dump, "WingedCar");
        EXPECT_TRUE(car) << "no WingedCar in the dump";
        return car;
    }
};
} // namespace

TEST_F(WingedCarTest, DrivesOpensItsWingsTakesOffLandsAndDrivesAgain) {
    struct Stage {
        int frame;
        const char* what;
        bool wingsOpen, pilot;
        double minHeight, maxHeight; // (m)
        double minFold, maxFold;     // (deg) the wheels' fold
        double minKmh;
    };
    std::vector<Stage> stages = {
        {100, "driving with folded wings", false, false, -0.1, 0.2, 0, 0, 15},
        {240, "rolling, the wings just open: the wheels stay down", true, true, -0.1, 0.3, 0, 0.5, 40},
        {400, "rolling with the wings open", true, true, -0.1, 0.3, 0, 0.5, 100},
        {800, "flying high, wheels folded", true, true, 15, 40, 60, 90, 80},
        {1100, "landed with the wings open", true, true, -0.1, 0.3, 0, 20, 0},
        {1500, "driving with the wings folded", false, false, -0.1, 0.3, 0, 0, 20},
    };
    for (const Stage& s : stages) {
        json dump;
        const json* car = At(s.frame, dump);
        if (!car) return;
        const json& c = *car;
        double y = c["position"][1];
        double fold = c["vehicle"]["flyrot"];
        double kmh = c["vehicle"]["kmh"];
        float want = s.wingsOpen ? 1.0f : 0.0f;
        for (const json& clip : c["wings"]["clips"]) EXPECT_EQ(clip.get<float>(), want) << s.what;
        EXPECT_EQ(c["pilot"]["enabled"], s.pilot) << s.what;
        EXPECT_GE(y, s.minHeight) << s.what;
        EXPECT_LE(y, s.maxHeight) << s.what;
        EXPECT_GE(fold, s.minFold) << s.what;
        EXPECT_LE(fold, s.maxFold) << s.what;
        EXPECT_GE(kmh, s.minKmh) << s.what;
        if (s.pilot) continue;
        // On its wheels, the drag of the garage's template, not what the flight model last set.
        EXPECT_EQ(c["fields"]["Rigidbody"]["drag"], 0) << s.what;
        EXPECT_EQ(c["fields"]["Rigidbody"]["angularDrag"], 0.05) << s.what;
    }
}

TEST_F(WingedCarTest, ChosenInTheGarageItOpensItsWingsInTheLevelItIsCarriedTo) {
    auto click = [](int frame, const char* path) { return json{{"frame", frame}, {"click", path}}; };
    // The lift takes 1.8 s down and 1.8 s up again with the next car; the winged car is the tenth.
    std::vector<json> script = {click(10, "Canvas/ControlHelp/Done")};
    for (int i = 0; i < 9; ++i) script.push_back(click(20 + 230 * i, "Canvas/Main/NextCar"));
    script.push_back(click(2110, "Canvas/Main/Play"));
    script.push_back(click(2130, "Canvas/LevelsMenu/Packs/Pack1"));
    script.push_back(click(2150, "Canvas/LevelList/Scroll/Levels/Level1"));
    script.push_back(Wings(2510, true));
    json dump = Play("--headless", script, 2930);
    EXPECT_EQ(dump["scene"]["name"], "pack1");
    const json* car = Object(dump, "WingedCar");
    ASSERT_NE(car, nullptr) << "the chosen car was carried into the level";
    EXPECT_EQ((*car)["tag"], "Player");
    for (const json& clip : (*car)["wings"]["clips"]) EXPECT_EQ(clip.get<float>(), 1) << "one call opened them";
    EXPECT_EQ((*car)["pilot"]["enabled"], true);
}
