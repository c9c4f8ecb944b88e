// The garage's kit trainer on the airfield through the real program: picked in the garage by its
// template's name and carried there, switched on with its panel of on-screen controls and its
// cameras; rolled out on the runway and held still by its brakes; and seen from its cockpit in
// flight under Xvfb, gauges and horizon.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/scenario/GarageFixture.h"
#include "tests/scenario/Program.h"
#include "tests/scenario/Shot.h"

using json = nlohmann::json;

namespace {
const json kStart = {-6, 0.05, -20}; // (m) the airfield's start point

class KitTrainerAirfieldTest : public ScenarioTest {
protected:
    // The airfield with the garage's trainer as its player, the airfield's own aeroplane gone.
    // Without the starter's sound the engine runs as soon as the starter turns: the program's
    // null audio plays in wall-clock time, which a fast headless run outpaces.
    std::string Field(bool starterSound) const {
        json scene = SceneWithGarageCar("assets/scenes/airfield.json", "KitTrainer", kStart);
        EXPECT_FALSE(scene.is_null());
        json& objects = scene["objects"];
        for (auto o = objects.begin(); o != objects.end();) {
            if ((*o)["name"] != "KitTrainer" && o->value("tag", "") == "Player") {
                o = objects.erase(o);
            } else {
                ++o;
            }
        }
        for (json& o : objects) {
            if (o["name"] != "KitTrainer" || starterSound) continue;
            for (json& child : o["children"]) {
                if (child["name"] == "Engine") child["components"][0].erase("EngineStartClip");
            }
        }
        return Write("field.json", scene.dump());
    }
    // Presses of "selectornext" from the garage's first car to the template `name`.
    static int SelectorSteps(const std::string& name) {
        json garage = json::parse(std::ifstream(std::string(TW_SOURCE_DIR) + "/assets/scenes/garage.json"));
        std::function<int(const json&)> find = [&](const json& o) {
            for (const json& c : o.value("components", json::array())) {
                if (c.value("type", "") != "Selector") continue;
                const json& objs = c["objs"];
                for (size_t i = 0; i < objs.size(); ++i) {
                    if (objs[i]["ref"] == "templates/" + name) return static_cast<int>(i);
                }
            }
            for (const json& child : o.value("children", json::array())) {
                if (int i = find(child); i >= 0) return i;
            }
            return -1;
        };
        for (const json& o : garage["objects"]) {
            if (int i = find(o); i >= 0) return i;
        }
        return -1;
    }
    static double Speed(const json& o) {
        double v = 0;
        for (int i = 0; i < 3; ++i) v += std::pow(o["velocity"][i].get<double>(), 2);
        return std::sqrt(v);
    }
    static bool Open(const json& dump, const std::string& screen) {
        for (const json& s : dump.value("screens", json::array())) {
            if (s == screen) return true;
        }
        return false;
    }
};
} // namespace

