// The garage's rotor car through the real program on the flat strip: it drives on the throttle
// slider, "setwings" stands its rotor up and the clip's end starts the rotor's flight; it lifts off
// just above the throttle whose lift matches gravity, hovers there, lands and drives once folded.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/scenario/GarageFixture.h"
#include "tests/scenario/Program.h"

using json = nlohmann::json;

namespace {
// Full throttle lifts 20 m/s² per unit: 9.81 m/s² of gravity is met at this slider position.
constexpr double HoverThrottle = 9.81 / 20;

json Throttle(int frame, double v) { return {{"frame", frame}, {"named_axis", "Throttle"}, {"value", v}}; }
json Rotor(int frame, bool out) { return {{"frame", frame}, {"call", "setwings"}, {"args", {out}}}; }

const std::vector<json> Flight = {
    Throttle(10, 0.3),                   // drive off
    Rotor(120, true),                    // rotor up
    Throttle(300, HoverThrottle - 0.04), // not enough to lift
    Throttle(500, HoverThrottle + 0.07), // up
    Throttle(700, HoverThrottle - 0.04), // ease the climb
    Throttle(900, HoverThrottle),        // hover
    Throttle(1300, HoverThrottle - 0.05), // settle down
    Rotor(1900, false),                  // landed: fold
    Throttle(2000, 0.5),                 // and drive
};

struct State {
    double y = 0, vy = 0, vz = 0; // (m), (m/s)
    bool flyit = false;
    double rotor = 0; // the rotor clip's normalised time
};

class RotorCarTest : public ScenarioTest {
protected:
    State At(int frames) {
        json scene = SceneWithGarageCar("tests/scenario/kit_flat.json", "RotorCar", {0, 0.05, -400});
        EXPECT_FALSE(scene.is_null()) << "no RotorCar template in garage.json";
        std::string path = Write("rotor.json", scene.dump());
        json dump = Play("--headless --scene '" + path + "'", Flight, frames);
        State s;
        const json* car = Object(dump, "RotorCar");
        if (!car) {
            ADD_FAILURE() << "no RotorCar in the dump";
            return s;
        }
        s.y = (*car)["position"][1];
        s.vy = (*car)["velocity"][1];
        s.vz = (*car)["velocity"][2];
        s.flyit = (*car)["vehicle"]["flyit"];
        s.rotor = (*car)["wings"]["clips"][0];
        return s;
    }
};
} // namespace

TEST_F(RotorCarTest, DrivesUnfoldsLiftsOffAtTheHoverThrottleHoversLandsAndDrives) {
    State driving = At(100);
    EXPECT_FALSE(driving.flyit);
    EXPECT_NEAR(driving.y, 0, 0.1);
    EXPECT_GT(driving.vz, 0.5) << "the slider drives the wheels";

    State below = At(500);
    EXPECT_TRUE(below.flyit) << "the rotor's clip ended and started the flight";
    EXPECT_EQ(below.rotor, 1);
    EXPECT_LT(below.y, 0.15) << "just below the hover throttle it stays down";

    State climbing = At(700);
    EXPECT_GT(climbing.y, 1.5) << "just above it, it lifts off";

    State a = At(1100), b = At(1300);
    EXPECT_GT(a.y, 8);
    EXPECT_LT(std::abs(a.vy), 1) << "at the hover throttle it hangs in the air";
    EXPECT_LT(std::abs(b.vy - a.vy), 0.3) << "neither climbing faster nor sinking";

    State landed = At(1900);
    EXPECT_LT(landed.y, 0.2);

    State away = At(2200);
    EXPECT_FALSE(away.flyit) << "folding the rotor ended the flight";
    EXPECT_EQ(away.rotor, 0);
    EXPECT_LT(away.y, 0.2);
    EXPECT_GT(away.vz, 5) << "and it drives on its wheels again";
}
