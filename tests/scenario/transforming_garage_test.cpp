// A new player picks a transforming car in the garage and plays it in its scene: the amphibious car
// floats in the harbour although the garage has no water, and the kit-winged car takes off from the
// drive scene's field.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/scenario/GarageFixture.h"
#include "tests/scenario/Program.h"

using json = nlohmann::json;

namespace {
json Click(int frame, const std::string& path) { return {{"frame", frame}, {"click", path}}; }
json Axis(int frame, double v) { return {{"frame", frame}, {"axis", "Vertical"}, {"value", v}}; }

// The player's object at `path`: a scene may hold a parked car of the same name.
const json* PlayerAt(const json& dump, const std::string& path) {
    for (const json& o : dump["objects"]) {
        if (o["path"] == path && o["tag"] == "Player") return &o;
    }
    return nullptr;
}

// The lift takes 1.8 s down and 1.8 s up again with the next car.
constexpr int TapEvery = 230; // (frames)

// Picks `car` and taps the scene button `scene`; returns the script and the frame the scene is in.
std::vector<json> Pick(const std::string& car, const std::string& scene, int& loaded) {
    std::vector<json> script = {Click(10, "Canvas/ControlHelp/Done")};
    int taps = NextCarTaps(car);
    EXPECT_GE(taps, 0) << "the garage's selector does not offer " << car;
    int frame = 20;
    for (int i = 0; i < taps; ++i, frame += TapEvery) script.push_back(Click(frame, "Canvas/Main/NextCar"));
    frame += 20;
    script.push_back(Click(frame, "Canvas/Main/Play"));
    script.push_back(Click(frame + 20, "Canvas/LevelsMenu/Scenes/" + scene));
    loaded = frame + 40;
    return script;
}
} // namespace

class TransformingGarageTest : public ScenarioTest {};

TEST_F(TransformingGarageTest, TheAmphibiousCarFromTheGarageFloatsInTheHarbour) {
    int at = 0;
    std::vector<json> script = Pick("AmphiCar", "Water", at);
    script.push_back(Axis(at + 5, 1));
    script.push_back(Axis(at + 600, 0));
    json dump = Play("--headless", script, at + 650);
    EXPECT_EQ(dump["scene"]["name"], "water");
    const json* car = Object(dump, "AmphiCar");
    const json* body = Object(dump, "AmphiCar/Body");
    ASSERT_TRUE(car && body) << "the chosen car was carried into the harbour";
    EXPECT_EQ((*car)["tag"], "Player");
    int cars = 0;
    for (const json& o : dump["objects"]) cars += o["path"] == "AmphiCar";
    EXPECT_EQ(cars, 1) << "the harbour's own car made way for the chosen one";
    ASSERT_TRUE((*body)["fields"].contains("Buoyancy")) << "made in the dry garage, it kept its buoyancy";
    EXPECT_FALSE((*car)["vehicle"]["paddles"]) << "it came on its wheels, not with the garage's paddles out";
    EXPECT_GT((*car)["position"][2].get<double>(), 20) << "it drove down the slipway and out";
    EXPECT_GT((*car)["vehicle"]["depth"].get<double>(), -1.5) << "floating, not sunk";
    EXPECT_LT((*car)["vehicle"]["depth"].get<double>(), 0.2);
}

TEST_F(TransformingGarageTest, TheKitWingedCarFromTheGarageTakesOffFromTheDriveField) {
    int at = 0;
    std::vector<json> script = Pick("KitWingedCar", "Drive", at);
    script.push_back(Axis(at + 5, 1));
    script.push_back({{"frame", at + 120}, {"click", "Canvas/carinput/Wings"}});
    script.push_back({{"frame", at + 130}, {"button", "enginestart"}, {"down", true}});
    script.push_back({{"frame", at + 140}, {"button", "enginestart"}, {"down", false}});
    json dump = Play("--headless", script, at + 740);
    EXPECT_EQ(dump["scene"]["name"], "drive");
    const json* car = PlayerAt(dump, "KitWingedCar");
    ASSERT_NE(car, nullptr) << "the chosen car was carried into the drive scene";
    EXPECT_EQ((*car)["fields"]["Aircraft"]["AircraftEnabled"], true) << "the wings switch opened them";
    EXPECT_GT((*car)["position"][1].get<double>(), 2) << "airborne";
    EXPECT_LT((*car)["position"][2].get<double>(), 300) << "before the field's end";
    const json* readout = Object(dump, "Canvas/carinput/Speed");
    ASSERT_NE(readout, nullptr);
    std::string kmh = (*readout)["fields"]["Text"]["text"];
    EXPECT_GT(std::atoi(kmh.c_str()), 100) << "the speed readout follows the carried car: \"" << kmh << "\"";
}