TEST_F(KitTrainerAirfieldTest, PickedInTheGarageByNameItIsCarriedToTheAirfieldSwitchedOnWithItsPanel) {
    const int steps = SelectorSteps("KitTrainer");
    ASSERT_GT(steps, 0) << "the garage's selector offers the trainer";
    std::vector<json> script = {{{"frame", 5}, {"click", "Canvas/ControlHelp/Done"}}};
    // Each press moves the choice on at once; the lift swaps the car once it is up.
    for (int i = 0; i < steps; ++i) script.push_back({{"frame", 10 + i}, {"call", "selectornext"}});
    script.push_back({{"frame", 300}, {"click", "Canvas/Main/Play"}});
    script.push_back({{"frame", 330}, {"click", "Canvas/LevelsMenu/Scenes/Fly"}});
    // On the airfield: the starter held (it turns until its sound is over), then the throttle.
    script.push_back({{"frame", 420}, {"button", "enginestart"}, {"down", true}});
    script.push_back({{"frame", 430}, {"key", "c"}}); // from the chase camera to the cockpit
    const json dump = Play("--headless", script, 480);
    ASSERT_TRUE(dump.contains("scene"));
    EXPECT_EQ(dump["scene"]["name"], "airfield");
    const json* gm = Object(dump, "GameManager");
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ((*gm)["fields"]["GameManager"]["player"]["ref"], "KitTrainer");
    int players = 0;
    for (const json& o : dump["objects"]) players += o["tag"] == "Player";
    EXPECT_EQ(players, 1) << "the airfield's own aeroplane made way";

    const json* trainer = Object(dump, "KitTrainer");
    ASSERT_NE(trainer, nullptr);
    const json& aircraft = (*trainer)["fields"]["Aircraft"];
    EXPECT_EQ(aircraft["AircraftEnabled"], true) << "switched on in a scene with a start point";
    EXPECT_EQ(aircraft["CurrentCameraIndex"], 1) << "the camera key handed the view on";
    EXPECT_NEAR((*trainer)["position"][0].get<double>(), kStart[0].get<double>(), 0.5) << "at the start point";
    EXPECT_NEAR((*trainer)["position"][2].get<double>(), kStart[2].get<double>(), 0.5);
    EXPECT_LT((*trainer)["position"][1].get<double>(), 0.5) << "standing on its wheels";
    EXPECT_LT(Speed(*trainer), 0.1);
    EXPECT_NE(Object(dump, "KitTrainer/Wing"), nullptr) << "its parts are on";
    EXPECT_TRUE(Open(dump, "kitinput")) << "its controls show";
    EXPECT_FALSE(Open(dump, "carinput"));
    const json* engine = Object(dump, "KitTrainer/Engine");
    ASSERT_NE(engine, nullptr);
    EXPECT_NE((*engine)["fields"]["Engine"]["CurrentEngineState"], "Off") << "the starter turns";

    // The main camera sits at the pilot's eye.
    const json* eye = Object(dump, "KitTrainer/Cameras/Cockpit");
    const json* main = Object(dump, "CameraRig/Offset/Main Camera");
    ASSERT_NE(eye, nullptr);
    ASSERT_NE(main, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR((*main)["position"][i].get<double>(), (*eye)["position"][i].get<double>(), 0.05) << i;

    // Two presses on, the tower camera stands on the airfield's control tower, not where the
    // trainer's place on the garage's lift put it.
    script.push_back({{"frame", 440}, {"key", "c"}});
    script.push_back({{"frame", 450}, {"key", "c"}});
    const json towered = Play("--headless", script, 480);
    const json* tower = Object(towered, "CameraRig/Offset/Main Camera");
    ASSERT_NE(tower, nullptr);
    const json cab = {90, 22.55, 40}; // (m) above the tower's cab
    for (int i = 0; i < 3; ++i) EXPECT_NEAR((*tower)["position"][i].get<double>(), cab[i].get<double>(), 0.05) << i;
}

// Rolling out on the runway at 28 kt, throttle closed, brakes held: a braked wheel used to give
// way to the ground in proportion to the speed, so the trainer crept on under 5 kt for many seconds.
TEST_F(KitTrainerAirfieldTest, RollingOutOnTheRunwayTheBrakesBringItToRest) {
    const std::string field = Field(false);
    const std::vector<json> script = {
        {{"frame", 1}, {"button", "enginestart"}, {"down", true}},
        {{"frame", 60}, {"button", "enginestart"}, {"down", false}},
        {{"frame", 60}, {"axis", "Vertical"}, {"value", 0.7}},
        {{"frame", 660}, {"axis", "Vertical"}, {"value", 0}},
        {{"frame", 700}, {"button", "brake"}, {"down", true}},
    };
    auto trainerAt = [&](int frames) {
        const json dump = Play("--headless --scene '" + field + "'", script, frames);
        const json* t = Object(dump, "KitTrainer");
        return t ? *t : json();
    };
    const json rolling = trainerAt(700);
    ASSERT_FALSE(rolling.is_null());
    EXPECT_GT(Speed(rolling) * 1.944, 20) << "kt as the brakes go on";
    const json braked = trainerAt(700 + 6 * 60), later = trainerAt(700 + 10 * 60);
    ASSERT_FALSE(braked.is_null());
    ASSERT_FALSE(later.is_null());
    EXPECT_LT(Speed(braked) * 1.944, 0.1) << "kt after 6 s of braking";
    double moved = 0;
    for (int i : {0, 2}) moved += std::pow(later["position"][i].get<double>() - braked["position"][i].get<double>(), 2);
    EXPECT_LT(std::sqrt(moved), 0.05) << "m crept in the next 4 s";
    EXPECT_LT(std::abs(later["position"][0].get<double>()), 15) << "on the runway";
    EXPECT_LT(later["position"][1].get<double>(), 0.5) << "on its wheels";
}

namespace {
bool Sky(int r, int, int b) { return b > 150 && b > r + 40; }
bool DialFace(int r, int g, int b) { return r < 40 && g < 40 && b < 45; }
bool Needle(int r, int g, int b) { return r > 130 && std::abs(r - g) < 15 && b > 120; }
bool Earth(int r, int g, int b) { return r > 60 && r > g + 15 && g > b + 10; }
} // namespace

// Seen from the cockpit in a shallow climb off the runway: sky above a level horizon, and below it
// the panel, its dials dark with light needles and the attitude ball showing sky over earth.
TEST_F(KitTrainerAirfieldTest, FromTheCockpitInFlightTheWindowShowsTheGaugesAndTheHorizon) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    const std::string field = Field(false);
    // The boost shortens the take-off run, and so the run under Xvfb. Every input is set in the
    // first frame and held: the fixed steps then fly the same path however the frames fall.
    const std::string script = Write("script.json", json::array({
        {{"frame", 1}, {"button", "enginestart"}, {"down", true}},
        {{"frame", 1}, {"axis", "Vertical"}, {"value", 1}},
        {{"frame", 1}, {"call", "nitro"}, {"args", {true}}},
        {{"frame", 5}, {"key", "c"}},                        // from the chase camera to the cockpit
    }).dump());
    const std::string png = (dir_ / "cockpit.png").string(), dumpFile = (dir_ / "dump.json").string();
    const std::string cmd = std::string("ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1280x720x24' '") + TW_BINARY +
                            "' --scene '" + field + "' --screenshot '" + png + "' --seconds 7.5 --script '" + script +
                            "' --dump '" + dumpFile + "' --data-dir '" + (dir_ / "data").string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const json dump = json::parse(std::ifstream(dumpFile), nullptr, false);
    ASSERT_FALSE(dump.is_discarded());
    const json* trainer = Object(dump, "KitTrainer");
    ASSERT_NE(trainer, nullptr);
    EXPECT_GT((*trainer)["position"][1].get<double>(), 0.3) << "m: its wheels off the runway";
    EXPECT_EQ((*trainer)["fields"]["Aircraft"]["CurrentCameraIndex"], 1) << "the cockpit camera";

    Shot s;
    ASSERT_TRUE(s.Load(png));
    ASSERT_EQ(s.w, 1280);
    ASSERT_EQ(s.h, 720);
    // Between the yoke pad and the buttons nothing of the controls lies over the view; the
    // columns of the horizon miss the hills and the runway.
    EXPECT_GT(s.Count(420, 60, 1000, 300, Sky), 580 * 240 * 95 / 100) << "sky above";
    const int left = s.Horizon(540, 620, Sky), right = s.Horizon(680, 770, Sky);
    EXPECT_GT(left, 300) << "the horizon is low in the view";
    EXPECT_LT(left, 472) << "and above the panel";
    EXPECT_LE(std::abs(left - right), 8) << "wings level";
    EXPECT_GT(s.Count(540, left + 4, 620, left + 12, [](int r, int g, int b) { return !Sky(r, g, b); }), 80 * 8 * 9 / 10)
        << "ground below it";
    // The heading dial below the attitude ball, and the ball itself.
    EXPECT_GT(s.Count(600, 655, 680, 712, DialFace), 2000) << "a dark dial face";
    EXPECT_GT(s.Count(600, 648, 680, 712, Needle), 20) << "its needle";
    // The ball turns with the climb: its halves are sought over the whole of it.
    EXPECT_GT(s.Count(605, 530, 675, 660, Sky), 1500) << "the ball's sky";
    EXPECT_GT(s.Count(605, 530, 675, 660, Earth), 100) << "the ball's earth, foreshortened in a steep climb";
    EXPECT_GT(s.Count(605, 530, 675, 595, Sky), s.Count(605, 595, 675, 660, Sky)) << "sky over earth";

    // The needles move with the readouts: past 100 kt the airspeed needle has turned well away
    // from the heading needle, which points north like a resting one.
    const json* airspeed = Object(dump, "KitTrainer/Panel/Airspeed/Needle");
    const json* heading = Object(dump, "KitTrainer/Panel/Heading/Needle");
    ASSERT_NE(airspeed, nullptr);
    ASSERT_NE(heading, nullptr);
    const double turned = std::fmod(heading->at("rotation")[2].get<double>() - airspeed->at("rotation")[2].get<double>() + 720, 360);
    EXPECT_GT(turned, 200) << "deg clockwise";
    EXPECT_LT(turned, 320);
}

