// The model files the shipped scenes draw, read as the game reads them.
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/Reflection.h"
#include "platform/render/MeshLibrary.h"

using namespace tw;

TEST(ShippedModelsTest, EveryPartHasAMaterialForEachOfItsSubMeshes) {
    // A sub-mesh past the renderer's last material takes that material: a car's lamps would be
    // painted in the body colour, a tyre's rim in rubber.
    int models = 0;
    for (const char* file : {"garage", "drive", "pack1", "airfield", "city", "water", "range", "endless"}) {
        std::ifstream in(std::string(TW_SOURCE_DIR) + "/assets/scenes/" + file + ".json");
        ASSERT_TRUE(in) << file;
        json scene = json::parse(in);
        std::function<void(const json&, const std::string&)> walk = [&](const json& o, const std::string& path) {
            std::string here = path + "/" + o.value("name", "");
            std::string mesh;
            size_t materials = 0;
            for (const json& c : o.value("components", json::array())) {
                if (c.value("type", "") == "MeshFilter") mesh = c.value("mesh", "");
                if (c.value("type", "") == "MeshRenderer") materials = c.value("materials", json::array()).size();
            }
            if (mesh.size() > 4 && mesh.compare(mesh.size() - 4, 4, ".obj") == 0) {
                ++models;
                auto m = MeshLibrary::Get(mesh);
                EXPECT_LE(static_cast<size_t>(m->subMeshCount()), materials) << file << ": " << here << " draws " << mesh;
                EXPECT_EQ(m->normals().size(), m->vertices().size()) << mesh << " has a normal for every corner";
            }
            for (const json& ch : o.value("children", json::array())) walk(ch, here);
        };
        for (const char* list : {"objects", "templates"}) {
            for (const json& o : scene.value(list, json::array())) walk(o, "");
        }
    }
    EXPECT_GT(models, 100) << "the scenes draw the models, not the built-in boxes";
}
