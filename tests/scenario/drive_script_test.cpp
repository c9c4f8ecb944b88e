// The script's drive step: it steers and paces the player's car through the enumerated axes.
#include <cmath>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/scenario/Program.h"

using json = nlohmann::json;

namespace {
// Both driving tests go through Drive, which starts the level anew for each script, so no case
// inherits a car from the one before. The malformed steps bypass it and run the program directly,
// for its exit status and error text.
class DriveScriptTest : public ScenarioTest {
protected:
    // The pack's first level: flat ground, the car at (0, -200) facing +z, the briefing over at frame 180.
    json Drive(const std::vector<json>& script, int frames) { return Play("--headless --scene pack1 --level 1", script, frames); }
    // Takes all three components and has no sign, so a car still rolling backwards or falling
    // counts as moving too.
    static double Speed(const json& car) {
        const json& v = car["velocity"];
        return std::hypot(v[0].get<double>(), v[1].get<double>(), v[2].get<double>());
    }
};
} // namespace

TEST_F(DriveScriptTest, TheCarIsSteeredToEachPointForwardsOrBackingAndBrakesToAStopAtTheLast) {
    struct Case {
        const char* what;
        json points;
        bool reverse;
        // Repeats the last of the points, as (25, -120) does for the three-point case.
        double x, z; // (m) where the car stands at the end
    };
    const std::vector<Case> cases = {
        {"straight on", {{0, -150}}, false, 0, -150},
        {"right, then back left", {{0, -175}, {25, -150}, {25, -120}}, false, 25, -120},
        {"left", {{0, -180}, {-30, -160}}, false, -30, -160},
        {"backing straight", {{0, -230}}, true, 0, -230},
        {"backing round to the right", {{0, -215}, {20, -240}}, true, 20, -240},
        {"backing round to the left", {{0, -215}, {-20, -240}}, true, -20, -240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The drive starts as the briefing ends and has the remaining 720 frames to reach the last
        // point and stop.
        json d = Drive({{{"frame", 180}, {"drive", c.points}, {"speed", c.reverse ? 20 : 40}, {"radius", 4}, {"stop", true},
                         {"reverse", c.reverse}}},
                       900);
        const json* car = Object(d, "PackCar");
        ASSERT_NE(car, nullptr);
        const json& at = (*car)["position"];
        // Height is left out. The 8 m allowed is twice the step's radius, yet a car that never
        // left (0, -200) would be at least 30 m off in every case, and one that stopped at (25,
        // -150) would miss (25, -120) by 30 m.
        EXPECT_LT(std::hypot(at[0].get<double>() - c.x, at[2].get<double>() - c.z), 8) << at;
        // Under 2 km/h the brake pedal would drive the car the other way: the drive lets go there.
        EXPECT_LT(Speed(*car), 1.5) << "stopped";
    }
}

// The pedal goes back to 0 at frame 400 and 300 more frames run, so a drive that resumed on
// release would have time to carry the car on.
TEST_F(DriveScriptTest, AnAxisStepOnThePedalsTakesTheCarBackFromTheDrive) {
    // Braking by hand at frame 300 while the drive still heads for z = 0: the car stands far short of it.
    json d = Drive({{{"frame", 180}, {"drive", {{0, 0}}}, {"speed", 60}},
                    {{"frame", 300}, {"axis", "Vertical"}, {"value", -1}},
                    {{"frame", 400}, {"axis", "Vertical"}, {"value", 0}}},
                   700);
    const json* car = Object(d, "PackCar");
    ASSERT_NE(car, nullptr);
    EXPECT_LT((*car)["position"][2].get<double>(), -150) << "the drive alone reaches the wall at z = -95 by now";
}

TEST_F(DriveScriptTest, BadDriveStepsNameTheFileStepAndFieldAndExitWithStatusTwo) {
    struct Case {
        const char* step;
        const char* field;
    };
    // Each step has a single fault, so the message can only be about that field. Points count from
    // 0: in [[1, 2], [3]] the short one is point 1.
    const std::vector<Case> cases = {
        {R"({ "frame": 1, "speed": 40, "drive": [] })", "\"drive\""},
        {R"({ "frame": 1, "speed": 40, "drive": [[1, 2], [3]] })", "point 1"},
        {R"({ "frame": 1, "speed": 40, "drive": [["1", 2]] })", "point 0"},
        {R"({ "frame": 1, "speed": 40, "drive": [[1, 2, -5]] })", "point 0"},
        {R"({ "frame": 1, "speed": 40, "drive": {"x": 1} })", "\"drive\""},
        {R"({ "frame": 1, "drive": [[1, 2]] })", "\"speed\""},
        {R"({ "frame": 1, "speed": 0, "drive": [[1, 2]] })", "\"speed\""},
        {R"({ "frame": 1, "speed": 40, "radius": -1, "drive": [[1, 2]] })", "\"radius\""},
        {R"({ "frame": 1, "speed": 40, "gain": "high", "drive": [[1, 2]] })", "\"gain\""},
        {R"({ "frame": 1, "speed": 40, "stop": 1, "drive": [[1, 2]] })", "\"stop\""},
        {R"({ "frame": 1, "speed": 40, "reverse": "yes", "drive": [[1, 2]] })", "\"reverse\""},
        {R"({ "frame": 1, "speed": 40, "drive": [[1, 2]], "axis": "Vertical", "value": 1 })", "one action"},
    };
    for (const Case& c : cases) {
        // The valid pause step in front puts the faulty one at index 1, so a message that always
        // said step 0 would fail.
        std::string script = Write("script.json", std::string(R"([ { "frame": 0, "call": "pause" }, )") + c.step + " ]");
        ProgramRun r = Tiltwing("--headless --frames 5 --script '" + script + "'");
        EXPECT_EQ(r.status, 2) << c.step;
        EXPECT_NE(r.err.find(script + ": step 1: "), std::string::npos) << c.step << ": " << r.err;
        EXPECT_NE(r.err.find(c.field), std::string::npos) << c.step << ": " << r.err;
    }
}