// Each press of the camera key hands the view on: chase, cockpit, orbit, tower, fly-by, and round
// to the chase camera; the main camera stands where that camera puts it, whatever the rig does.
TEST_F(KitTrainerAirfieldTest, TheCameraKeyCyclesTheFiveCamerasAndTheMainCameraFollows) {
    const std::string field = Field(false);
    struct Case {
        int presses;
        const char* view;
        json offset; // (m) of the main camera from the trainer's origin, world axes; null: at the eye
        double within; // (m)
    };
    const json atEye;
    for (const Case& c : {Case{0, "chase", {0, 4.5, -14}, 0.5}, Case{1, "cockpit", atEye, 0.05},
                          Case{2, "orbit", {0, 4, -14}, 0.05}, Case{3, "tower, on the control tower", {96, 22.5, 60}, 0.05},
                          Case{4, "fly-by", {12, 4, 60}, 0.05}, Case{5, "chase again", {0, 4.5, -14}, 0.5}}) {
        SCOPED_TRACE(c.view);
        std::vector<json> script;
        for (int i = 0; i < c.presses; ++i) script.push_back({{"frame", 5 + 3 * i}, {"key", "c"}});
        const json dump = Play("--headless --scene '" + field + "'", script, 60);
        const json* trainer = Object(dump, "KitTrainer");
        const json* main = Object(dump, "CameraRig/Offset/Main Camera");
        ASSERT_NE(trainer, nullptr);
        ASSERT_NE(main, nullptr);
        EXPECT_EQ((*trainer)["fields"]["Aircraft"]["CurrentCameraIndex"], c.presses % 5);
        json expected = c.offset;
        if (expected.is_null()) {
            const json* eye = Object(dump, "KitTrainer/Cameras/Cockpit");
            ASSERT_NE(eye, nullptr);
            expected = json::array();
            for (int i = 0; i < 3; ++i) expected.push_back((*eye)["position"][i].get<double>() - (*trainer)["position"][i].get<double>());
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR((*main)["position"][i].get<double>() - (*trainer)["position"][i].get<double>(), expected[i].get<double>(), c.within) << "axis " << i;
        }
    }
}

