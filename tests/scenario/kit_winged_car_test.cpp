// The garage's kit-winged car through the real program on the flat strip: it drives on the driving
// kit, "setwings" unfolds its wings and switches on its kit aircraft, whose engine takes it off with
// the throttle; with the throttle closed it glides down and lands, and folding the wings hands it
// back to the road.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/scenario/GarageFixture.h"
#include "tests/scenario/Program.h"

using json = nlohmann::json;

namespace {
json Axis(int frame, double value) { return {{"frame", frame}, {"axis", "Vertical"}, {"value", value}}; }
json Wings(int frame, bool open) { return {{"frame", frame}, {"call", "setwings"}, {"args", {open}}}; }
json Starter(int frame, bool down) { return {{"frame", frame}, {"button", "enginestart"}, {"down", down}}; }

// Full throttle from the start, wings out after two seconds and the engine started, the throttle
// closed once airborne, wings in and the brakes on after the landing, then away on the wheels.
const std::vector<json> Flight = {Axis(5, 1),   Wings(120, true),   Starter(130, true), Starter(140, false),
                                  Axis(900, 0), Wings(1520, false), Axis(1520, -1),    Axis(1720, 1)};
} // namespace

class KitWingedCarTest : public ScenarioTest {};

TEST_F(KitWingedCarTest, DrivesOpensItsWingsFliesOnTheKitAircraftLandsAndDrivesAgain) {
    struct Stage {
        int frame;
        const char* what;
        bool open;                   // wings out and the kit aircraft on
        double minHeight, maxHeight; // (m)
        double minKmh;
    };
    const std::vector<Stage> stages = {
        {100, "driving with folded wings", false, -0.1, 0.2, 15},
        {400, "rolling on its wheels with the wings open", true, -0.1, 0.3, 80},
        {1100, "flying", true, 15, 60, 70},
        {1500, "landed with the wings open", true, -0.1, 0.3, 40},
        {1920, "driving again with the wings folded", false, -0.1, 0.3, 30},
    };
    json scene = SceneWithGarageCar("tests/scenario/kit_flat.json", "KitWingedCar", {0, 0.05, -400});
    ASSERT_FALSE(scene.is_null()) << "no KitWingedCar template in garage.json";
    std::string path = Write("kitwinged.json", scene.dump());
    for (const Stage& s : stages) {
        json dump = Play("--headless --scene '" + path + "'", Flight, s.frame);
        const json* car = Object(dump, "KitWingedCar");
        const json* wing = Object(dump, "KitWingedCar/Aero/Wing");
        const json* engine = Object(dump, "KitWingedCar/Aero/Engine");
        ASSERT_TRUE(car && wing && engine) << s.what << ": the car, its wing or its engine is missing";
        const json& c = *car;
        for (const json& clip : c["wings"]["clips"]) EXPECT_EQ(clip.get<float>(), s.open ? 1 : 0) << s.what;
        EXPECT_EQ(c["fields"]["Aircraft"]["AircraftEnabled"], s.open) << s.what;
        EXPECT_EQ((*wing)["active"], s.open) << s.what << ": the wing sections go with the aircraft";
        if (s.open) {
            EXPECT_EQ((*engine)["fields"]["Engine"]["CurrentEngineState"], "Running") << s.what;
        }
        double y = c["position"][1];
        EXPECT_GE(y, s.minHeight) << s.what;
        EXPECT_LE(y, s.maxHeight) << s.what;
        EXPECT_GE(c["vehicle"]["kmh"].get<double>(), s.minKmh) << s.what;
    }
}
