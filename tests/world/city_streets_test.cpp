// The city's streets as built: each within its tile, none laid over another running the same way.
// Streets ten times too big once stacked six deep over the whole ground, and the software rasteriser
// spent most of the city's frame on road nobody could see.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/render/MeshRenderer.h"
#include "world/MapControl.h"

using namespace tw;

TEST(CityStreetsTest, StreetsStayInTheirTileAndParallelOnesDoNotOverlap) {
    Engine::Reset();
    Engine::Get().LoadSceneNow(std::string(TW_SOURCE_DIR) + "/assets/scenes/city.json");
    Engine::Get().RunFrames(1, 1.0f / 60); // the tile's copies are made on the first frame
    struct Street {
        std::string name;
        Bounds world;
        bool alongZ;
    };
    std::vector<Street> streets;
    for (MeshRenderer* r : Engine::Get().FindObjectsOfType<MeshRenderer>()) {
        const std::string& name = r->gameObject()->name;
        if (name.rfind("Street", 0) != 0) continue;
        Bounds b = r->bounds();
        streets.push_back({name, b, b.size.z > b.size.x});
    }
    ASSERT_EQ(streets.size(), 20u * 9) << "twenty streets in each of the nine tiles";
    std::string outsized;
    for (const Street& s : streets) {
        float length = std::max(s.world.size.x, s.world.size.z);
        float width = std::min(s.world.size.x, s.world.size.z);
        if (length > MapControl::MapSize + 0.01f || width > 20.0f) {
            outsized += " " + s.name + " (" + std::to_string(length) + " by " + std::to_string(width) + " m)";
        }
    }
    EXPECT_EQ(outsized, "") << "streets longer than the tile or wider than a road";
    int overlaps = 0;
    for (size_t i = 0; i < streets.size(); ++i) {
        for (size_t j = i + 1; j < streets.size(); ++j) {
            const Street& a = streets[i];
            const Street& b = streets[j];
            if (a.alongZ != b.alongZ) continue; // crossings are meant
            float x = std::min(a.world.max().x, b.world.max().x) - std::max(a.world.min().x, b.world.min().x);
            float z = std::min(a.world.max().z, b.world.max().z) - std::max(a.world.min().z, b.world.min().z);
            if (x > 0.01f && z > 0.01f) ++overlaps;
        }
    }
    EXPECT_EQ(overlaps, 0) << "pairs of streets laid over each other";
    Engine::Reset();
}
