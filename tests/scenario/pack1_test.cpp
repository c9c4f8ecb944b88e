// Scripted play-throughs of the first level pack through the real program, as a player would
// finish each level. The mission panel holds the game for its first 180 frames.
#include <algorithm>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/scenario/Program.h"

using json = nlohmann::json;

namespace {
// The path names a button as the dump's object paths do, from the canvas down, such as
// "Canvas/levelcomplete/Next".
json Click(int frame, const std::string& path) { return {{"frame", frame}, {"click", path}}; }

const std::string TaxiMoney = "Canvas/taxicomplete/Money";

// One level's scripted run. `level` is the number passed to --level, counted from 1, `what` only
// labels failures, and `frames` is how long the program runs before its dump is taken.
struct LevelPlay {
    int level;
    const char* what;
    std::vector<json> script;
    int frames;
};

// A play-through kept beside the test: {"frames": N, "steps": [timed steps]}.
LevelPlay Load(int level, const char* what) {
    std::ifstream in(std::string(TW_SOURCE_DIR) + "/tests/scenario/pack1/level" + std::to_string(level) + ".json");
    // A file that can't be opened gives the parser no input, so this throws instead of yielding an
    // empty script.
    json j = json::parse(in);
    return {level, what, j["steps"].get<std::vector<json>>(), j["frames"].get<int>()};
}

// Drives along each level's route from its own "baspos" after the 3 s briefing; timed steps only
// where a player waits or taps.
const std::vector<LevelPlay>& Plays() {
    // The files are read once, on the first call, and then shared by the tests. Keep the order:
    // tests index by position, so Plays()[5] must be level 6, Plays()[8] level 9 and the last
    // entry the pack's final level.
    static const std::vector<LevelPlay> plays = {
        Load(1, "right at the wall, left, into the green zone"),
        Load(2, "collect three bags along an S"),
        Load(3, "right at the wall, left at the next, stop and stay in the blue zone"),
        Load(4, "pass 90 km/h, turn left, stop in the red box"),
        Load(5, "three corners to the green zone against the clock"),
        Load(6, "push the crate, ram barrels after three corners"),
        Load(7, "pick the person up after two corners, drop them on the pad"),
        Load(8, "seven gates round four corners against the clock"),
        Load(9, "one fare: stop, wait, drive on, stop, then go on"),
        Load(10, "through the chicane, up the front ramp, reverse up the back one till the nose points down, up the front again"),
    };
    return plays;
}

// Runs within one test share their stored settings, so money and finished levels carry over from
// one Run to the next. Several tests rely on this, and the order of their runs matters.
class Pack1Test : public ScenarioTest {
protected:
    // Plays `level` of the pack with `script` for `frames`, keeping the settings in the test's folder.
    json Run(int level, const std::vector<json>& script, int frames) {
        SCOPED_TRACE("level " + std::to_string(level));
        return Play("--headless --scene pack1 --level " + std::to_string(level), script, frames);
    }

    // A dump without a screen list counts as having none open, so a check that a screen is closed
    // means something only once the dump is known to be complete.
    static bool Open(const json& dump, const std::string& screen) {
        return dump.contains("screens") && std::find(dump["screens"].begin(), dump["screens"].end(), screen) != dump["screens"].end();
    }
    // Needs a dump with "settings", which callers check first; a balance not stored yet reads as
    // 0.
    static int Money(const json& dump) { return dump["settings"].value("money", 0); }
    // The fare the taxi paid in this run, as its result screen shows it; 0 when no fare was made.
    static int Fare(const json& dump) {
        const json* m = Object(dump, TaxiMoney);
        // std::stoi throws if the text doesn't begin with a number, so the label has to start with
        // the amount.
        return m ? std::stoi((*m)["fields"]["Text"]["text"].get<std::string>()) : 0;
    }
    static int PlayedLevel(const json& dump) {
        // The lookup fails once the program has left the pack's scene; -1 can't be mistaken for a
        // level number.
        const json* m = Object(dump, "Levels");
        return m ? (*m)["fields"]["LevelManager"]["level"].get<int>() : -1;
    }
};
} // namespace

