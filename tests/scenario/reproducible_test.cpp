// Headless runs of one script from the same settings repeat exactly, down to the byte of the dump.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/scenario/Program.h"

using json = nlohmann::json;

namespace {
json Click(int frame, const std::string& path) { return {{"frame", frame}, {"click", path}}; }
json Axis(int frame, double value) { return {{"frame", frame}, {"axis", "Vertical"}, {"value", value}}; }

class ReproducibleTest : public ScenarioTest {
protected:
    // The dump of one run with a settings folder of its own, fresh each time.
    std::string Dump(const std::string& args, const std::vector<json>& script, int frames) {
        std::string steps = Write("script.json", json(script).dump());
        std::string data = (dir_ / ("data" + std::to_string(++runs_))).string();
        ProgramRun r = RunTiltwing("--data-dir '" + data + "' " + args + " --script '" + steps + "' --frames " +
                                       std::to_string(frames) + " --dump -",
                                   dir_.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(r.Dump().is_discarded()) << r.err;
        return r.out;
    }
    int runs_ = 0;
};
} // namespace

TEST_F(ReproducibleTest, TwoRunsOfOneScriptDumpTheSameBytes) {
    struct Case {
        const char* what;
        std::string args;
        std::vector<json> script;
        int frames;
    };
    const std::vector<Case> cases = {
        // The camera shaker is on from the first frame of the test ground.
        {"test ground, ten frames", "--headless --scene 1", {}, 10},
        // Menus, paint and a scene load into the first level, driven while the camera shakes.
        {"garage into a level",
         "--headless",
         {Click(10, "Canvas/ControlHelp/Done"), Click(20, "Canvas/Main/NextCar"), Click(30, "Canvas/Main/Play"),
          Click(50, "Canvas/LevelsMenu/Packs/Pack1"), Click(70, "Canvas/LevelList/Scroll/Levels/Level1"),
          Axis(300, 1)},
         320},
        // The taxi draws its stops and its passenger at random; the run ends while the camera shakes.
        {"taxi level", "--headless --scene 2 --level 9", {Axis(180, 1)}, 190},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string first = Dump(c.args, c.script, c.frames);
        std::string second = Dump(c.args, c.script, c.frames);
        ASSERT_FALSE(first.empty());
        EXPECT_TRUE(first == second) << "the dumps differ; the first run's:\n" << first.substr(0, 2000);
    }
}

TEST_F(ReproducibleTest, TheSeedOptionChoosesTheRandomStream) {
    // Ten frames after the level's panel lets the game go, the camera is still shaking.
    const std::string level = "--headless --scene 2 --level 9";
    std::string byDefault = Dump(level, {}, 190);
    EXPECT_EQ(Dump(level + " --seed 1", {}, 190), byDefault) << "headless runs use seed 1 unless told";
    std::string other = Dump(level + " --seed 2", {}, 190);
    EXPECT_NE(other, byDefault);
    EXPECT_EQ(Dump(level + " --seed 2", {}, 190), other);
}
