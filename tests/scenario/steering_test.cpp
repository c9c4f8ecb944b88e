// Every steering control a player can pick, played through the real program: the level HUD's
// wheel, tilt chosen in the garage, the keyboard, and the yoke and I/K of the flying car.
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/scenario/Program.h"

using json = nlohmann::json;

namespace {
const std::string kWheel = "Canvas/carinput/Steering/Wheel";
const std::string kYoke = "Canvas/carinput/Yoke";
constexpr int kGo = 180; // the mission panel holds the level until this frame

json Gas(int frame) { return {{"frame", frame}, {"axis", "Vertical"}, {"value", 1}}; }
json Hold(int frame, const char* key) { return {{"frame", frame}, {"key", key}, {"down", true}}; }
json Finger(int frame, const std::string& widget, double x, double y, std::optional<bool> down = std::nullopt) {
    json step = {{"frame", frame}, {"pointer", widget}, {"offset", {x, y}}};
    if (down) step["down"] = *down;
    return step;
}
// A finger goes down near the wheel's top and travels half way round it, clockwise or not.
std::vector<json> HalfTurn(int frame, double sense) {
    const double r = 70; // (px) inside the wheel
    std::vector<json> steps = {Finger(frame, kWheel, 0, r, true)};
    for (int i = 1; i <= 4; ++i) {
        double a = (90 - sense * 45 * i) * M_PI / 180;
        steps.push_back(Finger(frame + i, kWheel, r * std::cos(a), r * std::sin(a)));
    }
    return steps;
}
json Tilt(int frame, double sideways) {
    return {{"frame", frame}, {"tilt", {sideways, 0, -std::sqrt(1 - sideways * sideways)}}};
}
double Angle(const json& a) { return std::fmod(a.get<double>() + 540.0, 360.0) - 180.0; }

class SteeringTest : public ScenarioTest {
protected:
    // Runs with a settings folder of its own, so one case's stored choice does not leak into the next.
    json PlayIn(const std::string& data, const std::string& args, const std::vector<json>& script, int frames) {
        std::string steps = Write(data + ".json", json(script).dump());
        ProgramRun run = RunTiltwing("--data-dir '" + (dir_ / data).string() + "' " + args + " --script '" + steps +
                                         "' --frames " + std::to_string(frames) + " --dump -",
                                     dir_.path());
        EXPECT_EQ(run.status, 0) << run.err;
        json dump = run.Dump();
        EXPECT_FALSE(dump.is_discarded()) << run.err;
        EXPECT_EQ(run.err.find("no active"), std::string::npos) << "every scripted widget was there: " << run.err;
        return dump.is_discarded() ? json::object() : dump;
    }
    // The garage's TILT STEERING switch, as a new player flips it: past the first-start help, then Settings.
    void ChooseTiltInTheGarage(const std::string& data) {
        json d = PlayIn(data, "--headless --scene 0",
                        {{{"frame", 5}, {"click", "Canvas/ControlHelp/Done"}},
                         {{"frame", 15}, {"click", "Canvas/Main/Settings"}},
                         {{"frame", 50}, {"click", "Canvas/SettingsMenu/Tilt"}}},
                        70);
        ASSERT_EQ(d["settings"].value("accelerometer", 0), 1) << d["settings"];
    }
    static const json& Must(const json& dump, const std::string& path) {
        static const json none = json::object();
        const json* o = Object(dump, path);
        EXPECT_NE(o, nullptr) << "no " << path << " in the dump";
        return o ? *o : none;
    }
};
} // namespace

TEST_F(SteeringTest, EverySteeringControlTurnsTheCarInALevel) {
    struct Case {
        const char* what;
        bool tilt;                 // tilt steering chosen in the garage first
        std::vector<json> script;  // after the gas from kGo on
        int sense;                 // +1 turns right, -1 left, 0 straight on
    };
    const std::vector<Case> cases{
        {"hands off", false, {}, 0},
        {"the wheel turned clockwise", false, HalfTurn(kGo + 10, 1), 1},
        {"the wheel turned counter-clockwise", false, HalfTurn(kGo + 10, -1), -1},
        {"D held", false, {Hold(kGo + 10, "d")}, 1},
        {"the left arrow held", false, {Hold(kGo + 10, "left")}, -1},
        {"tilted right", true, {Tilt(kGo + 10, 0.3)}, 1},
        {"tilted left", true, {Tilt(kGo + 10, -0.3)}, -1},
        {"held flat", true, {Tilt(kGo + 10, 0)}, 0},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string data = "data" + std::to_string(run++);
        if (c.tilt) ChooseTiltInTheGarage(data);
        std::vector<json> script = {Gas(kGo)};
        script.insert(script.end(), c.script.begin(), c.script.end());
        json d = PlayIn(data, "--headless --scene pack1 --level 1", script, 330);
        if (!d.contains("objects")) continue;
        EXPECT_EQ(Must(d, "Canvas/carinput/Steering")["active"], !c.tilt) << "the wheel, unless tilt steers";
        EXPECT_EQ(Must(d, "Canvas/carinput/Tilt")["active"], c.tilt);
        const json& car = Must(d, "PackCar");
        double yaw = Angle(car["rotation"][1]);
        std::printf("%s: heading %.1f deg after 2.5 s\n", c.what, yaw);
        if (c.sense == 0) {
            EXPECT_LT(std::abs(yaw), 3);
        } else {
            EXPECT_GT(yaw * c.sense, 20) << "heading " << yaw;
        }
        EXPECT_GT(car["vehicle"]["speed"].get<double>(), 10) << "driving, not spun on the spot";
    }
}