// The trainer's on-screen controls, each pressed or dragged by the script's finger on the airfield.
TEST_F(KitTrainerAirfieldTest, TheOnScreenControlsStartSteerThrottleBrakeAndSwitchTheCamera) {
    const std::string field = Field(false);
    auto pointer = [](int frame, const std::string& widget, std::vector<int> offset, std::optional<bool> down) {
        json step = {{"frame", frame}, {"pointer", "AircraftControls/kitinput/" + widget}, {"offset", offset}};
        if (down) step["down"] = *down;
        return step;
    };
    const std::vector<json> start = {pointer(2, "Start", {0, 0}, true), pointer(30, "Start", {0, 0}, false)};
    std::vector<json> full = start;
    for (const json& s : {pointer(40, "Throttle", {0, -150}, true), pointer(42, "Throttle", {0, 0}, {}),
                          pointer(44, "Throttle", {0, 250}, {}), pointer(46, "Throttle", {0, 250}, false)}) {
        full.push_back(s);
    }
    std::vector<json> braked = full; // the script has one finger: the brake once the slider is let go
    braked.push_back(pointer(50, "Brake", {0, 0}, true));
    struct Case {
        const char* what;
        std::vector<json> script;
        const char* state; // the engine's
        double rpm;        // its target
        double rolled;     // (m) at least, or at most when negative
        double nose;       // (deg) the nose wheel's steering
        int camera;
    };
    const Case cases[] = {
        {"START held", start, "Running", 600, -0.5, 0, 0},
        {"THROTTLE slid to the top", full, "Running", 2700, 5, 0, 0},
        {"BRAKE held against full throttle", braked, "Running", 2700, -1, 0, 0},
        {"right rudder held", {pointer(2, "RudderR", {0, 0}, true)}, "Off", 0, -0.5, 25, 0},
        {"CAMERA tapped", {pointer(2, "Camera", {0, 0}, true), pointer(4, "Camera", {0, 0}, false)}, "Off", 0, -0.5, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const json dump = Play("--headless --scene '" + field + "'", c.script, 240);
        const json* trainer = Object(dump, "KitTrainer");
        const json* engine = Object(dump, "KitTrainer/Engine");
        const json* nose = Object(dump, "KitTrainer/NoseGear");
        ASSERT_NE(trainer, nullptr);
        ASSERT_NE(engine, nullptr);
        ASSERT_NE(nose, nullptr);
        EXPECT_EQ((*engine)["fields"]["Engine"]["CurrentEngineState"], c.state);
        EXPECT_NEAR((*engine)["fields"]["Engine"]["DesiredRPM"].get<double>(), c.rpm, 1);
        const double rolled = (*trainer)["position"][2].get<double>() - kStart[2].get<double>();
        if (c.rolled > 0) {
            EXPECT_GT(rolled, c.rolled);
        } else {
            EXPECT_LT(std::abs(rolled), -c.rolled);
        }
        const double steer = std::remainder((*nose)["rotation"][1].get<double>() - (*trainer)["rotation"][1].get<double>(), 360.0);
        EXPECT_NEAR(steer, c.nose, 0.5);
        EXPECT_EQ((*trainer)["fields"]["Aircraft"]["CurrentCameraIndex"], c.camera);
    }
}
