// Garage vehicles carried to their scenes and played only with keys held as a player holds them:
// each row names the vehicle, the scene button, the keys and what the vehicle must do.
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/scenario/GarageFixture.h"
#include "tests/scenario/Program.h"

using json = nlohmann::json;

namespace {
// Builds an input script for each row, runs the program headless with it and judges the JSON dump
// left at the end. Run is the shared path: it closes the help, steps the garage's selector to the
// car, presses Play, picks the scene, then adds the row's keys and touch at frames counted from
// Loaded. It hands back both the whole dump and the player's object, so a check can read either.
// The menu steps sit at fixed frames and must stay in that order, all before Loaded.
constexpr int Loaded = 420; // (frame) the chosen scene has loaded and settled

// The key goes down at `from` and up at `to`, so {"]", 10, 11} is a tap one frame long, at frames
// 430 to 431 of the run.
struct Hold {
    std::string key;
    int from, to; // (frames after Loaded)
};

// Rows fill the fields by position, so `touch` stays last with a default: a row without an
// on-screen control can stop at `check`.
struct Case {
    const char* what;
    std::string car, scene;
    std::vector<Hold> keys;
    int frames; // (after Loaded)
    std::function<void(const json& player, const json& dump)> check;
    std::string touch = {}; // an on-screen control pressed 40 px above its middle for a moment, or none
};

double At(const json& o, const char* field, int i) { return o[field][i].get<double>(); }

class PlayerControlsTest : public ScenarioTest {
public:
    // (deg) the trainer's left flap below its wing; -1 when either is missing.
    static double FlapDown(const json& dump) {
        const json* wing = Object(dump, "KitTrainer/Wing");
        const json* flap = Object(dump, "KitTrainer/Wing/FlapL");
        // The -1 fails every check made on the result, since they all ask for about 10 degrees or
        // more.
        if (!wing || !flap) return -1;
        // Adding 360 before fmod carries the difference over the wrap: a wing at 350 and a flap at
        // 0 give 0 - 350 + 360 = 10, not -350. A flap turned slightly the other way reads as
        // nearly 360.
        return std::fmod(At(*flap, "rotation", 0) - At(*wing, "rotation", 0) + 360, 360);
    }

protected:
    // The dump of the run and, in `player`, the chosen vehicle as the player.
    json Run(const Case& c, json& player) {
        std::vector<json> script = {{{"frame", 5}, {"click", "Canvas/ControlHelp/Done"}}};
        int taps = NextCarTaps(c.car);
        // EXPECT, because the fatal ASSERT macros need a function returning void. A negative count
        // adds no taps, and the run goes on with the car the garage starts with.
        EXPECT_GE(taps, 0) << "the garage's selector does not offer " << c.car;
        // One tap a frame from frame 10 leaves room for 290 taps before Play is clicked at 300.
        for (int i = 0; i < taps; ++i) script.push_back({{"frame", 10 + i}, {"call", "selectornext"}});
        script.push_back({{"frame", 300}, {"click", "Canvas/Main/Play"}});
        script.push_back({{"frame", 330}, {"click", "Canvas/LevelsMenu/Scenes/" + c.scene}});
        // Steps are added hold by hold, not sorted by frame: the amphibious car's W and J give
        // 420, 920, 770 and 1120.
        for (const Hold& h : c.keys) {
            script.push_back({{"frame", Loaded + h.from}, {"key", h.key}, {"down", true}});
            script.push_back({{"frame", Loaded + h.to}, {"key", h.key}, {"down", false}});
        }
        if (!c.touch.empty()) {
            script.push_back({{"frame", Loaded + 10}, {"pointer", c.touch}, {"offset", {0, 40}}, {"down", true}});
            script.push_back({{"frame", Loaded + 20}, {"pointer", c.touch}, {"offset", {0, 40}}, {"down", false}});
        }
        json dump = Play("--headless", script, Loaded + c.frames);
        player = json::object();
        for (const json& o : dump.value("objects", json::array())) {
            // The path must equal the car's name in full, so a tagged child under the car does not
            // match.
            if (o["tag"] == "Player" && o["path"] == c.car) player = o;
        }
        if (player.empty()) ADD_FAILURE() << c.car << " is not the player in " << c.scene;
        return dump;
    }
};
} // namespace

