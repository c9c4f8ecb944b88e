// Scripted flights from the airfield through the real program: the player's aeroplane on full
// throttle, the autopilot chasing the drifting target, and what the window shows of it.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb_image.h>

#include "platform/settings/Settings.h"
#include "tests/scenario/Program.h"

using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {
// Each test scripts input by frame number, runs the real program as a separate process for a fixed
// number of frames, then judges the flight from what that run leaves behind: the JSON dump of its
// objects or, for the windowed test, a PNG. Settings reach the program through the test's own data
// folder, so a test that depends on the flying mode stores it before starting the run. Every run
// begins again from the program's start, so comparing two moments of a flight takes two runs of
// different lengths.
class AirfieldTest : public ScenarioTest {
protected:
    // The garage's EASY FLYING choice, stored as the player's settings would hold it.
    void EasyFlying(bool on) {
        // An existing folder is left as it is, so a loop can call this before each of its cases.
        fs::create_directories(dir_ / "data");
        // A failed ASSERT returns from this helper only; the calling test carries on with its
        // failure recorded.
        ASSERT_TRUE(tw::Settings::Open(tw::Settings::FileIn((dir_ / "data").string())));
        tw::Settings::SetInt("input", on ? 1 : 0);
        // The program is another process, so the choice has to be on disk before it starts.
        ASSERT_TRUE(tw::Settings::Save());
        tw::Settings::Close();
    }
    static json Throttle(int frame, double value) { return {{"frame", frame}, {"axis", "Vertical"}, {"value", value}}; }
    // Straight-line distance from the x, y and z differences: offsets of 0, 3 and 4 m give 5 m.
    static double Distance(const json& a, const json& b) {
        double d = 0;
        for (int i = 0; i < 3; ++i) d += std::pow(a["position"][i].get<double>() - b["position"][i].get<double>(), 2);
        return std::sqrt(d);
    }
    json Fly(const std::vector<json>& script, int frames) { return Play("--headless --scene airfield", script, frames); }
};
} // namespace

TEST_F(AirfieldTest, FullThrottleFromTheRunwayTakesOffAndClimbs) {
    EasyFlying(true);
    struct Case {
        int frames;
        double minY, maxY; // (m) height of the aeroplane's pivot
    };
    // The roll to lift-off takes about 8 s at full throttle on 10 kN and 400 kg.
    Case cases[] = {{240, -1, 1}, {900, 30, 400}}; // on its wheels, then well up
    // At 60 frames a second, 240 frames are 4 s, still within the 8 s roll, and 900 are 15 s. The
    // longer case flies the whole take-off again.
    for (const Case& c : cases) {
        json dump = Fly({Throttle(1, 1)}, c.frames);
        const json* plane = Object(dump, "Aeroplane");
        // Object gives null for a missing path, also when the run printed no dump, so the pointer
        // is checked before it is read.
        ASSERT_NE(plane, nullptr);
        double y = (*plane)["position"][1];
        EXPECT_GE(y, c.minY) << c.frames << " frames";
        EXPECT_LE(y, c.maxY) << c.frames << " frames";
        EXPECT_GT((*plane)["flight"]["ForwardSpeed"].get<double>(), 30) << c.frames;
        const json* speed = Object(dump, "Canvas/carinput/Speed");
        ASSERT_NE(speed, nullptr);
        EXPECT_NE((*speed)["fields"]["Text"]["text"], "0 kmh") << "the readout shows the aeroplane's speed";
        // Only the long run is airborne; at 240 frames the wheels are still on the runway and
        // there is no climb to check.
        if (c.frames == 900) {
            EXPECT_GT((*plane)["velocity"][1].get<double>(), 0) << "still climbing";
            const json* altitude = Object(dump, "Canvas/carinput/Altitude");
            ASSERT_NE(altitude, nullptr);
            EXPECT_GT(std::stoi((*altitude)["fields"]["Text"]["text"].get<std::string>()), 20);
        }
    }
}

