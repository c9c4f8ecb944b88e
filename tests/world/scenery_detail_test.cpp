// Scenery density follows the render quality, and only where it cannot change how a level plays.
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/render/QualitySettings.h"
#include "tests/support/TestFolder.h"
#include "world/SceneryDetail.h"

using namespace tw;

namespace {
class SceneryDetailTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    // The quality level is static and would carry over into later tests, so it is put back to 2.
    void TearDown() override { QualitySettings::SetQualityLevel(2); }
    TestFolder dir_{"scenery"};
};
} // namespace

TEST_F(SceneryDetailTest, PiecesBelowTheirLevelAreSwitchedOffAndTheRestStay) {
    // "Always" has the component without a minQuality and "Plain" has no component; both must stay
    // on at each level tried.
    std::string scene = dir_.Write("scene.json", R"({ "name": "s", "objects": [ { "name": "Scenery", "children": [
        { "name": "Always", "components": [ { "type": "SceneryDetail" } ] },
        { "name": "Simple", "components": [ { "type": "SceneryDetail", "minQuality": 2 } ] },
        { "name": "Good", "components": [ { "type": "SceneryDetail", "minQuality": 3 } ] },
        { "name": "Plain" } ] } ] })");
    struct Case {
        int level;
        std::vector<bool> active; // Always, Simple, Good, Plain
    };
    // Level 2 keeps the piece with minQuality 2, so the limit is inclusive.
    for (const Case& c : std::vector<Case>{{0, {true, false, false, true}}, {2, {true, true, false, true}},
                                           {3, {true, true, true, true}}, {5, {true, true, true, true}}}) {
        Engine::Reset();
        // Set before the scene loads, so the pieces already meet this level when they start. The
        // reset above removes the last case's objects, which have the same names.
        QualitySettings::SetQualityLevel(c.level);
        Engine::Get().LoadSceneNow(scene);
        Engine::Get().RunFrames(1, 1.0f / 60);
        std::vector<bool> active;
        for (const char* name : {"Scenery/Always", "Scenery/Simple", "Scenery/Good", "Scenery/Plain"}) {
            GameObject* go = GameObject::Find(name);
            // A piece that Find does not return counts as off, so the result is the same whether
            // or not Find skips switched-off objects.
            active.push_back(go ? go->activeSelf() : false);
        }
        EXPECT_EQ(active, c.active) << "at quality level " << c.level;
    }
}

TEST_F(SceneryDetailTest, ShippedScenesThinOnlySceneryThatNothingCanHit) {
    // A collider switched off at a low quality would let a car drive where it crashes at a high one.
    int thinned = 0;
    // The list is kept by hand: a new scene is not checked until its name is added.
    for (const char* file : {"garage", "drive", "pack1", "airfield", "city", "water", "range", "endless"}) {
        std::ifstream in(std::string(TW_SOURCE_DIR) + "/assets/scenes/" + file + ".json");
        ASSERT_TRUE(in) << file;
        json scene = json::parse(in);
        // Looks through the whole subtree, because switching off a parent takes its children's
        // colliders with it. Matching "Collider" anywhere in the type covers each kind, such as
        // BoxCollider.
        std::function<bool(const json&)> solid = [&](const json& o) {
            for (const json& c : o.value("components", json::array())) {
                std::string type = c.value("type", "");
                if (type == "Rigidbody" || type.find("Collider") != std::string::npos) return true;
            }
            for (const json& ch : o.value("children", json::array())) {
                if (solid(ch)) return true;
            }
            return false;
        };
        // A std::function rather than a plain lambda, because it calls itself by name. The path
        // grows on the way down, as in "/Scenery/Good", so a failure names the exact piece.
        std::function<void(const json&, const std::string&)> walk = [&](const json& o, const std::string& path) {
            std::string here = path + "/" + o.value("name", "");
            for (const json& c : o.value("components", json::array())) {
                if (c.value("type", "") != "SceneryDetail") continue;
                ++thinned;
                EXPECT_FALSE(solid(o)) << file << ": " << here << " thins with the quality but has a collider";
            }
            for (const json& ch : o.value("children", json::array())) walk(ch, here);
        };
        for (const json& o : scene["objects"]) walk(o, "");
    }
    // Without this count the test would pass emptily if no scene used the component, for example
    // after its type was renamed.
    EXPECT_GT(thinned, 0) << "the lower quality levels draw less scenery somewhere";
}