TEST_F(Pack1Test, EveryLevelIsCompletedByItsScriptAndPaysOnlyTheFirstTime) {
    // The balance expected so far, carried over all levels. With no fares, level 1 takes it from 0
    // to 1, its second run leaves it at 1, and level 2 takes it to 2. A fare is added on both
    // runs, since only the reward is paid once.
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
            // Finishing level n stores "lvl" n+1 as 1, and the second run must leave that in
            // place.
            EXPECT_EQ(d["settings"].value(next, 0), 1) << "run " << run;
            int reward = run == 1 ? 1 : 0;
            EXPECT_EQ(Money(d), money + reward + Fare(d)) << "run " << run << ": 1 the first time, then nothing";
            std::printf("level %d run %d: frame %d, game time %.2f s, money %d\n", p.level, run, d["frame"].get<int>(),
                        d["time"].get<double>(), Money(d));
            money = Money(d);
        }
    }
}

// At 60 frames a second the run of 2820 frames covers 180 for the panel and 42 * 60 = 2520 for the
// clock, leaving 120 for the failure to show.
TEST_F(Pack1Test, RunningOutOfTimeFailsTheLevelAndStoresNothing) {
    // Completing level 1 first puts a reward and a finished level into the settings, so the
    // comparison below would notice either a loss or an addition.
    json before = Run(1, Plays()[0].script, Plays()[0].frames);
    ASSERT_TRUE(before.contains("settings"));
    // The countdown level, left alone: 42 s on the clock after the 3 s panel.
    json d = Run(5, {}, 2820);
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
        // By frame `first.frames` the result screen is open, so its button can be clicked. The ten
        // extra frames let the new run start yet stay well inside its 180-frame panel, which is
        // why the time scale is still 0.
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

TEST_F(Pack1Test, HoldingOnlyTheThrottleCompletesNoneOfTheLaterLevels) {
    for (const LevelPlay& p : Plays()) {
        if (p.level < 3) continue;
        SCOPED_TRACE("level " + std::to_string(p.level) + ": " + p.what);
        // The throttle goes down as the briefing ends, and the run lasts as long as the full
        // script's, so a level isn't left unfinished merely for want of time.
        json d = Run(p.level, {{{"frame", 180}, {"axis", "Vertical"}, {"value", 1}}}, p.frames);
        if (!d.contains("settings")) return;
        EXPECT_FALSE(Open(d, "levelcomplete")) << "screens " << d["screens"];
    }
}

TEST_F(Pack1Test, TheTaxiLevelNeedsItsFareAndPaysIt) {
    const LevelPlay& taxi = Plays()[8];
    json d = Run(9, taxi.script, taxi.frames);
    ASSERT_TRUE(d.contains("settings"));
    EXPECT_TRUE(Open(d, "levelcomplete"));
    EXPECT_GT(Fare(d), 0) << "the results screen showed the fare";
    // This is the test's first run, so the balance starts from nothing.
    EXPECT_EQ(Money(d), 1 + Fare(d)) << "the level's reward and the fare";
    // Stopping in the first box only picks the passenger up: no fare, no completion.
    std::vector<json> half;
    for (const json& s : taxi.script) {
        // Keeps the steps before the second leg: a "drive" step ends the copy unless it is the
        // very first step. Drive, wait, drive gives drive, wait.
        if (s.contains("drive") && !half.empty()) break;
        half.push_back(s);
    }
    json h = Run(9, half, taxi.frames);
    ASSERT_TRUE(h.contains("settings"));
    // The first run's money is still in the settings, so this run is judged by its screens and not
    // by the balance.
    EXPECT_FALSE(Open(h, "levelcomplete"));
    EXPECT_FALSE(Open(h, "taxicomplete"));
}

TEST_F(Pack1Test, PushesAndPunchesComeFromTheCarsContacts) {
    // Both counters run down towards 0 as the task is done. The object is dereferenced unchecked,
    // so use this only on a level 6 dump.
    auto counts = [](const json& d) {
        const json& f = (*Object(d, "Levels/Level 6/Force"))["fields"]["ForceTask"];
        return std::make_pair(f["forcecount"].get<int>(), f["punchcount"].get<int>());
    };
    const LevelPlay& six = Plays()[5];
    // Straight on: the crate is shoved along, the barrels round the corners are never met.
    json straight = Run(6, {{{"frame", 180}, {"axis", "Vertical"}, {"value", 1}}}, six.frames);
    ASSERT_TRUE(straight.contains("settings"));
    // The push is used up at 0 while all 3 punches are still owed.
    EXPECT_EQ(counts(straight), std::make_pair(0, 3));
    json d = Run(6, six.script, six.frames);
    ASSERT_TRUE(d.contains("settings"));
    EXPECT_EQ(counts(d).first, 0);
    // From 3, a count of -1 means four barrels were hit.
    EXPECT_LE(counts(d).second, -1) << "more barrels rammed than needed: the route has margin";
}

TEST_F(Pack1Test, TheBriefingTakesTheTapsMadeWhileItHoldsTheGame) {
    // A tap on the pause button behind the briefing would leave the game paused after it.
    for (int level : {1, 6, 9}) {
        SCOPED_TRACE("level " + std::to_string(level));
        // The tap at frame 60 falls inside the panel's 180 frames, and the dump at 300 comes 120
        // frames after it closes, when the game must be running at normal speed.
        json d = Run(level, {Click(60, "Canvas/Game/Pause")}, 300);
        ASSERT_TRUE(d.contains("settings"));
        EXPECT_NEAR(d["timeScale"].get<double>(), 1, 1e-9);
    }
    // No level brings a canvas of its own, which would draw its controls over the briefing.
    std::ifstream in(std::string(TW_SOURCE_DIR) + "/assets/scenes/pack1.json");
    const json scene = json::parse(in);
    // A std::function, because the lambda has to call itself by name. Nodes without components or
    // children fall back to empty arrays.
    std::function<void(const json&, const std::string&)> walk = [&](const json& o, const std::string& path) {
        for (const json& c : o.value("components", json::array())) EXPECT_NE(c["type"], "Canvas") << path;
        for (const json& child : o.value("children", json::array())) walk(child, path + "/" + child["name"].get<std::string>());
    };
    for (const json& o : scene["objects"]) {
        // Only the levels' subtree is searched, since the scene's shared Canvas lies outside it.
        if (o["name"] == "Levels") walk(o, "Levels");
    }
}

TEST_F(Pack1Test, TheWingHintsStayHiddenForThePacksGroundCar) {
    json d = Run(1, {{{"frame", 180}, {"axis", "Vertical"}, {"value", 1}}}, 300);
    ASSERT_TRUE(d.contains("settings"));
    const json* tut = Object(d, "Canvas/FlyTutorial");
    ASSERT_NE(tut, nullptr) << "kept for a flying car";
    EXPECT_FALSE((*tut)["active"]);
    EXPECT_EQ(d["settings"].value("tutdone", 0), 0);
}

TEST_F(Pack1Test, TheBriefingNamesWhatEachLevelAsksFor) {
    struct Case {
        int level;
        const char* item;
        const char* says;
    };
    const std::vector<Case> cases = {
        {2, "bag", "Find the 3 yellow bags"},
        {6, "push", "crate"},
        {6, "punch", "Ram 3 red barrels"},
        {7, "rescue", "person"},
        {8, "route", "yellow gates"},
        {9, "taxi", "fare"},
        {10, "loop", "back up the rear one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + c.item);
        // Sixty frames with no input end while the panel is still up.
        json d = Run(c.level, {}, 60);
        ASSERT_TRUE(d.contains("settings"));
        const json* item = Object(d, std::string("Canvas/Panel/") + c.item);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE((*item)["active"]);
        // Only a fragment is matched, so the wording around it can change freely.
        EXPECT_NE((*item)["fields"]["Text"]["text"].get<std::string>().find(c.says), std::string::npos)
            << (*item)["fields"]["Text"]["text"];
    }
}
