// A player's first session from the garage through the real program: pick the second car, paint
// it, buy it a wheel, start the first level of the pack; then a second session with the same data.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/scenario/Program.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {
json Click(int frame, const std::string& path) { return {{"frame", frame}, {"click", path}}; }

class GarageTest : public ScenarioTest {
protected:
    // The settings file the program opens, made by another writer (the sqlite3 tool) with these ints in it.
    void Seed(const std::vector<std::pair<std::string, int>>& ints) {
        std::string sql = "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL CHECK(type IN "
                          "('int','float','string')), value);";
        for (const auto& [key, value] : ints) {
            sql += " INSERT INTO settings VALUES('" + key + "', 'int', " + std::to_string(value) + ");";
        }
        fs::create_directories(dir_ / "data");
        std::string cmd = "sqlite3 '" + (dir_ / "data" / "settings.db").string() + "' \"" + sql + "\"";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }

    static bool Active(const json& dump, const std::string& path) {
        const json* o = Object(dump, path);
        return o && (*o)["active"].get<bool>();
    }
    static double Distance(const json& a, const json& b) {
        double s = 0;
        for (int i = 0; i < 3; ++i) s += (a[i].get<double>() - b[i].get<double>()) * (a[i].get<double>() - b[i].get<double>());
        return std::sqrt(s);
    }
};
} // namespace

