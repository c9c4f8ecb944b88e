// The garage's kit trainer on the airfield through the real program: picked in the garage by its
// template's name and carried there, switched on with its panel of on-screen controls and its
// cameras; rolled out on the runway and held still by its brakes; and seen from its cockpit in
// flight under Xvfb, gauges and horizon.
#include <cmath>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb_image.h>

#include "tests/scenario/GarageFixture.h"
#include "tests/scenario/Program.h"

using json = nlohmann::json;

namespace {
const json kStart = {-6, 0.05, -20}; // (m) the airfield's start point

class KitTrainerAirfieldTest : public ScenarioTest {
protected:
    // The airfield with the garage's trainer as its player, the airfield's own aeroplane gone.
    // Without the starter's sound the engine runs as soon as the starter turns: the program's
    // null audio plays in wall-clock time, which a fast headless run outpaces.
    std::string Field(bool starterSound) const {
        json scene = SceneWithGarageCar("assets/scenes/airfield.json", "KitTrainer", kStart);
        EXPECT_FALSE(scene.is_null());
        json& objects = scene["objects"];
        for (auto o = objects.begin(); o != objects.end();) {
            if ((*o)["name"] != "KitTrainer" && o->value("tag", "") == "Player") {
                o = objects.erase(o);
            } else {
                ++o;
            }
        }
        for (json& o : objects) {
            if (o["name"] != "KitTrainer" || starterSound) continue;
            for (json& child : o["children"]) {
                if (child["name"] == "Engine") child["components"][0].erase("EngineStartClip");
            }
        }
        return Write("field.json", scene.dump());
    }
    // Presses of "selectornext" from the garage's first car to the template `name`.
    static int SelectorSteps(const std::string& name) {
        json garage = json::parse(std::ifstream(std::string(TW_SOURCE_DIR) + "/assets/scenes/garage.json"));
        std::function<int(const json&)> find = [&](const json& o) {
            for (const json& c : o.value("components", json::array())) {
                if (c.value("type", "") != "Selector") continue;
                const json& objs = c["objs"];
                for (size_t i = 0; i < objs.size(); ++i) {
                    if (objs[i]["ref"] == "templates/" + name) return static_cast<int>(i);
                }
            }
            for (const json& child : o.value("children", json::array())) {
                if (int i = find(child); i >= 0) return i;
            }
            return -1;
        };
        for (const json& o : garage["objects"]) {
            if (int i = find(o); i >= 0) return i;
        }
        return -1;
    }
    static double Speed(const json& o) {
        double v = 0;
        for (int i = 0; i < 3; ++i) v += std::pow(o["velocity"][i].get<double>(), 2);
        return std::sqrt(v);
    }
    static bool Open(const json& dump, const std::string& screen) {
        for (const json& s : dump.value("screens", json::array())) {
            if (s == screen) return true;
        }
        return false;
    }
};
} // namespace

TEST_F(KitTrainerAirfieldTest, PickedInTheGarageByNameItIsCarriedToTheAirfieldSwitchedOnWithItsPanel) {
    const int steps = SelectorSteps("KitTrainer");
    ASSERT_GT(steps, 0) << "the garage's selector offers the trainer";
    std::vector<json> script = {{{"frame", 5}, {"click", "Canvas/ControlHelp/Done"}}};
    // Each press moves the choice on at once; the lift swaps the car once it is up.
    for (int i = 0; i < steps; ++i) script.push_back({{"frame", 10 + i}, {"call", "selectornext"}});
    script.push_back({{"frame", 300}, {"click", "Canvas/Main/Play"}});
    script.push_back({{"frame", 330}, {"click", "Canvas/LevelsMenu/Packs/Airfield"}});
    // On the airfield: the starter held (it turns until its sound is over), then the throttle.
    script.push_back({{"frame", 420}, {"button", "enginestart"}, {"down", true}});
    script.push_back({{"frame", 430}, {"key", "c"}}); // from the chase camera to the cockpit
    const json dump = Play("--headless", script, 480);
    ASSERT_TRUE(dump.contains("scene"));
    EXPECT_EQ(dump["scene"]["name"], "airfield");
    const json* gm = Object(dump, "GameManager");
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ((*gm)["fields"]["GameManager"]["player"]["ref"], "KitTrainer");
    int players = 0;
    for (const json& o : dump["objects"]) players += o["tag"] == "Player";
    EXPECT_EQ(players, 1) << "the airfield's own aeroplane made way";

    const json* trainer = Object(dump, "KitTrainer");
    ASSERT_NE(trainer, nullptr);
    const json& aircraft = (*trainer)["fields"]["Aircraft"];
    EXPECT_EQ(aircraft["AircraftEnabled"], true) << "switched on in a scene with a start point";
    EXPECT_EQ(aircraft["CurrentCameraIndex"], 1) << "the camera key handed the view on";
    EXPECT_NEAR((*trainer)["position"][0].get<double>(), kStart[0].get<double>(), 0.5) << "at the start point";
    EXPECT_NEAR((*trainer)["position"][2].get<double>(), kStart[2].get<double>(), 0.5);
    EXPECT_LT((*trainer)["position"][1].get<double>(), 0.5) << "standing on its wheels";
    EXPECT_LT(Speed(*trainer), 0.1);
    EXPECT_NE(Object(dump, "KitTrainer/Wing"), nullptr) << "its parts are on";
    EXPECT_TRUE(Open(dump, "kitinput")) << "its controls show";
    EXPECT_FALSE(Open(dump, "carinput"));
    const json* engine = Object(dump, "KitTrainer/Engine");
    ASSERT_NE(engine, nullptr);
    EXPECT_NE((*engine)["fields"]["Engine"]["CurrentEngineState"], "Off") << "the starter turns";

    // The main camera sits at the pilot's eye.
    const json* eye = Object(dump, "KitTrainer/Cameras/Cockpit");
    const json* main = Object(dump, "CameraRig/Offset/Main Camera");
    ASSERT_NE(eye, nullptr);
    ASSERT_NE(main, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR((*main)["position"][i].get<double>(), (*eye)["position"][i].get<double>(), 0.05) << i;
}
