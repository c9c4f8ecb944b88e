// Runs the tiltwing program headless on a pond scene and reads where its floating bodies ended up.
#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/scenario/Program.h"

using json = nlohmann::json;

namespace {
// Water at 1 m; a cube held upright, a free plank, a diving cube and a raft of breakable planks
// dropped from 12 m.
const char* Pond = R"({ "name": "pond", "objects": [
  { "name": "Water", "components": [ { "type": "WaterLevel", "level": 1 } ] },
  { "name": "Cube", "position": [0, 3, 0], "components": [ { "type": "BoxCollider" },
      { "type": "Rigidbody", "mass": 100, "constraints": 112 }, { "type": "Buoyancy", "density": 500 } ] },
  { "name": "Plank", "position": [10, 2, 0], "rotation": [4, 0, 3], "components": [
      { "type": "BoxCollider", "size": [2, 0.5, 2] }, { "type": "Rigidbody", "mass": 500 },
      { "type": "Buoyancy", "density": 400 } ] },
  { "name": "Diver", "position": [20, 1, 0], "components": [ { "type": "BoxCollider" },
      { "type": "Rigidbody", "mass": 100, "constraints": 112 }, { "type": "Buoyancy", "denscale": 0.05 } ] },
  { "name": "Raft", "position": [-20, 13, 0], "components": [ { "type": "Rigidbody", "mass": 150 },
      { "type": "Breakable", "mass": 50 }, { "type": "BoxCollider", "size": [1, 0.4, 1] }, { "type": "Buoyancy" } ],
    "children": [
      { "name": "Left", "position": [-1, 0, 0], "components": [ { "type": "Breakable", "mass": 50 },
          { "type": "BoxCollider", "size": [1, 0.4, 1] }, { "type": "Buoyancy" } ] },
      { "name": "Right", "position": [1, 0, 0], "components": [ { "type": "Breakable", "mass": 50 },
          { "type": "BoxCollider", "size": [1, 0.4, 1] }, { "type": "Buoyancy" } ] } ] } ] })";

using BuoyancyProgramTest = ScenarioTest;

double Speed(const json& o) {
    const json& v = o["velocity"];
    return std::sqrt(v[0].get<double>() * v[0].get<double>() + v[1].get<double>() * v[1].get<double>() +
                     v[2].get<double>() * v[2].get<double>());
}
} // namespace

TEST_F(BuoyancyProgramTest, DumpShowsBodiesFloatingWhereTheSquareRootLawPutsThem) {
    json d = Play("--headless --scene '" + Write("pond.json", Pond) + "'", {}, 60 * 60);
    ASSERT_TRUE(d.contains("objects"));

    struct Case {
        const char* path;
        double height; // (m) of the square-root law on 2x2x2 points, water at 1 m
    };
    // A cube of half the water's density floats with its centre at the surface; the 2 x 0.5 x 2 plank of
    // density 400 carries its weight on its lower points at k = 0.64, 0.09 m higher.
    for (Case c : std::vector<Case>{{"Cube", 1.0}, {"Plank", 1.09}, {"Raft", 1.0}, {"Left", 1.0}, {"Right", 1.0}}) {
        const json* o = Object(d, c.path);
        ASSERT_NE(o, nullptr) << c.path << " is a scene root";
        ASSERT_TRUE(o->contains("velocity")) << c.path;
        EXPECT_NEAR((*o)["position"][1].get<double>(), c.height, 0.01) << c.path;
        EXPECT_LT(Speed(*o), 0.01) << c.path << " is still";
    }
    for (const char* part : {"Raft", "Left", "Right"}) {
        const json& comps = (*Object(d, part))["components"];
        EXPECT_EQ(std::find(comps.begin(), comps.end(), "Breakable"), comps.end()) << part << " broke off on impact";
    }
    const json* diver = Object(d, "Diver");
    ASSERT_NE(diver, nullptr);
    EXPECT_LT((*diver)["position"][1].get<double>(), -5) << "5 % of the lift sinks it";
}