TEST_F(AirfieldTest, TheKeyboardAndTheOnScreenControlsReachTheAeroplane) {
    // An empty `down` leaves the key out of the step, which makes it a drag of the pointer already
    // pressed; true presses it.
    auto pointer = [](int frame, const char* widget, std::vector<int> offset, std::optional<bool> down) {
        json step = {{"frame", frame}, {"pointer", widget}, {"offset", offset}};
        if (down) step["down"] = *down;
        return step;
    };
    struct Case {
        const char* what;
        bool easy;
        std::vector<json> script;
        double roll, pitch, throttle; // the flight model's clamped inputs at the end, the aeroplane level
    };
    const char* stick = "Canvas/carinput/Stick";
    Case cases[] = {
        {"W held, normal mode: the attitude is not read", false, {{{"frame", 2}, {"key", "w"}, {"down", true}}}, 0, 0, 1},
        {"W held", true, {{{"frame", 2}, {"key", "w"}, {"down", true}}}, 0, 0, 1},
        {"S held: reverse and air brakes", true, {{{"frame", 2}, {"key", "s"}, {"down", true}}}, 0, 0, -1},
        {"THR pedal held", true, {pointer(2, "Canvas/carinput/Gas", {0, 0}, true)}, 0, 0, 1},
        {"right rudder held", true, {pointer(2, "Canvas/carinput/RudderR", {0, 0}, true)}, 1, -0.2, 0},
        {"stick dragged up", true, {pointer(2, stick, {0, 0}, true), pointer(4, stick, {0, 40}, {}), pointer(6, stick, {0, 300}, {})},
         0, 1, 0},
    };
    for (const Case& c : cases) {
        // The cases share one data folder, so the mode is written afresh each time; otherwise the
        // first case's normal mode would stay for the rest.
        EasyFlying(c.easy);
        // The last step comes at frame 6, which leaves the input time to arrive while the
        // aeroplane has hardly moved.
        json dump = Fly(c.script, 20);
        const json* plane = Object(dump, "Aeroplane");
        ASSERT_NE(plane, nullptr);
        const json& f = (*plane)["flight"];
        // Easy mode: at rest and level, the stick's attitude command is the input (less the bank's pull-up).
        EXPECT_NEAR(f["RollInput"].get<double>(), c.roll, 0.05) << c.what;
        // Normal mode does not read the attitude, so the pitch must be zero almost exactly; easy
        // mode mixes in the resting attitude and needs the wider margin.
        EXPECT_NEAR(f["PitchInput"].get<double>(), c.pitch, c.easy ? 0.1 : 1e-6) << c.what << ": it rests a little nose up";
        EXPECT_NEAR(f["ThrottleInput"].get<double>(), c.throttle, 1e-6) << c.what;
        EXPECT_EQ(f["AirBrakes"].get<bool>(), c.throttle < 0) << c.what;
    }
}

TEST_F(AirfieldTest, TheAutopilotClimbsStraightOutThenChasesTheTarget) {
    json early = Fly({}, 600);
    const json* chaser = Object(early, "Chaser");
    ASSERT_NE(chaser, nullptr);
    EXPECT_FALSE((*chaser)["autopilot"]["m_TakenOff"].get<bool>()) << "below 20 m after ten seconds";
    EXPECT_NEAR((*chaser)["position"][0].get<double>(), 9, 5) << "straight down the runway";
    // Measured at frame 600, not at take-off: if the gap is 800 m here, it must be under 200 m by
    // frame 1200.
    double start = Distance(*chaser, *Object(early, "Target"));

    json late = Fly({}, 1200);
    // The earlier pointer refers into the `early` dump, so the chaser is looked up again in the
    // new one.
    chaser = Object(late, "Chaser");
    ASSERT_NE(chaser, nullptr);
    EXPECT_TRUE((*chaser)["autopilot"]["m_TakenOff"].get<bool>());
    EXPECT_LT(Distance(*chaser, *Object(late, "Target")), start / 4) << "from " << start << " m";
}

