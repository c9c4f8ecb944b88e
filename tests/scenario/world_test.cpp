// The city and the endless ground played from the command line.
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "tests/scenario/Program.h"

using nlohmann::json;

namespace {
const std::string Scenes = std::string(TW_SOURCE_DIR) + "/assets/scenes/";

// A missing or malformed scene makes the parse throw, so the test fails here and does not go on
// with an empty scene.
json ReadScene(const std::string& name) {
    std::ifstream f(Scenes + name);
    return json::parse(f);
}

// Index 0 is x, 1 is height and 2 is z, the order of the dump's position array.
float Axis(const json& o, int i) { return o["position"][i].get<float>(); }

class WorldSceneTest : public ScenarioTest {
protected:
    // One step at frame 1 and none that lets go, so the throttle stays at 1 until the run ends.
    static std::vector<json> Gas() { return {{{"frame", 1}, {"axis", "Vertical"}, {"value", 1}}}; }
};
} // namespace

TEST_F(WorldSceneTest, EndlessDriveKeepsNineTilesAndATileUnderThePlayer) {
    // Full throttle along +Z down the crossroads of every tile: past 2 km by the last run.
    for (int frames : {600, 1500, 2400, 3300}) {
        json dump = Play("--headless --scene '" + Scenes + "endless.json'", Gas(), frames);
        const json* player = Object(dump, "PlayerCar");
        ASSERT_NE(player, nullptr);
        const float px = Axis(*player, 0), pz = Axis(*player, 2);
        int tiles = 0, under = 0;
        // Home counts as ground under the player but not towards the nine tiles.
        for (const json& o : dump["objects"]) {
            const std::string path = o["path"];
            if (path != "RampTile" && path != "PoolTile" && path != "ObstacleTile" && path != "Home") continue;
            // Inactive tiles can still be listed in the dump; counting them would break the limit
            // of nine and could hide a gap under the car.
            if (!o["active"].get<bool>()) continue;
            if (path != "Home") ++tiles;
            // A tile covers 50 m either side of its corner point.
            if (std::fabs(Axis(o, 0) - px) <= 50 && std::fabs(Axis(o, 2) - pz) <= 50) ++under;
        }
        EXPECT_LE(tiles, 9) << frames;
        EXPECT_GE(under, 1) << "no tile under the player at z = " << pz;
        // At 60 frames a second 3300 frames are 55 s, so 2000 m needs an average of about 36 m/s;
        // the shorter runs check only the tiles.
        if (frames == 3300) EXPECT_GT(pz, 2000) << "(m) driven";
    }
}

TEST_F(WorldSceneTest, CityRivalRamsTheParkedPlayerWithin20Seconds) {
    // The script is empty, so no input drives the car and its shift must come from something else
    // in the scene.
    json dump = Play("--headless --scene '" + Scenes + "city.json'", {}, 20 * 60);
    const json* player = Object(dump, "PlayerCar");
    ASSERT_NE(player, nullptr);
    // Height is left out, so settling on the wheels doesn't count as being pushed.
    float moved = std::hypot(Axis(*player, 0), Axis(*player, 2)); // (m) from the start point
    EXPECT_GT(moved, 2) << "nobody pushed the parked car";
}

TEST_F(WorldSceneTest, CityEdgeMovesThePlayerBackOneMapWidthWithTheCamera) {
    // The city without its rivals, the player starting near the north edge heading north.
    json scene = ReadScene("city.json");
    json kept = json::array();
    for (json& o : scene["objects"]) {
        std::string name = o["name"];
        // The combat pack's cleaner of free play's traffic names them too.
        if (name.rfind("Rival", 0) == 0 || name == "CombatClears") continue;
        // Starting at z = 200 leaves 50 m to the edge at 250, which ten seconds of throttle must
        // cover.
        if (name == "baspos" || name == "PlayerCar") o["position"] = {0, 0.05, 200};
        kept.push_back(o);
    }
    // Swapped in only after the loop, which is still walking the old array.
    scene["objects"] = kept;
    std::string file = Write("city_edge.json", scene.dump());
    json dump = Play("--headless --scene '" + file + "'", Gas(), 10 * 60);
    const json* player = Object(dump, "PlayerCar");
    const json* camera = Object(dump, "CameraRig/Offset/Main Camera");
    ASSERT_NE(player, nullptr);
    ASSERT_NE(camera, nullptr);
    // One map width is 500 m, so crossing at z = 251 lands at -249; without the wrap z would stay
    // above 200.
    EXPECT_LT(Axis(*player, 2), 0) << "wrapped past z = 250";
    EXPECT_GT(Axis(*player, 2), -250);
    // A camera left behind at the edge would be hundreds of metres away.
    float gap = std::hypot(Axis(*camera, 0) - Axis(*player, 0), Axis(*camera, 2) - Axis(*player, 2));
    EXPECT_LT(gap, 15) << "(m) the camera came along";
}

TEST_F(WorldSceneTest, CityBombersKeepToTheirRouteAndBringBuildingsDown) {
    // Two frames in, this run gives the building count that the 40-second run is compared with.
    json start = Play("--headless --scene '" + Scenes + "city.json'", {}, 2);
    json dump = Play("--headless --scene '" + Scenes + "city.json'", {}, 40 * 60);
    auto buildings = [](const json& d) {
        int n = 0;
        // Counts paths that begin with the prefix, active or not, so the number drops only when
        // objects leave the dump.
        for (const json& o : d["objects"]) n += o["path"].get<std::string>().rfind("CityTile/Building", 0) == 0;
        return n;
    };
    for (const char* name : {"Bomber1", "Bomber2"}) {
        const json* p = Object(dump, name);
        ASSERT_NE(p, nullptr) << name;
        EXPECT_LT(std::hypot(Axis(*p, 0), Axis(*p, 2)), 450) << name << " strayed from the route";
        EXPECT_GT(Axis(*p, 1), 50) << name;
        EXPECT_LT(Axis(*p, 1), 220) << name;
    }
    EXPECT_LT(buildings(dump), buildings(start)) << "no bomb brought a building down";
}
