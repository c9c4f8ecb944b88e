// Scripted play-throughs of the water pack in the harbour through the real program, each level
// with the amphibious car or the boat it hands the player. The mission panel holds the game for
// its first 180 frames.
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/scenario/PackPlay.h"

using json = nlohmann::json;

namespace {
const std::vector<PackPlay>& Plays() {
    static const std::vector<PackPlay> plays = {
        LoadPackPlay("water", 1, "down the slipway, out round the far buoy and back", "WaterCar"),
        LoadPackPlay("water", 2, "flat out up the buoyed channel", "WaterBoat"),
        LoadPackPlay("water", 3, "a slalom through five buoy gates", "WaterBoat"),
        LoadPackPlay("water", 4, "four crates adrift far apart", "WaterCar"),
        LoadPackPlay("water", 5, "the swimmer far out, brought back to the yellow mark", "Levels/Level 5/Rescue"),
        LoadPackPlay("water", 6, "tanks flooded over the basin, down to the wreck's chest, blown, back to the mooring", "WaterCar"),
        LoadPackPlay("water", 7, "the boat fetches the castaway to the yellow mark", "Levels/Level 7/Rescue"),
        LoadPackPlay("water", 8, "past 25 km/h, round and moored at the pier's berth", "WaterBoat"),
        LoadPackPlay("water", 9, "down to the anchor, along the basin's floor to the bell, up and back to the mooring", "WaterCar"),
        LoadPackPlay("water", 10, "eight buoy gates round the open sea", "WaterBoat"),
    };
    return plays;
}

class WaterPackTest : public PackTest {
protected:
    WaterPackTest() : PackTest("water") {}
    static json Scene() {
        std::ifstream in(std::string(TW_SOURCE_DIR) + "/assets/scenes/water.json");
        return json::parse(in);
    }
};

// "amphibious car" or "boat" by the driver on the vehicle a level hands over: one of the scene's
// own objects, or one of the level's group.
std::string KindOf(const json& scene, const json& group, const std::string& ref) {
    const std::string name = ref.substr(ref.rfind('/') + 1);
    const json& holders = ref.find('/') == std::string::npos ? scene["objects"] : group["children"];
    for (const json& o : holders) {
        if (o["name"] != name) continue;
        for (const json& c : o["components"]) {
            if (c["type"] == "SubCar") return "amphibious car";
            if (c["type"] == "bot") return "boat";
        }
    }
    return "no water vehicle: " + ref;
}
} // namespace

TEST_F(WaterPackTest, EveryLevelIsCompletedByItsScriptWithTheVehicleItHandsOver) {
    ExpectEveryPlayCompletesItsLevel(Plays());
}

TEST_F(WaterPackTest, HoldingOnlyTheThrottleCompletesNoneOfTheLaterLevels) {
    ExpectThrottleOnlyCompletesNonePastTheSecond(Plays());
}

TEST_F(WaterPackTest, TheGaragesWaterPackButtonLeadsToThePacksLevelsAndItsOwnUnlocks) {
    // From an empty data folder: the garage's car parked, the pack's amphibious car swims level 1.
    json d = Play("--headless", ThroughTheGarage("Water", Plays()[0]), Plays()[0].frames + kGarageFrames);
    ASSERT_TRUE(d.contains("settings"));
    EXPECT_EQ(d["scene"]["name"], "water");
    EXPECT_EQ(PlayerOf(d), "WaterCar");
    EXPECT_TRUE(Open(d, "carinput")) << "the water controls: paddles, ballast, depth and air";
    EXPECT_TRUE(Open(d, "levelcomplete")) << d["screens"];
    EXPECT_EQ(d["settings"].value("waterlvl2", 0), 1) << "the water pack's second level unlocked";
    EXPECT_EQ(d["settings"].value("lvl2", 0), 0) << "the first pack's locks untouched";
    EXPECT_EQ(d["settings"].value("money", 0), 1);
}

TEST_F(WaterPackTest, TheGaragesSwimButtonStillCarriesTheChosenCarToFreePlay) {
    json d = Play("--headless",
                  {{{"frame", 5}, {"click", "Canvas/ControlHelp/Done"}},
                   {{"frame", 60}, {"click", "Canvas/Main/Play"}},
                   {{"frame", 90}, {"click", "Canvas/LevelsMenu/Scenes/Water"}}},
                  400);
    ASSERT_TRUE(d.contains("settings"));
    EXPECT_EQ(d["scene"]["name"], "water");
    EXPECT_EQ(PlayerOf(d), "BaseCar") << "the garage's car, not one of the pack's";
    EXPECT_EQ(Object(d, "Levels"), nullptr) << "no level chosen: the level manager left";
    EXPECT_FALSE(Open(d, "levelfailed")) << "no clock runs out on free play";
    EXPECT_NEAR(d["timeScale"].get<double>(), 1, 1e-9) << "no briefing holds the game";
}

TEST_F(WaterPackTest, EveryLevelRunsAgainstTheClockWithBothWaterVehiclesAndItsFindsOutOfReachOfTheSurface) {
    // A car afloat reaches about 1.5 m under the surface: a find meant for a dive lies deeper.
    constexpr double kSurfaceReach = 3; // (m) below the water
    const json scene = Scene();
    const json* levels = nullptr;
    for (const json& o : scene["objects"]) {
        if (o["name"] == "Levels") levels = &o;
    }
    ASSERT_NE(levels, nullptr);
    ASSERT_EQ((*levels)["children"].size(), 10u);
    EXPECT_EQ((*levels)["components"][0]["LevelQuests"].size(), 10u) << "one briefing per level";
    std::set<std::string> kinds;
    int dives = 0;
    for (const json& group : (*levels)["children"]) {
        SCOPED_TRACE(group["name"].get<std::string>());
        EXPECT_FALSE(group.value("active", true)) << "only the chosen level is switched on";
        int clocks = 0;
        for (const json& o : group["children"]) {
            for (const json& c : o.value("components", json::array())) {
                clocks += c["type"] == "TimerTask";
                if (c["type"] == "LevelVehicle") kinds.insert(KindOf(scene, group, c["vehicle"]["ref"]));
                if (c["type"] != "DropTask" || o["position"][1].get<double>() > -1) continue;
                // A find on the floor: the top of its trigger stays below a swimmer's reach.
                double top = o["position"][1].get<double>();
                for (const json& col : o["components"]) {
                    if (col["type"] == "BoxCollider") top += col["size"][1].get<double>() * o["scale"][1].get<double>() / 2;
                }
                EXPECT_LT(top, -kSurfaceReach) << o["name"] << " can be touched from the surface";
                ++dives;
            }
        }
        EXPECT_EQ(clocks, 1) << "every level runs against the clock";
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"amphibious car", "boat"}));
    EXPECT_GE(dives, 3) << "the wreck's chest, the anchor and the bell";
}