TEST_F(AirfieldTest, TheWindowShowsTheAeroplaneInFlightOverTheRunway) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    EasyFlying(true);
    fs::path png = dir_ / "airfield.png";
    std::string script = Write("script.json", json::array({Throttle(1, 1)}).dump());
    // The binary has to be started inside xvfb-run, so the command is built here instead of by
    // RunTiltwing; -a picks a free display number.
    std::string cmd = std::string("ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1280x720x24' '") + TW_BINARY +
                      "' --scene airfield --screenshot '" + png.string() + "' --seconds 10 --script '" + script +
                      "' --data-dir '" + (dir_ / "data").string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    int w = 0, h = 0, n = 0;
    // The final 3 asks for RGB whatever the file holds, so a pixel takes three bytes below; `n`
    // only reports the file's own channels.
    unsigned char* data = stbi_load(png.string().c_str(), &w, &h, &n, 3);
    ASSERT_NE(data, nullptr);
    // The chase camera keeps the aeroplane in the middle: its red wing and white fuselage there.
    int red = 0, white = 0;
    // The middle third each way: in a 1280x720 image, rows 240 to 479 and columns 426 to 852.
    for (int y = h / 3; y < h * 2 / 3; ++y) {
        for (int x = w / 3; x < w * 2 / 3; ++x) {
            const unsigned char* p = data + (static_cast<size_t>(y) * w + x) * 3;
            // No pixel counts twice, since red needs green below 80 and white needs it above 190.
            if (p[0] > 150 && p[1] < 80 && p[2] < 80) ++red;
            if (p[0] > 190 && p[1] > 190 && p[2] > 190) ++white;
        }
    }
    EXPECT_GT(red, 800) << "the wing";
    EXPECT_GT(white, 300) << "the fuselage";
    // One pixel near the top left corner, column 100 of row 20; grey or white there would fail, as
    // blue must lead red by more than 40.
    const unsigned char* sky = data + (static_cast<size_t>(20) * w + 100) * 3;
    EXPECT_GT(sky[2], sky[0] + 40) << "sky at the top";
    stbi_image_free(data);
}

TEST_F(AirfieldTest, TheGarageOffersTheAeroplaneAndItRestsOnTheLift) {
    // Four presses lead from the first vehicle to the fifth, and the last leaves 300 frames for it
    // to settle.
    json dump = Play("--headless", {{{"frame", 5}, {"click", "Canvas/ControlHelp/Done"}}, {{"frame", 10}, {"call", "selectornext"}},
                                    {{"frame", 200}, {"call", "selectornext"}}, {{"frame", 400}, {"call", "selectornext"}},
                                    {{"frame", 600}, {"call", "selectornext"}}},
                     900);
    const json* plane = Object(dump, "Aeroplane");
    ASSERT_NE(plane, nullptr) << "the fifth vehicle of the selector";
    EXPECT_EQ((*plane)["tag"], "Player");
    EXPECT_NEAR((*plane)["position"][1].get<double>(), 0, 0.5) << "on the lift's deck";
    EXPECT_LT(std::abs((*plane)["velocity"][2].get<double>()), 0.1) << "the showroom's 0.1 \"Throttle\" does not fly it";
}

TEST_F(AirfieldTest, TheGaragesSceneButtonsTakeTheChosenVehicleAlongOrHandTheRangeItsArmedCar) {
    struct Case {
        const char* button;
        int next; // presses of "selectornext" from the first car
        const char* scene;
        const char* vehicle; // the player there: the one carried over, or the range's own armed car
    };
    // The range and drive cases choose the same car with one press, yet the range puts its own
    // armed car in its place.
    for (const Case& c : {Case{"Packs/Range", 1, "range", "ArmedCar"}, Case{"Scenes/Fly", 4, "airfield", "Aeroplane"},
                          Case{"Scenes/Drive", 1, "drive", "PoliceCar"}, Case{"Scenes/City", 1, "city", "PoliceCar"}}) {
        SCOPED_TRACE(c.button);
        std::vector<json> script = {{{"frame", 5}, {"click", "Canvas/ControlHelp/Done"}}};
        // All presses share frame 10, and each still counts as one step of the selector.
        for (int i = 0; i < c.next; ++i) script.push_back({{"frame", 10}, {"call", "selectornext"}});
        script.push_back({{"frame", 300}, {"click", "Canvas/Main/Play"}});
        script.push_back({{"frame", 330}, {"click", std::string("Canvas/LevelsMenu/") + c.button}});
        json d = Play("--headless", script, 420);
        ASSERT_TRUE(d.contains("scene"));
        EXPECT_EQ(d["scene"]["name"], c.scene);
        const json* gm = Object(d, "GameManager");
        ASSERT_NE(gm, nullptr);
        EXPECT_EQ((*gm)["fields"]["GameManager"]["player"]["ref"], c.vehicle);
        int players = 0;
        // Each comparison adds 0 or 1, so a leftover second player vehicle would show as 2.
        for (const json& o : d["objects"]) players += o["tag"] == "Player";
        EXPECT_EQ(players, 1) << "one player vehicle";
        if (std::string_view(c.button).starts_with("Scenes/")) {
            EXPECT_EQ(Object(d, "Levels"), nullptr) << "free play: no level chosen, the level manager left";
        }
        // Clears the stored settings so the next case starts as a new player, with the control
        // help its first click closes.
        fs::remove_all(dir_ / "data");
    }
}