TEST_F(PlayerControlsTest, EveryVehicleAnswersTheKeysThatFlyOrSailIt) {
    // Runs go on after most keys are let go, to show that a setting stays: the rotor car's Page Up
    // ends at 60 but its speed is read at 160.
    const std::vector<Case> cases{
        {"the rotor car drives on a held throttle raised with Page Up", "RotorCar", "Drive", {{"pageup", 0, 60}}, 160,
         [](const json& p, const json&) {
             EXPECT_GT(p["vehicle"]["propspeed"].get<double>(), 100) << "the rotor spools";
             EXPECT_GT(At(p, "velocity", 2), 1) << "the wheels drive on the throttle left held";
         }},
        {"the rotor car drives on the drive scene's THROTTLE slider", "RotorCar", "Drive", {}, 140,
         [](const json& p, const json&) { EXPECT_GT(At(p, "velocity", 2), 1); }, "Canvas/carinput/Throttle"},
        {"the saucer lifts on a held throttle", "Saucer", "Fly", {{"pageup", 0, 120}}, 220,
         [](const json& p, const json&) { EXPECT_GT(At(p, "velocity", 1), 0.5) << "above the half throttle it climbs"; }},
        {"the aeroplane keeps a part throttle after Page Up is let go", "Aeroplane", "Fly", {{"pageup", 0, 60}}, 100,
         [](const json& p, const json&) {
             EXPECT_NEAR(p["flight"]["Throttle"].get<double>(), 0.5, 0.05) << "half a second at 0.5 a second";
         }},
        {"the amphibious car floods its tanks with J", "AmphiCar", "Water", {{"w", 0, 500}, {"j", 350, 700}}, 700,
         [](const json& p, const json&) { EXPECT_LT(p["vehicle"]["denscale"].get<double>(), 0.95) << "the tanks took water"; }},
        {"the kit trainer lowers its flaps a notch with ]", "KitTrainer", "Fly", {{"]", 10, 11}}, 60,
         [](const json&, const json& dump) {
             double down = PlayerControlsTest::FlapDown(dump);
             EXPECT_NEAR(down, 10, 0.5) << "a third of its 30 degrees";
         }},
        {"the kit trainer's FLAPS slider lowers them", "KitTrainer", "Fly", {}, 60,
         [](const json&, const json& dump) {
             double down = PlayerControlsTest::FlapDown(dump);
             EXPECT_GT(down, 10) << "pressed above the slider's middle";
             // The full 30 degrees with half a degree to spare, which also catches an angle
             // wrapped round to nearly 360.
             EXPECT_LT(down, 30.5);
         },
         "AircraftControls/kitinput/Flaps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json player;
        json dump = Run(c, player);
        // Run has already recorded the failure when there is no player, and reading a missing key
        // from a const json is undefined.
        if (!player.empty()) c.check(player, dump);
    }
}

// A scene's panel offers a vehicle only the controls it reads.
TEST_F(PlayerControlsTest, ThePanelShowsOnlyTheControlsTheVehicleReads) {
    struct Shown {
        std::string car, scene;
        std::vector<std::pair<std::string, bool>> widgets; // under Canvas/carinput
    };
    const std::vector<Shown> cases{
        {"BaseCar", "Drive", {{"EngineStart", false}, {"Wings", false}, {"Yoke", false}, {"Throttle", false}}},
        {"RotorCar", "Drive", {{"EngineStart", false}, {"Wings", true}, {"Yoke", true}, {"Throttle", true}}},
        {"KitWingedCar", "Drive", {{"EngineStart", true}, {"Wings", true}, {"Yoke", true}, {"Throttle", false}}},
        {"WingedCar", "Drive", {{"EngineStart", false}, {"Wings", true}, {"Yoke", true}, {"Throttle", false}}},
        {"PoliceCar", "Water", {{"Yoke", false}, {"Ballast", false}}},
        {"AmphiCar", "Water", {{"Yoke", true}, {"Ballast", true}}},
    };
    for (const Shown& c : cases) {
        SCOPED_TRACE(c.car + " in " + c.scene);
        json player;
        // The null check is fine here because Run itself never calls it; 30 frames without input
        // are enough to read the panel.
        json dump = Run({"", c.car, c.scene, {}, 30, nullptr}, player);
        for (const auto& [widget, shown] : c.widgets) {
            const json* o = Object(dump, "Canvas/carinput/" + widget);
            // A widget that is absent from the dump counts as not shown, just like an inactive
            // one; the null test comes first so that `o` is not dereferenced then.
            EXPECT_EQ(o && (*o)["active"].get<bool>(), shown) << widget;
        }
    }
}
