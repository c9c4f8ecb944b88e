// Scripted play-throughs of the water pack in the harbour through the real program, each level
// with the amphibious car or the boat it hands the player. The mission panel holds the game for
// its first 180 frames.
#include <algorithm>
#include <fstream>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/scenario/Program.h"

using json = nlohmann::json;

namespace {
struct WaterPlay {
    int level;
    const char* vehicle; // the player the level hands over
    const char* what;
    std::vector<json> script;
    int frames;
};

// A play-through written by tools/water_levels.py: {"frames": N, "steps": [timed steps]}.
WaterPlay Load(int level, const char* vehicle, const char* what) {
    std::ifstream in(std::string(TW_SOURCE_DIR) + "/tests/scenario/water/level" + std::to_string(level) + ".json");
    json j = json::parse(in);
    return {level, vehicle, what, j["steps"].get<std::vector<json>>(), j["frames"].get<int>()};
}

const std::vector<WaterPlay>& Plays() {
    static const std::vector<WaterPlay> plays = {
        Load(1, "WaterCar", "down the slipway, out round the far buoy and back"),
        Load(2, "WaterBoat", "flat out up the buoyed channel"),
        Load(3, "WaterBoat", "a slalom through five buoy gates"),
        Load(4, "WaterCar", "four crates adrift far apart"),
        Load(5, "Levels/Level 5/Rescue", "the swimmer far out, brought back to the yellow mark"),
        Load(6, "WaterCar", "tanks flooded over the basin, down to the wreck's chest, blown, back to the mooring"),
        Load(7, "Levels/Level 7/Rescue", "the boat fetches the castaway to the yellow mark"),
        Load(8, "WaterBoat", "past 25 km/h, round and moored at the pier's berth"),
        Load(9, "WaterCar", "down to the anchor, along the basin's floor to the bell, up and back to the mooring"),
        Load(10, "WaterBoat", "eight buoy gates round the open sea"),
    };
    return plays;
}

// Into the garage's level list of the water pack, then level 1.
const std::vector<json> kThroughTheGarage = {
    {{"frame", 5}, {"click", "Canvas/ControlHelp/Done"}},
    {{"frame", 60}, {"click", "Canvas/Main/Play"}},
    {{"frame", 90}, {"click", "Canvas/LevelsMenu/Packs/Water"}},
    {{"frame", 120}, {"click", "Canvas/LevelList/Scroll/Levels/Level1"}},
};
// Frames from the start of the program to the level's own first frame, by way of the garage.
constexpr int kGarageFrames = 250;

class WaterPackTest : public ScenarioTest {
protected:
    json Run(int level, const std::vector<json>& script, int frames) {
        SCOPED_TRACE("level " + std::to_string(level));
        return Play("--headless --scene water --level " + std::to_string(level), script, frames);
    }
    static bool Open(const json& dump, const std::string& screen) {
        return dump.contains("screens") && std::find(dump["screens"].begin(), dump["screens"].end(), screen) != dump["screens"].end();
    }
    static std::string PlayerOf(const json& dump) {
        const json* gm = Object(dump, "GameManager");
        return gm ? (*gm)["fields"]["GameManager"]["player"].value("ref", "") : "";
    }
    static json Scene() {
        std::ifstream in(std::string(TW_SOURCE_DIR) + "/assets/scenes/water.json");
        return json::parse(in);
    }
};
} // namespace

TEST_F(WaterPackTest, EveryLevelIsCompletedByItsScriptWithTheVehicleItHandsOver) {
    for (const WaterPlay& p : Plays()) {
        SCOPED_TRACE("level " + std::to_string(p.level) + ": " + p.what);
        json d = Run(p.level, p.script, p.frames);
        if (!d.contains("settings")) return;
        EXPECT_TRUE(Open(d, "levelcomplete")) << "screens " << d["screens"];
        EXPECT_FALSE(Open(d, "levelfailed"));
        EXPECT_EQ(PlayerOf(d), p.vehicle);
        // The script ends soon after the level does: its game time is the level's length.
        double played = d["time"].get<double>();
        EXPECT_GE(played, 30) << "at least half a minute of play";
        EXPECT_LE(played, 120) << "at most two minutes";
        std::printf("water level %d: frame %d, game time %.1f s\n", p.level, d["frame"].get<int>(), played);
    }
}

TEST_F(WaterPackTest, HoldingOnlyTheThrottleCompletesNoneOfTheLaterLevels) {
    for (const WaterPlay& p : Plays()) {
        if (p.level < 3) continue;
        SCOPED_TRACE("level " + std::to_string(p.level) + ": " + p.what);
        json d = Run(p.level, {{{"frame", 180}, {"axis", "Vertical"}, {"value", 1}}}, p.frames);
        if (!d.contains("settings")) return;
        EXPECT_FALSE(Open(d, "levelcomplete")) << "screens " << d["screens"];
    }
}

TEST_F(WaterPackTest, TheGaragesWaterPackButtonLeadsToThePacksLevelsAndItsOwnUnlocks) {
    // From an empty data folder: the garage's car parked, the pack's amphibious car swims level 1.
    std::vector<json> script = kThroughTheGarage;
    for (json step : Plays()[0].script) {
        step["frame"] = step["frame"].get<int>() + kGarageFrames;
        script.push_back(step);
    }
    json d = Play("--headless", script, Plays()[0].frames + kGarageFrames);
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
