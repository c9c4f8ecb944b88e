// A new player takes an armed vehicle from the garage: to the range, where it fires on the key and
// on the range's FIRE button, and to a free-play scene, where its own HUD comes with it.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/scenario/Program.h"

using nlohmann::json;

namespace {
json Click(int frame, const std::string& path) { return {{"frame", frame}, {"click", path}}; }
json Call(int frame, const std::string& action) { return {{"frame", frame}, {"call", action}}; }
json Key(int frame, const std::string& key) { return {{"frame", frame}, {"key", key}}; }

class ArmedGarageTest : public ScenarioTest {
protected:
    // The place of the vehicle `name` in the garage selector's list, as the garage file has it now.
    static int Place(const std::string& name) {
        std::ifstream f(std::string(TW_SOURCE_DIR) + "/assets/scenes/garage.json");
        const json garage = json::parse(f);
        int index = -1, at = 0;
        for (const json& o : garage["objects"]) {
            if (o["name"] != "CarSelector") continue;
            for (const json& ref : o["components"][0]["objs"]) {
                if (ref["ref"] == "templates/" + name) index = at;
                ++at;
            }
        }
        EXPECT_GE(index, 0) << name << " is not in the garage's selector";
        return index;
    }
    // Steps the selector on from frame `from` until `name` is the one coming up on the lift.
    static void Choose(std::vector<json>& steps, const std::string& name, int from) {
        for (int i = 0; i < Place(name); ++i) steps.push_back(Call(from + i, "selectornext"));
    }
    // The garage's steps from the first start to the vehicle `name` on the lift.
    static std::vector<json> ToLift(const std::string& name) {
        std::vector<json> steps = {Click(10, "Canvas/ControlHelp/Done")};
        Choose(steps, name, 20);
        return steps;
    }
    // From the garage's first start with `name` on the lift into the scene behind `button` of the
    // levels menu (its row and name, "Packs/Range"); `then` follows, its frames counted from the scene's start.
    static std::vector<json> Trip(const std::string& name, const std::string& button, std::vector<json> then) {
        std::vector<json> steps = ToLift(name);
        steps.push_back(Click(TripOut, "Canvas/Main/Play"));
        steps.push_back(Click(TripOut + 20, "Canvas/LevelsMenu/" + button));
        for (json& s : then) {
            s["frame"] = s["frame"].get<int>() + Arrive;
            steps.push_back(s);
        }
        return steps;
    }
    static int Count(const json& dump, const std::string& prefix) {
        int n = 0;
        for (const json& o : dump["objects"]) {
            if (o["path"].get<std::string>().rfind(prefix, 0) == 0) ++n;
        }
        return n;
    }
    static bool Active(const json& dump, const std::string& path) {
        const json* o = Object(dump, path);
        return o && (*o)["active"].get<bool>();
    }
    static constexpr int TripOut = 260; // the lift is back down with the vehicle
    static constexpr int Arrive = 310;  // the scene has loaded
};
} // namespace

TEST_F(ArmedGarageTest, TheGunCarFiresOnTheRangeByKeyAndByTheFireButton) {
    // Straight ahead of the start stands the barrier, 70 m out: each shot leaves a hole in it.
    json d = Play("--headless", Trip("GunCar", "Packs/Range", {Key(30, "Left Shift"), Click(50, "Canvas/Game/Fire")}), Arrive + 70);
    ASSERT_EQ(d["scene"]["name"], "range");
    EXPECT_EQ(Object(d, "ArmedCar"), nullptr) << "the range's own car gave way";
    EXPECT_EQ(Object(d, "GameManager")->at("fields").at("GameManager").at("player").at("ref"), "GunCar");
    EXPECT_EQ(Count(d, "Barrier/ArmsHole"), 2) << "one hole for the key, one for the button";
    EXPECT_FALSE(Active(d, "GunCar/Hud/Screen")) << "the range's own FIRE button is the only one";
}

TEST_F(ArmedGarageTest, TheWingedCarsMissileDownsTheCrossingDrone) {
    json d = Play("--headless", Trip("MissileWingCar", "Packs/Range", {Key(30, "Left Shift")}), Arrive + 330);
    ASSERT_EQ(d["scene"]["name"], "range");
    EXPECT_EQ(Object(d, "Drone"), nullptr) << "the missile catches the drone crossing at 20 m/s, 200 m out";
    const json* body = Object(d, "MissileWingCar/Body");
    ASSERT_NE(body, nullptr) << "the winged car is on the range";
}

