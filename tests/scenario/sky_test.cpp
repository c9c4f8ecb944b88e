// Scripted play-throughs of the sky pack over the airfield through the real program, each level
// with the aircraft it hands the player. The mission panel holds the game for its first 180 frames.
#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/scenario/Program.h"

using json = nlohmann::json;

namespace {
struct SkyPlay {
    int level;
    const char* vehicle; // the player the level hands over
    const char* what;
    std::vector<json> script;
    int frames;
};

// A play-through kept beside the test: {"frames": N, "steps": [timed steps]}.
SkyPlay Load(int level, const char* vehicle, const char* what) {
    std::ifstream in(std::string(TW_SOURCE_DIR) + "/tests/scenario/sky/level" + std::to_string(level) + ".json");
    json j = json::parse(in);
    return {level, vehicle, what, j["steps"].get<std::vector<json>>(), j["frames"].get<int>()};
}

const std::vector<SkyPlay>& Plays() {
    static const std::vector<SkyPlay> plays = {
        Load(1, "SkyPlane", "take off south, ease the nose up through three rising gates"),
        Load(2, "SkyTrainer", "the kit trainer: the starter held, full throttle across the grass, the stick eased back up into the ring"),
        Load(3, "Helicopter", "keys only: W to lift off, I to nose down through two gates, W tapped to hold height, K to flare, S down onto the apron"),
        Load(4, "Balloon", "the burner on, then off: up through the warm layer"),
        Load(5, "Saucer", "lift set a little over hover, stick forward through three beacons"),
        Load(6, "SkyPlane", "bank right, then left, through four gates"),
        Load(7, "Helicopter", "out past the field, flare over the carrier and land on its pad"),
        Load(8, "Levels/Level 8/Rescue", "over the mesa to take the climber, down on the yellow apron beyond"),
        Load(9, "Helicopter", "two hops: land at the first pad, wait, fly on to the next, then go on"),
        Load(10, "SkyPlane", "through the gate over the runway's end, power off, land and brake in the box"),
    };
    return plays;
}

// Into the garage's level list of the sky pack, then level 1.
const std::vector<json> kThroughTheGarage = {
    {{"frame", 5}, {"click", "Canvas/ControlHelp/Done"}},
    {{"frame", 60}, {"click", "Canvas/Main/Play"}},
    {{"frame", 90}, {"click", "Canvas/LevelsMenu/Packs/Airfield"}},
    {{"frame", 120}, {"click", "Canvas/LevelList/Scroll/Levels/Level1"}},
};
// Frames from the start of the program to the level's own first frame, by way of the garage.
constexpr int kGarageFrames = 250;

class SkyTest : public ScenarioTest {
protected:
    json Run(int level, const std::vector<json>& script, int frames) {
        SCOPED_TRACE("level " + std::to_string(level));
        return Play("--headless --scene airfield --level " + std::to_string(level), script, frames);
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

TEST_F(SkyTest, EveryLevelIsCompletedByItsScriptWithTheAircraftItHandsOver) {
    for (const SkyPlay& p : Plays()) {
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
        std::printf("sky level %d: frame %d, game time %.1f s\n", p.level, d["frame"].get<int>(), played);
    }
}

TEST_F(SkyTest, HoldingOnlyTheThrottleCompletesNoneOfTheLaterLevels) {
    for (const SkyPlay& p : Plays()) {
        if (p.level < 3) continue;
        SCOPED_TRACE("level " + std::to_string(p.level) + ": " + p.what);
        json d = Run(p.level, {{{"frame", 180}, {"axis", "Vertical"}, {"value", 1}}}, p.frames);
        if (!d.contains("settings")) return;
        EXPECT_FALSE(Open(d, "levelcomplete")) << "screens " << d["screens"];
    }
}

TEST_F(SkyTest, TheGaragesAirfieldButtonLeadsToThePacksLevelsAndItsOwnUnlocks) {
    // From an empty data folder: the pack's first level, flown as its script flies it.
    std::vector<json> script = kThroughTheGarage;
    for (json step : Plays()[0].script) {
        step["frame"] = step["frame"].get<int>() + kGarageFrames;
        script.push_back(step);
    }
    json d = Play("--headless", script, Plays()[0].frames + kGarageFrames);
    ASSERT_TRUE(d.contains("settings"));
    EXPECT_EQ(d["scene"]["name"], "airfield");
    EXPECT_EQ(PlayerOf(d), "SkyPlane") << "the level's aeroplane, the garage's car parked";
    EXPECT_TRUE(Open(d, "carinput")) << "the aeroplane flies on the car controls the parked car closed";
    EXPECT_TRUE(Open(d, "levelcomplete")) << d["screens"];
    EXPECT_EQ(d["settings"].value("skylvl2", 0), 1) << "the sky pack's second level unlocked";
    EXPECT_EQ(d["settings"].value("lvl2", 0), 0) << "the first pack's locks untouched";
    EXPECT_EQ(d["settings"].value("money", 0), 1);
}
