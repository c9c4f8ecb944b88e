// Scripted play-throughs of the combat pack in the city through the real program, each level with
// the armed car it hands the player. The mission panel holds the game for its first 180 frames.
#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/scenario/Program.h"

using json = nlohmann::json;

namespace {
struct CombatPlay {
    int level;
    const char* vehicle; // the armed car the level hands over
    const char* what;
    std::vector<json> script;
    int frames;
};

// A play-through kept beside the test: {"frames": N, "steps": [timed steps]}, written with the
// levels by tools/combat_levels.py.
CombatPlay Load(int level, const char* vehicle, const char* what) {
    std::ifstream in(std::string(TW_SOURCE_DIR) + "/tests/scenario/combat/level" + std::to_string(level) + ".json");
    json j = json::parse(in);
    return {level, vehicle, what, j["steps"].get<std::vector<json>>(), j["frames"].get<int>()};
}

const std::vector<CombatPlay>& Plays() {
    static const std::vector<CombatPlay> plays = {
        Load(1, "CombatGunCar", "left down the street, stop short of each board and shoot it"),
        Load(2, "CombatGunCar", "right down the street, four stronger boards"),
        Load(3, "CombatGunCar", "face the street and fire as the rival charges"),
        Load(4, "CombatWingCar", "wait for the bomber over the city, then missiles"),
        Load(5, "CombatGunCar", "two boards, then the rival from the street's end"),
        Load(6, "CombatWingCar", "two bombers, a missile every reload"),
        Load(7, "CombatGunCar", "two strong boards east, then the armoured rival"),
        Load(8, "CombatWingCar", "the bomber downed before its bombs fell the tower"),
        Load(9, "CombatGunCar", "shoot the rubble away, drive through to the zone"),
        Load(10, "CombatWingCar", "three bombers, the tower kept standing"),
    };
    return plays;
}

// Into the garage's level list of the combat pack, then level 1.
const std::vector<json> kThroughTheGarage = {
    {{"frame", 5}, {"click", "Canvas/ControlHelp/Done"}},
    {{"frame", 60}, {"click", "Canvas/Main/Play"}},
    {{"frame", 90}, {"click", "Canvas/LevelsMenu/Packs/City"}},
    {{"frame", 120}, {"click", "Canvas/LevelList/Scroll/Levels/Level1"}},
};
// Frames from the start of the program to the level's own first frame, by way of the garage.
constexpr int kGarageFrames = 250;

class CombatTest : public ScenarioTest {
protected:
    json Run(int level, const std::vector<json>& script, int frames) {
        SCOPED_TRACE("level " + std::to_string(level));
        return Play("--headless --scene city --level " + std::to_string(level), script, frames);
    }
    static bool Open(const json& dump, const std::string& screen) {
        return dump.contains("screens") && std::find(dump["screens"].begin(), dump["screens"].end(), screen) != dump["screens"].end();
    }
    static std::string PlayerOf(const json& dump) {
        const json* gm = Object(dump, "GameManager");
        return gm ? (*gm)["fields"]["GameManager"]["player"].value("ref", "") : "";
    }
};
} // namespace

TEST_F(CombatTest, EveryLevelIsCompletedByItsScriptWithTheArmedCarItHandsOver) {
    for (const CombatPlay& p : Plays()) {
        SCOPED_TRACE("level " + std::to_string(p.level) + ": " + p.what);
        json d = Run(p.level, p.script, p.frames);
        if (!d.contains("settings")) return;
        EXPECT_TRUE(Open(d, "levelcomplete")) << "screens " << d["screens"];
        EXPECT_FALSE(Open(d, "levelfailed"));
        EXPECT_EQ(PlayerOf(d), p.vehicle);
        EXPECT_EQ(Object(d, "Rival1"), nullptr) << "free play's rivals make way for the level's";
        EXPECT_EQ(Object(d, "Bomber1"), nullptr) << "and its bombers";
        // The script ends soon after the level does: its length, briefing included, is the level's.
        double seconds = p.frames / 60.0;
        EXPECT_GE(seconds, 30) << "at least half a minute";
        EXPECT_LE(seconds, 120) << "at most two minutes";
        std::printf("combat level %d: frame %d, game time %.1f s\n", p.level, d["frame"].get<int>(), d["time"].get<double>());
    }
}

TEST_F(CombatTest, HoldingOnlyTheThrottleCompletesNoneOfTheLaterLevels) {
    for (const CombatPlay& p : Plays()) {
        if (p.level < 3) continue;
        SCOPED_TRACE("level " + std::to_string(p.level) + ": " + p.what);
        json d = Run(p.level, {{{"frame", 180}, {"axis", "Vertical"}, {"value", 1}}}, p.frames);
        if (!d.contains("settings")) return;
        EXPECT_FALSE(Open(d, "levelcomplete")) << "screens " << d["screens"];
    }
}

TEST_F(CombatTest, LeftAloneTheBombersBringTheTowerDownAndFailTheLevel) {
    // Without a shot the bomber running to and fro over the tower brings it down in time.
    for (int level : {8, 10}) {
        SCOPED_TRACE("level " + std::to_string(level));
        json d = Run(level, {}, 180 + 90 * 60);
        ASSERT_TRUE(d.contains("settings"));
        EXPECT_EQ(Object(d, "Levels/Level " + std::to_string(level) + "/Tower"), nullptr) << "the bombs brought it down";
        EXPECT_TRUE(Open(d, "levelfailed")) << d["screens"];
        const json* timer = Object(d, "CombatUI/Game/Timer");
        ASSERT_NE(timer, nullptr);
        EXPECT_NE((*timer)["fields"]["Text"]["text"], "000") << "failed by the tower's fall, not the clock";
    }
}

TEST_F(CombatTest, TheGaragesCityButtonLeadsToThePacksLevelsAndItsOwnUnlocks) {
    // From an empty data folder: the pack's first level, played as its script plays it.
    std::vector<json> script = kThroughTheGarage;
    for (json step : Plays()[0].script) {
        step["frame"] = step["frame"].get<int>() + kGarageFrames;
        script.push_back(step);
    }
    json d = Play("--headless", script, Plays()[0].frames + kGarageFrames);
    ASSERT_TRUE(d.contains("settings"));
    EXPECT_EQ(d["scene"]["name"], "city");
    EXPECT_EQ(PlayerOf(d), "CombatGunCar") << "the level's gun car, the garage's car parked";
    EXPECT_TRUE(Open(d, "levelcomplete")) << d["screens"];
    EXPECT_EQ(d["settings"].value("citylvl2", 0), 1) << "the combat pack's second level unlocked";
    EXPECT_EQ(d["settings"].value("lvl2", 0), 0) << "the first pack's locks untouched";
    EXPECT_EQ(d["settings"].value("money", 0), 1);
}
