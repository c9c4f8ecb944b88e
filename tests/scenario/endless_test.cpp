// Scripted play-throughs of the endless pack on the tiles through the real program, each along the
// road grid from the home arch. The mission panel holds the game for its first 180 frames.
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/render/MeshShapes.h"
#include "tests/scenario/PackPlay.h"

using json = nlohmann::json;

namespace {
const std::vector<PackPlay>& Plays() {
    static const std::vector<PackPlay> plays = {
        LoadPackPlay("endless", 1, "flat out to the 1 km line", "PlayerCar"),
        LoadPackPlay("endless", 2, "five bags on the straight", "PlayerCar"),
        LoadPackPlay("endless", 3, "past 140 km/h, then stop in the box", "PlayerCar"),
        LoadPackPlay("endless", 4, "the flying car: fans out, up to 16 m and held there over two walls to the line", "EndlessFlyingCar"),
        LoadPackPlay("endless", 5, "the rotor car: braked short of the tower, the rotor up, over the roof's edge and down on its pad", "EndlessRotorCar"),
        LoadPackPlay("endless", 6, "weave past six barriers", "PlayerCar"),
        LoadPackPlay("endless", 7, "the winged car: wings open, climbing through three bags, the throttle closed down through two", "EndlessWingedCar"),
        LoadPackPlay("endless", 8, "past 160 km/h, brake for the right turn, stop in the box", "PlayerCar"),
        LoadPackPlay("endless", 9, "the kit-winged car: engine started, up through three gates, the throttle back down to the low one, up again", "EndlessKitWingedCar"),
        LoadPackPlay("endless", 10, "barriers, 150 km/h, two bags round the corner and a stop", "PlayerCar"),
    };
    return plays;
}

class EndlessTest : public PackTest {
protected:
    EndlessTest() : PackTest("endless") {}
};
} // namespace

TEST_F(EndlessTest, EveryLevelIsCompletedByItsScriptInHalfAMinuteToTwo) {
    ExpectEveryPlayCompletesItsLevel(Plays());
}

TEST_F(EndlessTest, HoldingOnlyTheThrottleCompletesNoneOfTheLaterLevels) {
    ExpectThrottleOnlyCompletesNonePastTheSecond(Plays());
}

TEST_F(EndlessTest, ABarrierStopsACarDrivenIntoIt) {
    // Straight down the road in the weaving level: the first barrier, not the clock, ends the run.
    json d = Run(6, {{{"frame", 180}, {"axis", "Vertical"}, {"value", 1}}}, 1500);
    ASSERT_TRUE(d.contains("settings"));
    const json* car = Object(d, "PlayerCar");
    ASSERT_NE(car, nullptr);
    EXPECT_LT((*car)["position"][2].get<double>(), 200) << "(m) held at the barrier across its lane";
}

TEST_F(EndlessTest, TheGaragesEndlessButtonLeadsToThePacksLevelsAndItsOwnUnlocks) {
    // From an empty data folder, with the garage's car carried over and followed by the tiles.
    json d = Play("--headless", ThroughTheGarage("Endless", Plays()[0]), Plays()[0].frames + kGarageFrames);
    ASSERT_TRUE(d.contains("settings"));
    EXPECT_EQ(d["scene"]["name"], "endless");
    const json* gm = Object(d, "GameManager");
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ((*gm)["fields"]["GameManager"]["player"]["ref"], "BaseCar");
    EXPECT_TRUE(Open(d, "levelcomplete")) << d["screens"];
    EXPECT_EQ(d["settings"].value("endlesslvl2", 0), 1) << "the endless pack's second level unlocked";
    EXPECT_EQ(d["settings"].value("lvl2", 0), 0) << "the first pack's locks untouched";
    EXPECT_EQ(d["settings"].value("money", 0), 1);
}