TEST_F(SteeringTest, TheYokeAndIKPitchTheFlyingCarInFlight) {
    std::ifstream in(std::string(TW_SOURCE_DIR) + "/assets/scenes/drive.json");
    json scene = json::parse(in);
    // The parked flying car is the player; the base car leaves the scene.
    json* flying = nullptr;
    for (json& o : scene["objects"]) {
        if (o["name"] == "PlayerCar") o["active"] = false;
        if (o["name"] == "FlyingCar") flying = &o;
    }
    ASSERT_NE(flying, nullptr);
    (*flying)["tag"] = "Player";
    (*flying)["layer"] = "Player";
    for (json& c : (*flying)["components"]) {
        if (c["type"] == "FlyingCar") c["enabled"] = true;
    }
    for (json& o : scene["objects"]) {
        if (o["name"] == "baspos") o["position"] = (*flying)["position"];
    }
    std::string file = Write("fly.json", scene.dump());

    struct Case {
        const char* what;
        std::vector<json> script; // from frame 300, in a steady hover
        int sense;                // +1 nose down, -1 nose up, 0 hands off (first)
    };
    const std::vector<Case> cases{
        {"hands off", {}, 0},
        {"I held", {Hold(300, "i")}, 1},
        {"K held", {Hold(300, "k")}, -1},
        {"the yoke pushed up", {Finger(300, kYoke, 0, 0, true), Finger(301, kYoke, 0, 20), Finger(302, kYoke, 0, 40)}, 1},
    };
    int run = 0;
    double level = 0; // (deg) the hover's own pitch, hands off
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Wings out by the HUD switch, a climb on the gas, then a hover.
        std::vector<json> script = {{{"frame", 30}, {"click", "Canvas/carinput/Wings"}}, Gas(60),
                                    {{"frame", 150}, {"axis", "Vertical"}, {"value", 0}}};
        script.insert(script.end(), c.script.begin(), c.script.end());
        json d = PlayIn("fly" + std::to_string(run++), "--headless --scene '" + file + "'", script, 360);
        if (!d.contains("objects")) continue;
        const json& car = Must(d, "FlyingCar");
        EXPECT_TRUE(car["vehicle"]["flying"]);
        double pitch = Angle(car["rotation"][0]);
        std::printf("%s: pitch %.1f deg after 1 s\n", c.what, pitch);
        if (c.sense == 0) {
            EXPECT_LT(std::abs(pitch), 10);
            level = pitch;
        } else {
            EXPECT_GT((pitch - level) * c.sense, 12) << "pitch " << pitch << ", hands off " << level;
        }
    }
}

TEST_F(SteeringTest, KeyAndPointerStepsThatCannotWorkStopTheScriptByName) {
    struct Case {
        const char* step;
        const char* says;
    };
    const std::vector<Case> cases{
        {R"({ "frame": 1, "key": "dee", "down": true })", "\"key\": no key is called \"dee\""},
        {R"({ "frame": 1, "key": "d", "down": 1 })", "\"down\": expected true or false"},
        {R"({ "frame": 1, "pointer": "Canvas/carinput/Steering/Wheel", "offset": [1] })", "\"offset\": expected [x, y]"},
        {R"({ "frame": 1, "pointer": "Canvas/carinput/Steering/Wheel", "down": "yes" })", "\"down\": expected true or false"},
        {R"({ "frame": 1, "pointer": 3 })", "\"pointer\": expected a widget's path or [x, y] in screen pixels"},
        {R"({ "frame": 1, "pointer": [640] })", "\"pointer\": expected a widget's path or [x, y] in screen pixels"},
        {R"({ "frame": 1, "pointer": [640, 360], "finger": "one" })", "\"finger\": expected a whole number"},
    };
    for (const Case& c : cases) {
        std::string script = Write("bad.json", std::string("[ ") + c.step + " ]");
        ProgramRun r = Tiltwing("--headless --frames 5 --script '" + script + "'");
        EXPECT_EQ(r.status, 2) << c.step;
        EXPECT_NE(r.err.find(script + ": step 0: " + c.says), std::string::npos) << c.step << ": " << r.err;
    }
}
