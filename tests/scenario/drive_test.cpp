// Scripted drives of the "drive" scene through the real program: the numbers a player feels.
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/scenario/Program.h"

using json = nlohmann::json;

namespace {
// One car in a dump: pose, signed forward speed (km/h) and the flying car's mode.
struct CarState {
    double x = 0, y = 0, z = 0;     // (m)
    double pitch = 0, yaw = 0, roll = 0; // (deg) in [-180, 180)
    double speed = 0;               // (km/h)
    double velocity = 0;            // (m/s) magnitude of the body's velocity
    double vy = 0;                  // (m/s) vertical velocity
    json vehicle;
};

class DriveTest : public ScenarioTest {
protected:
    void SetUp() override {
        std::ifstream in(std::string(TW_SOURCE_DIR) + "/assets/scenes/drive.json");
        scene_ = json::parse(in);
    }

    // An object of the scene file, to edit before the run.
    json& SceneObject(const std::string& name) {
        for (json& o : scene_["objects"]) {
            if (o["name"] == name) return o;
        }
        throw std::runtime_error("drive.json has no object " + name);
    }
    // The parked flying car becomes the player; the base car leaves the scene.
    void FlyingCarIsThePlayer() {
        SceneObject("PlayerCar")["active"] = false;
        json& fc = SceneObject("FlyingCar");
        fc["tag"] = "Player";
        fc["layer"] = "Player";
        for (json& c : fc["components"]) {
            if (c["type"] == "FlyingCar") c["enabled"] = true;
        }
        SceneObject("baspos")["position"] = fc["position"];
    }

    // Runs the scene (as edited) for `frames` with `script`, and reads `car` from the dump.
    CarState Drive(const std::vector<json>& script, int frames, const std::string& car = "PlayerCar") {
        std::string scene = Write("drive.json", scene_.dump());
        json dump = Play("--headless --scene '" + scene + "'", script, frames);
        if (!dump.contains("objects")) return {};
        if (const json* readout = Object(dump, "Canvas/carinput/Speed")) {
            readout_ = (*readout)["fields"]["Text"]["text"];
        }
        const json* o = Object(dump, car);
        if (!o) {
            ADD_FAILURE() << "no " << car << " in the dump";
            return {};
        }
        auto angle = [](double a) { return std::fmod(a + 540.0, 360.0) - 180.0; };
        CarState s;
        s.x = (*o)["position"][0];
        s.y = (*o)["position"][1];
        s.z = (*o)["position"][2];
        s.pitch = angle((*o)["rotation"][0]);
        s.yaw = angle((*o)["rotation"][1]);
        s.roll = angle((*o)["rotation"][2]);
        s.vehicle = (*o)["vehicle"];
        s.speed = s.vehicle["speed"];
        const json& v = (*o)["velocity"];
        s.velocity = std::hypot(v[0].get<double>(), v[1].get<double>(), v[2].get<double>());
        s.vy = v[1];
        return s;
    }
    static json Axis(int frame, const char* axis, double value) {
        return {{"frame", frame}, {"axis", axis}, {"value", value}};
    }
    static json Wings(int frame, bool out) { return {{"frame", frame}, {"call", "setwings"}, {"args", {out}}}; }

    json scene_;
    std::string readout_;
};
} // namespace

TEST_F(DriveTest, FullThrottleOnTheFlatPassesFiftyAndKeepsStraight) {
    CarState s = Drive({Axis(0, "Vertical", 1)}, 300);
    std::printf("5 s of full throttle: %.1f km/h, %.1f m ahead, %.3f m drift\n", s.speed, s.z, s.x);
    EXPECT_GE(s.speed, 50);
    EXPECT_LT(std::abs(s.x), 1);
    EXPECT_LT(std::abs(s.roll), 3) << "the car stays upright";
    EXPECT_EQ(readout_, std::to_string(static_cast<int>(s.speed)) + " kmh") << "the readout shows the car's speed";
}

TEST_F(DriveTest, TheCarLeftAloneOnTheWideGroundStaysPut) {
    // The drive scene's ground is 600 m across: the wheels must feel it as exactly as a small one.
    CarState settled = Drive({}, 120);
    for (int frames : {1200, 2400, 3600}) {
        CarState s = Drive({}, frames);
        double moved = std::hypot(s.x - settled.x, s.y - settled.y, s.z - settled.z);
        std::printf("left alone %d s: moved %.5f m, %.5f m/s\n", frames / 60, moved, s.velocity);
        EXPECT_LT(moved, 0.01) << "after " << frames / 60 << " s";
        EXPECT_LT(s.velocity, 0.005) << "after " << frames / 60 << " s";
    }
}