TEST_F(EndlessTest, WithoutAChosenLevelTheTilesAreAFreeDrive) {
    json d = Play("--headless --scene endless", {{{"frame", 1}, {"axis", "Vertical"}, {"value", 1}}}, 600);
    ASSERT_TRUE(d.contains("settings"));
    EXPECT_EQ(Object(d, "Levels"), nullptr) << "the level manager left";
    EXPECT_FALSE(Open(d, "levelcomplete"));
    EXPECT_FALSE(Open(d, "levelfailed"));
    EXPECT_NEAR(d["timeScale"].get<double>(), 1, 1e-9) << "no briefing holds the game";
}

TEST_F(EndlessTest, EveryLevelKeepsToTheRoadsWhereNoTileHasAProp) {
    // The tiles are drawn at random; only their crossroads (a 12 m road along every 100 m line)
    // are the same on every tile, so a level's zones, bags, gates and barriers stand on them.
    std::ifstream in(std::string(TW_SOURCE_DIR) + "/assets/scenes/endless.json");
    const json scene = json::parse(in);
    auto onRoad = [](double v) { return std::fabs(v - 100 * std::round(v / 100)) <= 6; };
    const json* levels = nullptr;
    for (const json& o : scene["objects"]) {
        if (o["name"] == "Levels") levels = &o;
    }
    ASSERT_NE(levels, nullptr);
    ASSERT_EQ((*levels)["children"].size(), 10u);
    EXPECT_EQ((*levels)["components"][0]["LevelQuests"].size(), 10u) << "one briefing per level";
    for (const json& group : (*levels)["children"]) {
        SCOPED_TRACE(group["name"].get<std::string>());
        EXPECT_FALSE(group.value("active", true)) << "only the chosen level is switched on";
        int clocks = 0;
        for (const json& o : group["children"]) {
            for (const json& c : o.value("components", json::array())) clocks += c["type"] == "TimerTask";
            if (o["name"] == "Route") {
                for (const json& w : o["components"][0]["waypoints"]) {
                    EXPECT_TRUE(onRoad(w[0].get<double>()) || onRoad(w[2].get<double>())) << "gate at " << w;
                }
            }
            if (!o.contains("position") || o["name"] == "Trap") continue;
            const json& at = o["position"];
            EXPECT_TRUE(onRoad(at[0].get<double>()) || onRoad(at[2].get<double>())) << o["name"] << " at " << at;
        }
        EXPECT_EQ(clocks, 1) << "every level runs against the clock";
    }
}

TEST_F(EndlessTest, EachTileDrawsItsRoadsTwelveMetresWideAndKeepsItsPlanesOnTheTile) {
    // The built-in plane is 10 m a side: a road scaled as if it were 1 m drew 120 m wide, and the
    // pool of one tile covered its neighbours' roads in blue.
    std::ifstream in(std::string(TW_SOURCE_DIR) + "/assets/scenes/endless.json");
    const json scene = json::parse(in);
    const tw::Vector3 plane = tw::MeshShapes::Plane()->bounds().size; // (m)
    std::vector<const json*> tiles;
    for (const json& o : scene["objects"]) {
        if (o["name"] == "Home") tiles.push_back(&o);
    }
    for (const json& t : scene["templates"]) tiles.push_back(&t);
    ASSERT_EQ(tiles.size(), 4u);
    for (const json* tile : tiles) {
        for (const json& part : (*tile)["children"]) {
            bool isPlane = false;
            for (const json& c : part.value("components", json::array())) isPlane |= c["type"] == "MeshFilter" && c.value("mesh", "") == "plane";
            if (!isPlane) continue;
            const std::string where = (*tile)["name"].get<std::string>() + "/" + part["name"].get<std::string>();
            const double w = plane.x * part["scale"][0].get<double>(), d = plane.z * part["scale"][2].get<double>(); // (m)
            const double x = part["position"][0].get<double>(), z = part["position"][2].get<double>();
            EXPECT_LE(std::fabs(x) + w / 2, 50.001) << where << " is " << w << " m across";
            EXPECT_LE(std::fabs(z) + d / 2, 50.001) << where << " is " << d << " m long";
            if (part["name"] == "RoadZ") EXPECT_NEAR(w, 12, 1e-3) << where;
            if (part["name"] == "RoadX") EXPECT_NEAR(d, 12, 1e-3) << where;
        }
    }
}
