// The garage's hatchback on the driving kit, driven by scripts through the real program on a flat
// 5 km strip (one plane, whose triangles rays meet exactly): the road-test figures it is tuned to,
// the speed readout and the upright reset.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/scenario/GarageFixture.h"
#include "tests/scenario/Program.h"

using json = nlohmann::json;

namespace {
constexpr int Fps = 60;      // headless frames per second
constexpr double G = 9.81;   // (m/s²)

struct CarState {
    double x = 0, y = 0, z = 0; // (m)
    double tilt = 0;            // (deg) between the car's up and the world's
    double kmh = 0;             // signed, along the car
    double speed = 0;           // (m/s) magnitude, level
    double yawRate = 0;         // (rad/s)
    std::string readout;        // the speed text on the car's screen
};

json Axis(int frame, const char* axis, double value) { return {{"frame", frame}, {"axis", axis}, {"value", value}}; }
json Flip(int frame) { return {{"frame", frame}, {"call", "flipcar"}}; }

class DriveKitTest : public ScenarioTest {
protected:
    // The fixture strip with the garage's hatchback as the player at `position` (m), rotated by
    // `euler` (deg); the start point "baspos", where the game manager puts the player, goes with it.
    void SetUp() override { Place({0, 0.05, -400}, {0, 0, 0}); }
    void Place(const json& position, const json& euler) {
        std::ifstream f(std::string(TW_SOURCE_DIR) + "/tests/scenario/kit_flat.json");
        scene_ = json::parse(f);
        std::ifstream g(std::string(TW_SOURCE_DIR) + "/assets/scenes/garage.json");
        json garage = json::parse(g);
        json car;
        for (const json& t : garage["templates"]) {
            if (t["name"] == "Hatchback") car = t;
        }
        ASSERT_FALSE(car.is_null()) << "garage.json has no Hatchback template";
        // Out of the templates and into the scene: its references follow.
        std::string text = car.dump();
        for (size_t at = 0; (at = text.find("\"templates/Hatchback", at)) != std::string::npos;) text.erase(at + 1, 10);
        car = json::parse(text);
        WithoutWheelCatalogue(car);
        car["position"] = position;
        car["rotation"] = euler;
        car["tag"] = "Player";
        scene_["objects"].push_back(car);
        for (json& o : scene_["objects"]) {
            if (o["name"] != "baspos") continue;
            o["position"] = position;
            o["rotation"] = euler;
        }
    }

    CarState Drive(const std::vector<json>& script, int frames) {
        std::string scene = Write("kit_flat.json", scene_.dump());
        json dump = Play("--headless --scene '" + scene + "'", script, frames);
        CarState s;
        const json* o = Object(dump, "Hatchback");
        if (!o) {
            ADD_FAILURE() << "no Hatchback in the dump";
            return s;
        }
        s.x = (*o)["position"][0];
        s.y = (*o)["position"][1];
        s.z = (*o)["position"][2];
        // Rotations apply Z, then X, then Y: the up vector's height is cos(x)·cos(z).
        const double rad = M_PI / 180;
        double up = std::cos((*o)["rotation"][0].get<double>() * rad) * std::cos((*o)["rotation"][2].get<double>() * rad);
        s.tilt = std::acos(std::clamp(up, -1.0, 1.0)) / rad;
        s.kmh = (*o)["vehicle"]["kmh"];
        const json& v = (*o)["velocity"];
        s.speed = std::hypot(v[0].get<double>(), v[2].get<double>());
        s.yawRate = (*o)["angularVelocity"][1];
        if (const json* r = Object(dump, "Canvas/carinput/Speed")) s.readout = (*r)["fields"]["Text"]["text"];
        return s;
    }
    // (s) the first frame at full throttle from rest at which the car reads 100 km/h, to 1/60 s.
    double ZeroToHundred() {
        int lo = 4 * Fps, hi = 16 * Fps;
        while (hi - lo > 1) {
            int mid = (lo + hi) / 2;
            (Drive({Axis(0, "Vertical", 1)}, mid).kmh >= 100 ? hi : lo) = mid;
        }
        return static_cast<double>(hi) / Fps;
    }

    json scene_;
};
} // namespace

TEST_F(DriveKitTest, HatchbackReachesAHundredInNineToElevenSeconds) {
    double t = ZeroToHundred();
    std::printf("0-100 km/h: %.2f s\n", t);
    EXPECT_GE(t, 9);
    EXPECT_LE(t, 11);
}

TEST_F(DriveKitTest, HatchbackTopSpeedIsBetween180And200) {
    CarState a = Drive({Axis(0, "Vertical", 1)}, 75 * Fps);
    CarState b = Drive({Axis(0, "Vertical", 1)}, 90 * Fps);
    std::printf("full throttle: %.1f km/h after 75 s, %.1f km/h after 90 s, %.0f m run\n", a.kmh, b.kmh, b.z + 400);
    EXPECT_GE(b.kmh, 180);
    EXPECT_LE(b.kmh, 200);
    EXPECT_LT(std::abs(b.kmh - a.kmh), 1.5) << "levelled off";
    EXPECT_LT(std::abs(b.x), 5) << "and kept straight";
    EXPECT_LT(b.tilt, 2);
    EXPECT_EQ(b.readout, std::to_string(static_cast<int>(b.kmh)) + " kmh") << "the readout shows the kit car's speed";
}

