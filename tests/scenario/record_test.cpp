// --record: what the player did, written as a script, repeats the run exactly when replayed
// headless with the same seed, whether it was played headless or in a window.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/scenario/Program.h"

using json = nlohmann::json;

namespace {
class RecordTest : public ScenarioTest {
protected:
    // The --dump file of a run, or a discarded value.
    static json ReadDump(const std::string& path) {
        std::ifstream in(path);
        return json::parse(in, nullptr, false);
    }
    static json ReadSteps(const std::string& path) {
        std::ifstream in(path);
        return json::parse(in, nullptr, false);
    }
    // Replays `record` headless in a settings folder of its own; the dump it wrote.
    json Replay(const std::string& args, const std::string& record, int frames) {
        std::string dump = (dir_ / "replay.json").string();
        ProgramRun run = RunTiltwing("--data-dir '" + (dir_ / "replay-data").string() + "' --headless " + args + " --script '" +
                                         record + "' --frames " + std::to_string(frames) + " --dump '" + dump + "'",
                                     dir_.path());
        EXPECT_EQ(run.status, 0) << run.err;
        return ReadDump(dump);
    }
    static bool Has(const json& steps, const char* action) {
        for (const json& s : steps) {
            if (s.contains(action)) return true;
        }
        return false;
    }
    // The first few changes that turn one dump into the other, as JSON pointers and values.
    static std::string FirstDifferences(const json& from, const json& to) {
        json patch = json::diff(from, to);
        if (patch.size() > 3) patch.erase(patch.begin() + 3, patch.end());
        return patch.dump();
    }
    static const json* Player(const json& dump) {
        for (const json& o : dump["objects"]) {
            if (o["tag"] == "Player") return &o;
        }
        return nullptr;
    }
};

// Keys held and tapped, a drive (its pedal and wheel), tilt, the on-screen brake pressed by a
// finger, a click on the pause button, the calls and virtual input a script makes, and the keys
// whose levels and buttons the platform keeps (the held throttle, the wheel brake, the tanks).
const char* kSession = R"([
  {"frame": 5, "key": "w", "down": true},
  {"frame": 200, "drive": [[0, -120, 45], [90, -119]], "speed": 60},
  {"frame": 300, "key": "d"},
  {"frame": 320, "tilt": [0.2, 0, -1]},
  {"frame": 330, "pointer": "Canvas/carinput/Brake", "down": true},
  {"frame": 360, "pointer": "Canvas/carinput/Brake", "down": false},
  {"frame": 400, "click": "Canvas/Game/Pause"},
  {"frame": 430, "call": "pause"},
  {"frame": 450, "named_axis": "Pitch", "value": 0.5},
  {"frame": 460, "key": "w", "down": false},
  {"frame": 470, "key": "pageup", "down": true},
  {"frame": 490, "key": "pageup", "down": false},
  {"frame": 500, "key": "b", "down": true},
  {"frame": 510, "key": "j"}
])";
} // namespace

TEST_F(RecordTest, AHeadlessRunReplaysFromItsRecordingToTheSameDump) {
    std::string script = Write("session.json", kSession);
    std::string record = (dir_ / "record.json").string(), dump = (dir_ / "played.json").string();
    ProgramRun run = Tiltwing("--headless --scene pack1 --level 1 --script '" + script + "' --record '" + record +
                              "' --frames 600 --dump '" + dump + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    json played = ReadDump(dump), steps = ReadSteps(record);
    ASSERT_FALSE(played.is_discarded());
    ASSERT_TRUE(steps.is_array()) << "a script file";
    for (const char* action : {"key", "axis", "tilt", "pointer", "click", "call", "named_axis", "device_button"}) {
        EXPECT_TRUE(Has(steps, action)) << action;
    }
    EXPECT_FALSE(Has(steps, "drive")) << "a drive is kept as the pedal and wheel it worked";
    json replayed = Replay("--scene pack1 --level 1", record, 600);
    ASSERT_FALSE(replayed.is_discarded());
    EXPECT_EQ(replayed, played);
    const json* car = Player(played);
    ASSERT_NE(car, nullptr);
    EXPECT_GT((*car)["position"][2].get<double>(), -190) << "the recorded input moved the car from its start at z -200";
}

TEST_F(RecordTest, AWindowedSessionReplaysHeadlessToTheSameDump) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    struct Case {
        const char* name;
        const char* args;    // of both runs
        const char* window;  // --window of the recording
        const char* heap;    // GLIBC_TUNABLES of the recording: a window's threads lay the heap out anew each run
        const char* scene;   // where the session ends
        int frames;
        const char* steps;
    };
    const Case cases[] = {
        // Through the garage to the first level, then the keyboard, the on-screen brake and a tilt key.
        {"the garage and a drive", "", "1280x720", "", "pack1", 600, R"([
          {"frame": 5, "click": "Canvas/ControlHelp/Done"},
          {"frame": 60, "click": "Canvas/Main/Play"},
          {"frame": 90, "click": "Canvas/LevelsMenu/Packs/Pack1"},
          {"frame": 120, "click": "Canvas/LevelList/Scroll/Levels/Level1"},
          {"frame": 420, "key": "w", "down": true},
          {"frame": 480, "key": "d", "down": true},
          {"frame": 500, "key": "d", "down": false},
          {"frame": 520, "pointer": "Canvas/carinput/Brake", "down": true},
          {"frame": 540, "pointer": "Canvas/carinput/Brake", "down": false},
          {"frame": 560, "key": "f", "down": true}
        ])"},
        // Aircraft of several colliders each, their compounds built where another heap put them.
        {"the airfield's planes", "--scene airfield --level 1", "320x180", "glibc.malloc.tcache_count=0:glibc.malloc.mmap_threshold=4096",
         "airfield", 200, R"([
          {"frame": 30, "key": "w", "down": true},
          {"frame": 150, "key": "w", "down": false}
        ])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string script = Write("session.json", c.steps);
        std::string record = (dir_ / "record.json").string(), dump = (dir_ / "played.json").string();
        std::string frames = std::to_string(c.frames);
        std::string cmd = std::string("GLIBC_TUNABLES='") + c.heap + "' ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1280x720x24' '" +
                          TW_BINARY + "' --window " + c.window + " --data-dir '" + (dir_ / "data").string() + "' " + c.args +
                          " --script '" + script + "' --record '" + record + "' --frames " + frames + " --dump '" + dump +
                          "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        json played = ReadDump(dump);
        ASSERT_FALSE(played.is_discarded());
        EXPECT_EQ(played["scene"]["name"], c.scene);
        json replayed = Replay(c.args, record, c.frames);
        ASSERT_FALSE(replayed.is_discarded());
        EXPECT_TRUE(replayed == played) << "first differences: " << FirstDifferences(played, replayed);
        const json* player = Player(played);
        ASSERT_NE(player, nullptr);
        if (std::string(c.scene) == "pack1") {
            EXPECT_GT((*player)["position"][2].get<double>(), -195) << "driven from the level's start at z -200";
        }
        std::filesystem::remove_all(dir_ / "data");
        std::filesystem::remove_all(dir_ / "replay-data");
    }
}
