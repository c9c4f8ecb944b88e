// The shipped cars through the real program: which car answers the controls, the roll stabiliser's
// view of the ground and the gear-change click.
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/scenario/Program.h"

using json = nlohmann::json;

namespace {
class VehiclesTest : public ScenarioTest {
protected:
    void SetUp() override {
        std::ifstream in(std::string(TW_SOURCE_DIR) + "/assets/scenes/drive.json");
        drive_ = json::parse(in);
    }
    json& SceneObject(const std::string& name) {
        for (json& o : drive_["objects"]) {
            if (o["name"] == name) return o;
        }
        throw std::runtime_error("drive.json has no object " + name);
    }
    // The drive scene (as edited) after `frames` of `script`.
    json Drive(const std::vector<json>& script, int frames) {
        return Play("--headless --scene '" + Write("drive.json", drive_.dump()) + "'", script, frames);
    }
    static json Axis(int frame, const char* axis, double value) {
        return {{"frame", frame}, {"axis", axis}, {"value", value}};
    }
    static double Roll(const json& o) { return std::fmod(o["rotation"][2].get<double>() + 540.0, 360.0) - 180.0; }

    json drive_;
};
} // namespace

TEST_F(VehiclesTest, OnlyTheCarInPlayAnswersTheWingsSwitch) {
    // The base car is the player; the flying car is parked beside it.
    json d = Drive({{{"frame", 30}, {"click", "Canvas/carinput/Wings"}}}, 240);
    const json* parked = Object(d, "FlyingCar");
    ASSERT_NE(parked, nullptr);
    const json& v = (*parked)["vehicle"];
    EXPECT_FALSE(v["flying"]) << "the parked flying car stays on its wheels";
    EXPECT_NEAR(v["wheelangle"].get<double>(), 0, 1e-3);
    EXPECT_FALSE(v.value("turbine", true)) << "and its turbine stays silent";
}

TEST_F(VehiclesTest, RollStabiliserSeesTheRoadUnderTheDrivenCar) {
    // Sampled through a 5 s run at full throttle on the flat.
    int seen = 0, samples = 0;
    for (int frame = 60; frame <= 330; frame += 30) {
        json d = Drive({Axis(0, "Vertical", 1)}, frame);
        const json* car = Object(d, "PlayerCar");
        ASSERT_NE(car, nullptr);
        const json& probe = (*car)["vehicle"]["probe"];
        ++samples;
        if (probe.is_number()) {
            ++seen;
            EXPECT_LT(probe.get<double>(), 1) << "frame " << frame << ": the road just below the car";
        }
    }
    std::printf("the stabiliser saw the road in %d of %d samples\n", seen, samples);
    EXPECT_GE(seen, samples - 2);
}

TEST_F(VehiclesTest, CarLeftOnItsSideRightsItself) {
    for (double roll : {60.0, 90.0, -90.0, 120.0}) {
        SceneObject("baspos")["position"] = {0, 1, 0};
        SceneObject("baspos")["rotation"] = {0, 0, roll};
        json d = Drive({}, 360);
        const json* car = Object(d, "PlayerCar");
        ASSERT_NE(car, nullptr);
        EXPECT_LT(std::abs(Roll(*car)), 3) << "dropped rolled " << roll << " degrees";
        EXPECT_LT((*car)["position"][1].get<double>(), 0.2) << "on its wheels";
    }
}

TEST_F(VehiclesTest, GearChangeClickPlaysOnTheMovingCar) {
    // The base car changes into second gear at 25 km/h, about 1.7 s into a full-throttle start;
    // the click lasts 0.03 s.
    for (int frame = 90; frame <= 130; ++frame) {
        json d = Drive({Axis(0, "Vertical", 1)}, frame);
        const json* click = nullptr;
        for (const json& o : d["objects"]) {
            std::string path = o["path"];
            if (path.ends_with("One Shoot") && o.value("/fields/AudioSource/clip"_json_pointer, std::string()) == "Click") {
                click = &o;
            }
        }
        if (!click) continue;
        EXPECT_EQ((*click)["path"], "PlayerCar/Engine/One Shoot") << "the click rides on the engine";
        const json* engine = Object(d, "PlayerCar/Engine");
        ASSERT_NE(engine, nullptr);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR((*click)["position"][i].get<double>(), (*engine)["position"][i].get<double>(), 1e-3) << "axis " << i;
        }
        return;
    }
    FAIL() << "no gear-change click in the first 130 frames";
}
