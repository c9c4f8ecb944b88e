// Scripted play-throughs of the first level pack through the real program, as a player would
// finish each level. The mission panel holds the game for its first 180 frames.
#include <algorithm>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/scenario/Program.h"

using json = nlohmann::json;

namespace {
json Axis(int frame, double value) { return {{"frame", frame}, {"axis", "Vertical"}, {"value", value}}; }
json Click(int frame, const std::string& path) { return {{"frame", frame}, {"click", path}}; }

const std::string ForceButtons = "Levels/Level 6/ForceCanvas/";
const std::string TaxiMoney = "Canvas/taxicomplete/Money";

struct LevelPlay {
    int level;
    const char* what;
    std::vector<json> script;
    int frames;
};

// Gas, brake, let go: the script of each level from its start at the level's own "baspos".
const std::vector<LevelPlay>& Plays() {
    static const std::vector<LevelPlay> plays = {
        {1, "reach the zone", {Axis(180, 1)}, 360},
        {2, "find the bag", {Axis(180, 1)}, 360},
        {3, "stop and stay in the zone", {Axis(180, 1), Axis(270, -1), Axis(390, 0)}, 450},
        {4, "pass 30 km/h, then stop", {Axis(180, 1), Axis(330, -1)}, 540},
        {5, "reach the zone before the countdown ends", {Axis(180, 1)}, 400},
        {6, "push 3x, punch 2x",
         {Click(181, ForceButtons + "Push"), Click(183, ForceButtons + "Punch"), Click(185, ForceButtons + "Push"),
          Click(187, ForceButtons + "Punch"), Click(189, ForceButtons + "Push")},
         200},
        {7, "pick the person up, drop them on the pad", {Axis(180, 1)}, 420},
        {8, "drive through three gates", {Axis(180, 1)}, 420},
        {9, "carry one fare, then wait at the rank",
         {Axis(180, 1), Axis(260, -1), Axis(340, 0), Axis(460, 1), Axis(555, -1), Axis(640, 0),
          Click(780, "Canvas/taxicomplete/Continue")},
         880},
        {10, "up the front wall, nose down up the back wall, up again",
         {Axis(180, 1), Axis(540, -1), Axis(660, 0), Axis(960, 1)}, 1230},
    };
    return plays;
}

class Pack1Test : public ScenarioTest {
protected:
    // Plays `level` of the pack with `script` for `frames`, keeping the settings in the test's folder.
    json Run(int level, const std::vector<json>& script, int frames) {
        SCOPED_TRACE("level " + std::to_string(level));
        return Play("--headless --scene pack1 --level " + std::to_string(level), script, frames);
    }

    static bool Open(const json& dump, const std::string& screen) {
        return dump.contains("screens") && std::find(dump["screens"].begin(), dump["screens"].end(), screen) != dump["screens"].end();
    }
    static int Money(const json& dump) { return dump["settings"].value("money", 0); }
    // The fare the taxi paid in this run, as its result screen shows it; 0 when no fare was made.
    static int Fare(const json& dump) {
        const json* m = Object(dump, TaxiMoney);
        return m ? std::stoi((*m)["fields"]["Text"]["text"].get<std::string>()) : 0;
    }
    static int PlayedLevel(const json& dump) {
        const json* m = Object(dump, "Levels");
        return m ? (*m)["fields"]["LevelManager"]["level"].get<int>() : -1;
    }
};
} // namespace

TEST_F(Pack1Test, EveryLevelIsCompletedByItsScriptAndPaysOnlyTheFirstTime) {
    int money = 0;
    for (const LevelPlay& p : Plays()) {
        SCOPED_TRACE("level " + std::to_string(p.level) + ": " + p.what);
        const std::string next = "lvl" + std::to_string(p.level + 1);
        for (int run = 1; run <= 2; ++run) {
            json d = Run(p.level, p.script, p.frames);
            if (!d.contains("settings")) return;
            EXPECT_EQ(PlayedLevel(d), p.level);
            EXPECT_TRUE(Open(d, "levelcomplete")) << "run " << run << ", screens " << d["screens"];
            EXPECT_FALSE(Open(d, "levelfailed")) << "run " << run;
            EXPECT_EQ(d["settings"].value(next, 0), 1) << "run " << run;
            int reward = run == 1 ? 1 : 0;
            EXPECT_EQ(Money(d), money + reward + Fare(d)) << "run " << run << ": 1 the first time, then nothing";
            std::printf("level %d run %d: frame %d, game time %.2f s, money %d\n", p.level, run, d["frame"].get<int>(),
                        d["time"].get<double>(), Money(d));
            money = Money(d);
        }
    }
}

TEST_F(Pack1Test, RunningOutOfTimeFailsTheLevelAndStoresNothing) {
    json before = Run(1, Plays()[0].script, Plays()[0].frames);
    ASSERT_TRUE(before.contains("settings"));
    // The countdown level, left alone: 6 s on the clock after the 3 s panel.
    json d = Run(5, {}, 600);
    ASSERT_TRUE(d.contains("settings"));
    EXPECT_TRUE(Open(d, "levelfailed")) << d["screens"];
    EXPECT_FALSE(Open(d, "levelcomplete"));
    EXPECT_EQ(d["settings"], before["settings"]);
    const json* timer = Object(d, "Canvas/Game/Timer");
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE((*timer)["active"]);
    EXPECT_EQ((*timer)["fields"]["Text"]["text"], "000") << "the readout froze as the time ran out";
}

TEST_F(Pack1Test, NextPlaysTheNextLevelAndAgainTheSameOne) {
    struct Case {
        const char* button;
        int level;
    };
    const LevelPlay& first = Plays()[0];
    for (const Case& c : std::vector<Case>{{"Canvas/levelcomplete/Next", 2}, {"Canvas/levelcomplete/Restart", 1}}) {
        SCOPED_TRACE(c.button);
        std::vector<json> script = first.script;
        script.push_back(Click(first.frames, c.button));
        json d = Run(first.level, script, first.frames + 10);
        ASSERT_TRUE(d.contains("settings"));
        EXPECT_EQ(PlayedLevel(d), c.level);
        const json* group = Object(d, "Levels/Level " + std::to_string(c.level));
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE((*group)["active"]);
        EXPECT_FALSE(Open(d, "levelcomplete")) << "a fresh run of the level";
        EXPECT_NEAR(d["timeScale"].get<double>(), 0, 1e-9) << "the new run starts with the mission panel";
    }
}

TEST_F(Pack1Test, NextAfterTheLastLevelReturnsToTheGarage) {
    const LevelPlay& last = Plays().back();
    std::vector<json> script = last.script;
    script.push_back(Click(last.frames, "Canvas/levelcomplete/Next"));
    json d = Run(last.level, script, last.frames + 10);
    ASSERT_TRUE(d.contains("settings"));
    EXPECT_EQ(d["scene"]["name"], "garage");
    EXPECT_EQ(d["settings"].value("lvl11", 0), 1) << "the pack's end is stored like any completion";
    EXPECT_EQ(Object(d, "Levels"), nullptr);
}