TEST_F(DriveTest, SteeringTurnsTowardsTheAxisAndThePedalAgainstTheMotionStops) {
    struct Case {
        double h;
        int sign;
    };
    for (const Case& c : std::vector<Case>{{1, 1}, {-1, -1}}) {
        CarState s = Drive({Axis(0, "Vertical", 1), Axis(120, "Horizontal", c.h)}, 180);
        std::printf("steering %+.0f for 1 s: x %.2f m, yaw %.1f deg\n", c.h, s.x, s.yaw);
        EXPECT_GT(s.x * c.sign, 1) << "h " << c.h;
        EXPECT_GT(s.yaw * c.sign, 10) << "h " << c.h;
    }
    CarState before = Drive({Axis(0, "Vertical", 1)}, 300);
    CarState braked = Drive({Axis(0, "Vertical", 1), Axis(300, "Vertical", -1)}, 660);
    std::printf("braking from %.1f km/h: %.1f km/h after 6 s, %.1f m further\n", before.speed, braked.speed,
                braked.z - before.z);
    // Stopped within the 6 s: the pedal still held then backs the car away.
    EXPECT_LT(braked.speed, 5);
    EXPECT_GT(braked.speed, -25);
    EXPECT_LT(braked.z - before.z, 70);
}

TEST_F(DriveTest, TheCarClimbsTheSlope) {
    SceneObject("baspos")["position"] = {-40, 0.05, 5};
    CarState s = Drive({Axis(0, "Vertical", 1)}, 420);
    std::printf("7 s up the slope: height %.2f m at %.1f km/h\n", s.y, s.speed);
    EXPECT_GT(s.y, 11) << "on the plateau at the top";
    EXPECT_GT(s.speed, 30);
}

TEST_F(DriveTest, AfterTheRampJumpTheCarIsBackAtItsRideHeightWithinASecond) {
    // 60 m of run-up at full throttle meets the ramp at about 20 m/s; the car flies some 25 m.
    SceneObject("baspos")["position"] = {20, 0.05, -35};
    const std::vector<json> script = {Axis(0, "Vertical", 1)};
    CarState ride = Drive(script, 300); // at speed, before the ramp
    // The landing: the first frame after take-off where something pushes the falling car up
    // (free fall takes g·dt off its vertical speed).
    auto pushedUp = [](const CarState& before, const CarState& after, int frames) {
        return after.vy - before.vy > -0.5 * 9.81 * frames / 60.0;
    };
    int landing = 0;
    CarState last = Drive(script, 380);
    for (int f = 390; f <= 600 && !landing; f += 10) {
        CarState s = Drive(script, f);
        if (last.vy < 0 && pushedUp(last, s, 10)) {
            CarState fine = Drive(script, f - 10);
            for (int g = f - 8; g <= f && !landing; g += 2) {
                CarState t = Drive(script, g);
                if (pushedUp(fine, t, 2)) landing = g;
                fine = t;
            }
        }
        last = s;
    }
    ASSERT_GT(landing, 0) << "the car never came down";
    for (int after : {60, 90, 150}) {
        CarState s = Drive(script, landing + after);
        std::printf("%.2f s after landing (at %.2f s): height %.3f m (rides at %.3f), pitch %.2f deg (rides at %.2f)\n",
                    after / 60.0, landing / 60.0, s.y, ride.y, s.pitch, ride.pitch);
        EXPECT_NEAR(s.y, ride.y, 0.02) << after / 60.0 << " s after landing";
        EXPECT_NEAR(s.pitch, ride.pitch, 1.0) << after / 60.0 << " s after landing";
        EXPECT_LT(std::abs(s.roll), 1) << after / 60.0 << " s after landing";
    }
}

TEST_F(DriveTest, FlyingCarClimbsHoversAndDrivesAgain) {
    FlyingCarIsThePlayer();
    // Out by the on-screen switch, back in by the named action.
    std::vector<json> script = {{{"frame", 30}, {"click", "Canvas/carinput/Wings"}}, Axis(60, "Vertical", 1), Axis(150, "Vertical", 0), Wings(960, false),
                   Axis(1140, "Vertical", 1)};
    CarState start = Drive(script, 30, "FlyingCar");
    CarState climbed = Drive(script, 300, "FlyingCar");
    CarState held = Drive(script, 900, "FlyingCar");
    CarState landed = Drive(script, 1140, "FlyingCar");
    CarState driving = Drive(script, 1440, "FlyingCar");
    std::printf("flying car: climbed %.2f m, %.2f m after 10 s hands off, then %.1f km/h on its wheels\n",
                climbed.y - start.y, held.y - start.y, driving.speed);
    EXPECT_GT(climbed.y - start.y, 2);
    EXPECT_TRUE(climbed.vehicle["flying"]);
    EXPECT_LT(std::abs(held.y - climbed.y), 1) << "10 s with no input";
    EXPECT_LT(std::abs(held.roll), 10);
    EXPECT_FALSE(landed.vehicle["flying"]);
    EXPECT_LT(landed.y, 0.5) << "back on the ground";
    EXPECT_FALSE(driving.vehicle["changing"]);
    EXPECT_NEAR(driving.vehicle["wheelangle"].get<double>(), 0, 0.5);
    EXPECT_GT(driving.speed, 30);
    EXPECT_LT(driving.y, 0.5);
    EXPECT_LT(std::abs(driving.roll), 5);
}