TEST_F(ArmedGarageTest, AnUnarmedCarLeavesTheRangeItsOwnArmedCar) {
    json d = Play("--headless", Trip("BaseCar", "Packs/Range", {Call(30, "firefuze")}), Arrive + 60);
    ASSERT_EQ(d["scene"]["name"], "range");
    EXPECT_NE(Object(d, "ArmedCar"), nullptr);
    EXPECT_EQ(Object(d, "Crates/Charge"), nullptr) << "the range car's gun sets the charge off";
}

TEST_F(ArmedGarageTest, InAFreePlaySceneTheHudComesWithTheCar) {
    json garage = Play("--headless", ToLift("GunCar"), TripOut);
    ASSERT_NE(Object(garage, "GunCar"), nullptr);
    EXPECT_FALSE(Active(garage, "GunCar/Hud/Screen")) << "no FIRE button over the garage";

    json d = Play("--headless", Trip("GunCar", "Scenes/Drive", {Click(30, "GunCar/Hud/Screen/Fire")}), Arrive + 40);
    ASSERT_EQ(d["scene"]["name"], "drive");
    EXPECT_TRUE(Active(d, "GunCar/Hud/Screen"));
    const json* gun = Object(d, "GunCar/Gun");
    ASSERT_NE(gun, nullptr);
    EXPECT_GT(gun->at("fields").at("Weapon").at("FireTimeStamp").get<float>(), 0) << "the button fired the gun";
    EXPECT_EQ(Object(d, "GunCar/Hud/Screen/Cool")->at("fields").at("Text").at("text"), "READY");
}

TEST_F(ArmedGarageTest, BackToTheGarageAndOutAgainTheGunStillShoots) {
    // The second garage's templates go when it unloads; the gun finds the kept ones by name.
    std::vector<json> steps = Trip("GunCar", "Packs/Range", {Key(30, "back")});
    const int second = Arrive + 60; // in the garage again, the base car on the lift
    Choose(steps, "GunCar", second);
    steps.push_back(Click(second + TripOut - 20, "Canvas/Main/Play"));
    steps.push_back(Click(second + TripOut, "Canvas/LevelsMenu/Packs/Range"));
    steps.push_back(Key(second + Arrive, "Left Shift"));
    json d = Play("--headless", steps, second + Arrive + 20);
    ASSERT_EQ(d["scene"]["name"], "range");
    EXPECT_NE(Object(d, "GunCar"), nullptr);
    EXPECT_EQ(Count(d, "Barrier/ArmsHole"), 1);
}

TEST_F(ArmedGarageTest, TheGunCarCrashedOutOnTheRangeStartsAgainWhole) {
    // Full throttle into the barrier 70 m ahead, back off, and again, until the life runs out.
    std::vector<json> drive = {{{"frame", 10}, {"axis", "Vertical"}, {"value", 1}}};
    int frame = 450;
    for (int i = 0; i < 4; ++i) {
        drive.push_back({{"frame", frame}, {"axis", "Vertical"}, {"value", -1}});
        drive.push_back({{"frame", frame + 180}, {"axis", "Vertical"}, {"value", 0}});
        drive.push_back({{"frame", frame + 240}, {"axis", "Vertical"}, {"value", 1}});
        frame += 720;
    }
    json over = Play("--headless", Trip("GunCar", "Packs/Range", drive), Arrive + frame + 10);
    EXPECT_LT(Object(over, "GunCar/Body")->at("fields").at("CarDamage").at("can").get<float>(), 0);
    const json ended = over["screens"];
    ASSERT_NE(std::find(ended.begin(), ended.end(), "GameOver"), ended.end()) << ended;
    drive.push_back(Click(frame + 20, "Canvas/GameOver/Again"));
    json d = Play("--headless", Trip("GunCar", "Packs/Range", drive), Arrive + frame + 40);
    ASSERT_EQ(d["scene"]["name"], "range");
    const json* body = Object(d, "GunCar/Body");
    ASSERT_NE(body, nullptr) << "the carried car is on the range again";
    EXPECT_EQ(body->at("fields").at("CarDamage").at("can"), 300) << "with its whole life";
    const json screens = d["screens"];
    EXPECT_NE(std::find(screens.begin(), screens.end(), "Game"), screens.end()) << screens;
}