TEST_F(GarageTest, ChosenPaintedCarWithBoughtWheelsDrivesIntoLevelOneAndIsKeptForNextTime) {
    Seed({{"money", 50}});
    // The lift takes 1.8 s down and 1.8 s up again with the next car.
    const std::vector<json> first = {
        Click(10, "Canvas/ControlHelp/Done"),
        Click(20, "Canvas/Main/NextCar"),
        Click(250, "Canvas/Main/Paint"),
        Click(270, "Canvas/PaintMenu/BodyPaint/Red"),
        Click(280, "Canvas/PaintMenu/Back"),
        Click(300, "Canvas/Main/Wheels"),
        Click(320, "Canvas/WheelsMenu/WheelRow/Sport"),
        Click(330, "Canvas/WheelsMenu/BuyPanel/Buy"),
        Click(340, "Canvas/WheelsMenu/Back"),
        Click(360, "Canvas/Main/Play"),
        Click(380, "Canvas/LevelsMenu/Packs/Pack1"),
        Click(400, "Canvas/LevelList/Scroll/Levels/Level1"),
    };
    json d = Play("--headless", first, 700);
    ASSERT_TRUE(d.contains("settings"));
    EXPECT_EQ(d["scene"]["name"], "pack1");
    const json& s = d["settings"];
    EXPECT_EQ(s.value("money", -1), 45) << "2 for the red paint, 3 for the sport wheels";
    EXPECT_EQ(s.value("cRGBA(0.850, 0.120, 0.100, 1.000)", 0), 1) << "the red paint is owned";
    EXPECT_EQ(s.value("Car__Color", ""), "0.85,0.12,0.10");
    EXPECT_EQ(s.value("mwPoliceCar1", 0), 1) << "the sport wheels belong to the police car";
    EXPECT_EQ(s.value("pwh", 0), 1);

    const json* gm = Object(d, "GameManager");
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ((*gm)["fields"]["GameManager"]["player"]["ref"], "PoliceCar");
    const json* car = Object(d, "PoliceCar");
    const json* start = Object(d, "Levels/Level 1/baspos");
    ASSERT_TRUE(car && start);
    EXPECT_EQ((*car)["tag"], "Player");
    EXPECT_LT(Distance((*car)["position"], (*start)["position"]), 0.2) << "the carried car settles at the start point";
    EXPECT_EQ(Object(d, "PackCar"), nullptr) << "the level's own car gave way";
    EXPECT_TRUE(Active(d, "PoliceCar/WheelFL/WheelSport"));
    const json* body = Object(d, "PoliceCar/Body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ((*body)["fields"]["MeshRenderer"]["materials"][0]["color"], json({0.85, 0.12, 0.1, 1})) << "painted red";
    std::vector<std::string> screens = d["screens"];
    EXPECT_NE(std::find(screens.begin(), screens.end(), "carinput"), screens.end()) << d["screens"];

    // Back in the garage with the same data: the purchases hold and the help guide is not shown again.
    json again = Play("--headless",
                      {Click(10, "Canvas/Main/NextCar"), Click(250, "Canvas/Main/Wheels"),
                       Click(270, "Canvas/WheelsMenu/WheelRow/Sport")},
                      300);
    ASSERT_TRUE(again.contains("settings"));
    EXPECT_EQ(again["scene"]["name"], "garage");
    EXPECT_EQ(again["settings"], s);
    EXPECT_FALSE(Active(again, "Canvas/ControlHelp"));
    EXPECT_TRUE(Active(again, "PoliceCar/WheelFL/WheelSport")) << "the fitted wheels are mounted again";
    EXPECT_FALSE(Active(again, "Canvas/WheelsMenu/BuyPanel")) << "an owned wheel is not offered again";
}

TEST_F(GarageTest, RescueLevelHandsOverItsCarrierAndTheGarageCarDrivesTheNextLevel) {
    Seed({{"lvl7", 1}});
    std::vector<json> script = {
        Click(10, "Canvas/ControlHelp/Done"),
        Click(20, "Canvas/Main/Play"),
        Click(40, "Canvas/LevelsMenu/Packs/Pack1"),
        Click(60, "Canvas/LevelList/Scroll/Levels/Level7"),
    };
    // The level's own play-through, shifted to where the level scene starts (about frame 122).
    std::ifstream in(std::string(TW_SOURCE_DIR) + "/tests/scenario/pack1/level7.json");
    const json level7 = json::parse(in);
    const int shift = 122, end = level7["frames"].get<int>() + shift;
    for (json step : level7["steps"]) {
        step["frame"] = step["frame"].get<int>() + shift;
        script.push_back(step);
    }
    json d = Play("--headless", script, end);
    ASSERT_TRUE(d.contains("settings"));
    std::vector<std::string> screens = d["screens"];
    EXPECT_NE(std::find(screens.begin(), screens.end(), "levelcomplete"), screens.end()) << d["screens"];
    EXPECT_EQ(d["settings"].value("lvl8", 0), 1);
    const json* gm = Object(d, "GameManager");
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ((*gm)["fields"]["GameManager"]["player"]["ref"], "Levels/Level 7/Rescue");
    EXPECT_FALSE(Active(d, "BaseCar")) << "the garage car waits while the carrier plays";
    EXPECT_NE(Object(d, "Levels/Level 7/Drop/Person"), nullptr) << "the person rode on the carrier to the pad";

    script.push_back(Click(end, "Canvas/levelcomplete/Next"));
    json next = Play("--headless", script, end + 40);
    ASSERT_TRUE(next.contains("settings"));
    const json* gm2 = Object(next, "GameManager");
    ASSERT_NE(gm2, nullptr);
    EXPECT_EQ((*gm2)["fields"]["GameManager"]["player"]["ref"], "BaseCar");
    EXPECT_EQ((*Object(next, "Levels"))["fields"]["LevelManager"]["level"], 8);
    ASSERT_TRUE(Active(next, "BaseCar"));
    EXPECT_EQ((*Object(next, "BaseCar"))["tag"], "Player");
    EXPECT_LT(Distance((*Object(next, "BaseCar"))["position"], (*Object(next, "Levels/Level 8/baspos"))["position"]), 0.2);
    int inputs = 0;
    for (const json& o : next["objects"]) inputs += o["fields"].contains("CrossInput");
    EXPECT_EQ(inputs, 1) << "one input blackboard however many scenes were loaded";
}