TEST_F(DriveKitTest, HatchbackCornersSteadilyAtAboutPointEightFiveG) {
    // Up to about 55 km/h, then full lock with the pedal held until the circle settles.
    std::vector<json> script = {Axis(0, "Vertical", 1), Axis(4 * Fps, "Horizontal", 1)};
    CarState early = Drive(script, 12 * Fps);
    CarState late = Drive(script, 20 * Fps);
    double g = late.speed * std::abs(late.yawRate) / G, gEarly = early.speed * std::abs(early.yawRate) / G;
    std::printf("steady circle: %.3f g at %.1f km/h (%.3f g 8 s before), leaning %.1f deg\n", g, late.speed * 3.6, gEarly,
                late.tilt);
    EXPECT_GE(g, 0.8);
    EXPECT_LE(g, 0.9);
    EXPECT_NEAR(g, gEarly, 0.02) << "steady";
    EXPECT_LT(late.tilt, 6) << "on all four wheels";
    EXPECT_LT(late.y, 0.2);
}

TEST_F(DriveKitTest, FlipcarSetsAnOverturnedCarOnItsWheelsOnceAndNeverThrowsIt) {
    Place({0, 1.2, -400}, {0, 40, 180});
    // Two presses in one frame, once it has come to rest on its roof.
    std::vector<json> script = {Flip(120), Flip(120)};
    CarState before = Drive(script, 119);
    EXPECT_GT(before.tilt, 150) << "on its roof";
    double top = 0;
    CarState s;
    for (int frames : {122, 125, 140, 200, 300}) {
        s = Drive(script, frames);
        top = std::max(top, s.y);
        EXPECT_LT(s.tilt, 2) << frames;
    }
    std::printf("reset from the roof: highest %.3f m, at rest %.3f m\n", top, s.y);
    EXPECT_LT(top, 0.2) << "set down where it lay, not thrown";
    EXPECT_LT(std::abs(s.kmh), 1);
    EXPECT_LT(std::hypot(s.x - before.x, s.z - before.z), 0.5) << "where it lay";
}

TEST_F(DriveKitTest, FlipcarInTheAirWaitsUntilTheCarHasSettled) {
    Place({0, 6, -400}, {0, 0, 100});
    std::vector<json> script = {Flip(5)};
    CarState falling = Drive(script, 30);
    EXPECT_GT(falling.y, 1) << "still in the air";
    EXPECT_GT(falling.tilt, 30) << "no reset while it falls";
    CarState settled = Drive(script, 420);
    std::printf("reset asked in the air: tilt %.1f deg at %.2f m after 7 s\n", settled.tilt, settled.y);
    EXPECT_LT(settled.tilt, 2) << "reset once it came to rest";
    EXPECT_LT(settled.y, 0.2);
    EXPECT_LT(std::abs(settled.kmh), 1);
}

TEST_F(DriveKitTest, HatchbackComesUpInTheGarageAndDrivesIntoTheFirstLevel) {
    auto click = [](int frame, const char* path) { return json{{"frame", frame}, {"click", path}}; };
    // The fourth vehicle of the selector: three times "next" from the first car.
    auto next = [](int frame) { return json{{"frame", frame}, {"call", "selectornext"}}; };
    std::vector<json> script = {click(10, "Canvas/ControlHelp/Done"), next(20), next(20), next(20),
                                click(430, "Canvas/Main/Play"),
                                click(450, "Canvas/LevelsMenu/Packs/Pack1"),
                                click(470, "Canvas/LevelList/Scroll/Levels/Level1"), Axis(780, "Vertical", 1)};
    json garage = Play("--headless", script, 420);
    const json* shown = Object(garage, "Hatchback");
    ASSERT_NE(shown, nullptr) << "the selector shows the hatchback";
    EXPECT_EQ((*shown)["tag"], "Player");
    EXPECT_EQ((*Object(garage, "GameManager"))["fields"]["GameManager"]["player"]["ref"], "Hatchback");

    json level = Play("--headless", script, 1080);
    EXPECT_EQ(level["scene"]["name"], "pack1");
    const json* car = Object(level, "Hatchback");
    ASSERT_NE(car, nullptr) << "carried into the level";
    EXPECT_EQ((*Object(level, "GameManager"))["fields"]["GameManager"]["player"]["ref"], "Hatchback");
    std::printf("5 s of throttle in level 1: %.1f km/h, %.1f m from the start\n", (*car)["vehicle"]["kmh"].get<double>(),
                (*car)["position"][2].get<double>());
    EXPECT_GT((*car)["vehicle"]["kmh"].get<double>(), 40) << "the virtual pedal drives it";
    std::vector<std::string> screens = level["screens"];
    EXPECT_NE(std::find(screens.begin(), screens.end(), "carinput"), screens.end()) << level["screens"];
}

TEST_F(DriveKitTest, ParkedInTheDriveSceneItStaysPutWhileThePlayerDrives) {
    std::ifstream f(std::string(TW_SOURCE_DIR) + "/assets/scenes/drive.json");
    std::string scene = Write("drive.json", json::parse(f).dump());
    json d = Play("--headless --scene '" + scene + "'", {Axis(0, "Vertical", 1)}, 300);
    const json* parked = Object(d, "Hatchback");
    const json* player = Object(d, "PlayerCar");
    ASSERT_TRUE(parked && player);
    EXPECT_GT((*player)["position"][2].get<double>(), 20) << "the player drove off";
    EXPECT_NEAR((*parked)["position"][0].get<double>(), 5, 0.05) << "the parked car's pedals are not the player's";
    EXPECT_NEAR((*parked)["position"][2].get<double>(), 0, 0.05);
    EXPECT_LT(std::abs((*parked)["vehicle"]["kmh"].get<double>()), 0.5);
    const json* readout = Object(d, "Canvas/carinput/Speed");
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ((*readout)["fields"]["Text"]["text"], std::to_string(static_cast<int>((*player)["vehicle"]["speed"].get<double>())) + " kmh")
        << "the readout is the player's, not the parked car's";
}
