// The kit trainer flown by a script through the real program: the starter held, full throttle,
// the stick eased back at speed; the dump shows it running, off the ground and climbing.
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/scenario/Program.h"

using json = nlohmann::json;

namespace {
class KitTrainerFlightTest : public ScenarioTest {};
} // namespace

TEST_F(KitTrainerFlightTest, AScriptedTakeOffFromTheFixtureRunwayClimbsAway) {
    // The program's headless audio is OpenAL's null device, which plays in wall-clock time, and a
    // fast run would end before the starter sound does: this copy has no starter sound, so the
    // engine runs as soon as the starter turns. The sound's timing is checked on the engine loop.
    json field = json::parse(std::ifstream(std::string(TW_SOURCE_DIR) + "/tests/aircraft/fixtures/kit_trainer_field.json"));
    for (json& o : field["objects"]) {
        if (o["name"] != "KitTrainer") continue;
        for (json& child : o["children"]) {
            if (child["name"] == "Engine") child["components"][0].erase("EngineStartClip");
        }
    }
    const std::string scene = Write("field.json", field.dump());
    const std::vector<json> script = {
        {{"frame", 1}, {"button", "enginestart"}, {"down", true}},
        {{"frame", 300}, {"button", "enginestart"}, {"down", false}},
        {{"frame", 150}, {"axis", "Vertical"}, {"value", 1}},
        {{"at", 17.0}, {"axis", "Pitch"}, {"value", 0.35}}, // near 55 kt: rotate
        {{"at", 22.0}, {"axis", "Pitch"}, {"value", 0.1}},
    };
    const json dump = Play("--headless --scene '" + scene + "'", script, 60 * 40);
    const json* trainer = Object(dump, "KitTrainer");
    ASSERT_NE(trainer, nullptr);
    const json* engine = Object(dump, "KitTrainer/Engine");
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ((*engine)["fields"]["Engine"]["CurrentEngineState"], "Running");
    EXPECT_GT((*trainer)["position"][1].get<double>(), 15) << "off the ground";
    EXPECT_GT((*trainer)["velocity"][1].get<double>(), 0.5) << "climbing";
    EXPECT_GT((*trainer)["position"][2].get<double>(), 400) << "down the runway";
}
