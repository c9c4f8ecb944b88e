// Car body dents: where vertices move and by how much, the life counter and its game-over screen,
// and the repair back to the first shape.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/NavigationManager.h"
#include "damage/CarDamage.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "tests/support/TestFolder.h"

using namespace tw;

namespace {
class CarDamageTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    void TearDown() override { Engine::Reset(); }
    // A unit box body at the origin (or as `car` says) with the two screens of a level.
    // `car` holds the body's own fields, `parts` components added before the dents (comma-led).
    void Load(const std::string& damage, const std::string& car = R"("position": [0, 0, 0])",
              const std::string& more = "", const std::string& parts = "") {
        Engine::Get().LoadSceneNow(dir_.Write("scene.json", R"({ "name": "crash", "objects": [
            { "name": "Screens", "components": [ { "type": "NavigationManager" } ], "children": [
              { "name": "Game", "components": [ { "type": "NavigationObject", "key": "Game" } ] },
              { "name": "GameOver", "active": false, "components": [ { "type": "NavigationObject", "key": "GameOver" } ] } ] },
            { "name": "Car", )" + car + R"(, "components": [ { "type": "MeshFilter", "mesh": "box" },
              { "type": "CarDamage" )" + damage + " } " + parts + " ] } " + more + " ] }"));
        Engine::Get().RunFrames(1);
    }
    CarDamage* body() { return GameObject::Find("Car")->GetComponent<CarDamage>(); }
    std::vector<Vector3> Vertices() { return GameObject::Find("Car")->GetComponent<MeshFilter>()->mesh()->vertices(); }
    static bool Open(const char* screen) {
        GameObject* g = Engine::Get().FindByPath(std::string("Screens/") + screen);
        return g && g->activeInHierarchy();
    }
    TestFolder dir_{"cardamage"};
};

constexpr Vector3 Corner{0.5f, 0.5f, 0.5f};
} // namespace

TEST_F(CarDamageTest, DentFallsOffWithTheSquareOfTheDistance) {
    struct Case {
        float distance; // (m) of the contact out from the corner, along +Z
        float force;
        float moved;    // (m) of the corner, along -Z
    };
    std::vector<Case> cases = {{0.0f, 1, 1}, {0.3f, 1, 0.75f}, {0.3f, 0.5f, 0.375f}, {0.3f, 7, 0.75f},
                               {0.6f, 1, 0}, {0.9f, 1, 0}, {0.3f, -1, 0}};
    for (const Case& c : cases) {
        Load("");
        const std::vector<Vector3> before = Vertices();
        body()->OnMeshForce(Corner + Vector3(0, 0, c.distance), c.force, Vector3(0, 0, -1));
        const std::vector<Vector3> after = Vertices();
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            const Vector3 move = after[i] - before[i];
            const bool corner = before[i] == Corner;
            EXPECT_NEAR(move.z, corner ? -c.moved : 0, 1e-5f) << c.distance << " m, vertex " << i;
            EXPECT_NEAR(move.x, 0, 1e-5f);
            EXPECT_NEAR(move.y, 0, 1e-5f);
        }
    }
}

TEST_F(CarDamageTest, CentreWardPushIsHorizontal) {
    Load(R"(, "dirManipulator": 1)");
    const std::vector<Vector3> before = Vertices();
    body()->OnMeshForce(Corner + Vector3(0, 0.3f, 0), 1, Vector3(0, -1, 0));
    const std::vector<Vector3> after = Vertices();
    for (size_t i = 0; i < after.size(); ++i) {
        if (!(before[i] == Corner)) continue;
        const Vector3 move = after[i] - before[i];
        EXPECT_NEAR(move.y, 0, 1e-5f) << "flattened to the horizontal";
        EXPECT_NEAR(move.x, -0.75f / std::sqrt(2.0f), 1e-4f) << "towards the centre line";
        EXPECT_NEAR(move.z, -0.75f / std::sqrt(2.0f), 1e-4f);
    }
}

TEST_F(CarDamageTest, DentsNeverMakeNaN) {
    struct Case {
        const char* what;
        Vector3 at;
        float dirManipulator;
    };
    // A roof vertex straight above the centre line has no horizontal way to the centre, and a contact
    // on a vertex no way away from it.
    std::vector<Case> cases = {{"on a vertex", Corner, 0},     {"on a vertex, centre-ward", Corner, 1},
                               {"half way, on a vertex", Corner, 0.5f},
                               {"above the centre", Vector3(0, 0.8f, 0), 1}, {"above the centre, blended", Vector3(0, 0.8f, 0), 0.5f}};
    for (const Case& c : cases) {
        Load(R"(, "dirManipulator": )" + std::to_string(c.dirManipulator),
             R"("position": [0, 0, 0], "children": [ { "name": "Roof", "components": [ { "type": "MeshFilter" } ] } ])");
        // The roof mesh: a vertex right above the centre and one beside it.
        MeshFilter* roof = GameObject::Find("Car/Roof")->GetComponent<MeshFilter>();
        auto mesh = std::make_shared<Mesh>();
        mesh->setVertices({Vector3(0, 0.5f, 0), Vector3(0.2f, 0.5f, 0)});
        roof->setMesh(mesh);
        body()->meshes.emplace_back(roof);
        body()->vertices.push_back(mesh->vertices());
        body()->OnMeshForce(c.at, 1, Vector3(0, -1, 0));
        for (MeshFilter* mf : {GameObject::Find("Car")->GetComponent<MeshFilter>(), roof}) {
            for (const Vector3& v : mf->mesh()->vertices()) {
                EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << c.what;
            }
        }
        if (c.at == Corner) continue;
        EXPECT_LT(roof->mesh()->vertices()[0].y, 0.5f - 0.05f) << c.what << ": the roof vertex is dented, not left alone";
    }
}

TEST_F(CarDamageTest, WallImpactsDentTheFrontAndRunTheLifeOut) {
    // A 2 x 1 x 4 m body, scaled from the unit box, driven nose first into a wall again and again; its
    // dents go towards the centre line (a contact point inside the body would push a vertex out).
    Load(R"(, "can": 100, "maxCollPower": 20, "dirManipulator": 1)",
         R"("position": [0, 1, 0], "scale": [2, 1, 4])",
         R"(, { "name": "Wall", "position": [0, 1, 6], "components": [ { "type": "BoxCollider", "size": [10, 10, 1] } ] })",
         R"(, { "type": "BoxCollider" }, { "type": "Rigidbody", "mass": 1000, "useGravity": false })");
    GameObject* car = GameObject::Find("Car");
    Rigidbody* rb = car->GetComponent<Rigidbody>();
    const std::vector<Vector3> undamaged = Vertices();
    int impacts = 0;
    bool overAfterFirst = false;
    for (; impacts < 10 && !Open("GameOver"); ++impacts) {
        car->transform().setPosition(Vector3(0, 1, 0));
        car->transform().setRotation(Quaternion::identity());
        rb->setVelocity(Vector3(0, 0, 15));
        rb->setAngularVelocity(Vector3::zero());
        for (int f = 0; f < 30; ++f) Engine::Get().RunFrames(1);
        if (impacts == 0) overAfterFirst = Open("GameOver");
        if (impacts == 0) {
            const std::vector<Vector3> dented = Vertices();
            for (size_t i = 0; i < dented.size(); ++i) {
                if (undamaged[i].z > 0) {
                    EXPECT_LT(dented[i].z, undamaged[i].z - 0.01f) << "front vertex " << i << " is pushed in";
                } else {
                    EXPECT_EQ(dented[i], undamaged[i]) << "rear vertex " << i << " is untouched";
                }
            }
        }
    }
    EXPECT_FALSE(overAfterFirst) << "one impact does not use up a life of 100";
    EXPECT_TRUE(Open("GameOver"));
    EXPECT_FALSE(Open("Game"));
    EXPECT_LT(body()->can, 0);
    EXPECT_GT(impacts, 1);
    body()->Repair();
    EXPECT_EQ(Vertices(), undamaged) << "repair restores the first shape exactly";
}

TEST_F(CarDamageTest, RecedingContactDentsNothingButCostsLife) {
    Load(R"(, "can": 50)", R"("position": [0, 1, 0])",
         R"(, { "name": "Ram", "position": [0, 1, 3], "components": [ { "type": "BoxCollider" },
            { "type": "Rigidbody", "mass": 100, "useGravity": false } ] })",
         R"(, { "type": "BoxCollider" }, { "type": "Rigidbody", "mass": 100, "useGravity": false })");
    // Hit from behind by the ram: the contact normal points into the car, the push is along it.
    GameObject::Find("Ram")->GetComponent<Rigidbody>()->setVelocity(Vector3(0, 0, -10));
    const std::vector<Vector3> before = Vertices();
    for (int f = 0; f < 30; ++f) Engine::Get().RunFrames(1);
    EXPECT_LT(body()->can, 50);
    EXPECT_NE(Vertices(), before) << "a ram that drives in dents";
    // The same car with its centre moved behind the contact: the dot product turns negative.
    Load(R"(, "can": 50)", R"("position": [0, 1, 0])");
    CarDamage* d = body();
    const std::vector<Vector3> again = Vertices();
    d->OnMeshForce(Corner + Vector3(0, 1, 0.2f), 0, Vector3(0, 0, 1));
    EXPECT_EQ(Vertices(), again);
}

TEST_F(CarDamageTest, DefaultLifeOpensGameOverOnTheFirstContact) {
    Load("", R"("position": [0, 3, 0])",
         R"(, { "name": "Ground", "position": [0, -0.5, 0], "components": [ { "type": "BoxCollider", "size": [20, 1, 20] } ] })",
         R"(, { "type": "BoxCollider" }, { "type": "Rigidbody", "mass": 100 })");
    EXPECT_TRUE(Open("Game"));
    for (int f = 0; f < 90; ++f) Engine::Get().RunFrames(1);
    EXPECT_TRUE(Open("GameOver"));
    EXPECT_FALSE(Open("Game"));
}

TEST_F(CarDamageTest, ADentIsMetresInTheWorldWhateverTheScale) {
    struct Case {
        const char* what;
        std::string car;   // the body's own fields
        const char* mesh;  // path of the dented mesh
    };
    // The same 2 x 1 x 4 m box each time: the body scaled, or an unscaled body with a scaled mesh below.
    const std::string child = R"(, "children": [ { "name": "Shell", "position": [0, 0.2, 0.5], "scale": [2, 1, 4],
        "components": [ { "type": "MeshFilter", "mesh": "box" } ] } ])";
    std::vector<Case> cases = {{"scaled body", R"("position": [0, 0, 0], "scale": [2, 1, 4])", "Car"},
                               {"scaled mesh below", R"("position": [0, 0, 0])" + child, "Car/Shell"},
                               {"scaled mesh below a turned body", R"("position": [3, 0, 1], "rotation": [0, 90, 0])" + child, "Car/Shell"}};
    for (const Case& c : cases) {
        Load("", c.car);
        if (std::string(c.mesh) != "Car") {
            body()->meshes.emplace_back(GameObject::Find(c.mesh)->GetComponent<MeshFilter>());
            body()->meshes.erase(body()->meshes.begin()); // only the shell
        }
        Transform& t = GameObject::Find(c.mesh)->transform();
        MeshFilter* mf = GameObject::Find(c.mesh)->GetComponent<MeshFilter>();
        const std::vector<Vector3> before = mf->mesh()->vertices();
        const Vector3 corner = t.TransformPoint(Corner);
        const Vector3 out = t.TransformDirection(Vector3(0, 0, 1)); // the corner's front face, outwards
        body()->OnMeshForce(corner + out * 0.3f, 1, -out);
        const std::vector<Vector3> after = mf->mesh()->vertices();
        for (size_t i = 0; i < after.size(); ++i) {
            const Vector3 move = t.TransformPoint(after[i]) - t.TransformPoint(before[i]);
            const Vector3 expected = before[i] == Corner ? -out * 0.75f : Vector3::zero();
            EXPECT_NEAR(Vector3::Distance(move, expected), 0, 1e-4f)
                << c.what << ", vertex " << i << " moved (" << move.x << ", " << move.y << ", " << move.z << ") m";
        }
    }
}

TEST_F(CarDamageTest, AWallHitDentsInwardsWithTheDefaultBlend) {
    // The 2 x 1 x 4 m body nose first into a wall, pushed straight away from the contact: the struck
    // front corners go into the body, never out towards the wall, by no more than the largest dent.
    Load(R"(, "can": 100, "maxCollPower": 20, "maxDamage": 0.3)", R"("position": [0, 1, 0], "scale": [2, 1, 4])",
         R"(, { "name": "Wall", "position": [0, 1, 6], "components": [ { "type": "BoxCollider", "size": [10, 10, 1] } ] })",
         R"(, { "type": "BoxCollider" }, { "type": "Rigidbody", "mass": 1000, "useGravity": false })");
    GameObject* car = GameObject::Find("Car");
    const std::vector<Vector3> undamaged = Vertices();
    car->GetComponent<Rigidbody>()->setVelocity(Vector3(0, 0, 15));
    for (int f = 0; f < 30 && body()->can == 100; ++f) Engine::Get().RunFrames(1);
    ASSERT_LT(body()->can, 100) << "the car reached the wall";
    const std::vector<Vector3> dented = Vertices();
    float deepest = 0; // (m) in the world
    for (size_t i = 0; i < dented.size(); ++i) {
        const float worldZ = (dented[i].z - undamaged[i].z) * 4;
        EXPECT_LE(worldZ, 1e-6f) << "vertex " << i << " bulges out towards the wall";
        deepest = std::min(deepest, worldZ);
    }
    EXPECT_LT(deepest, -0.05f) << "the front is dented";
    EXPECT_GE(deepest, -0.3f - 1e-4f) << "no vertex moves further than the largest dent";
}

TEST_F(CarDamageTest, WithoutAGameOverScreenTheLevelScreenStays) {
    // A free-play scene has a screen of its own but none to end the game on.
    Engine::Get().LoadSceneNow(dir_.Write("free.json", R"({ "name": "free", "objects": [
        { "name": "Screens", "components": [ { "type": "NavigationManager" } ], "children": [
          { "name": "Game", "components": [ { "type": "NavigationObject", "key": "Game" } ] } ] },
        { "name": "Car", "components": [ { "type": "MeshFilter", "mesh": "box" }, { "type": "CarDamage", "can": 1 } ] } ] })"));
    Engine::Get().RunFrames(1);
    Collision hit;
    hit.relativeVelocity = Vector3(0, 0, 10);
    hit.contacts.push_back({Vector3(0, 0, 0.6f), Vector3(0, 0, -1)});
    body()->OnCollisionEnter(hit);
    EXPECT_LT(body()->can, 0);
    EXPECT_TRUE(Open("Game")) << "the level's controls stay on the screen";
}

TEST_F(CarDamageTest, ACarriedCarStartsTheNextSceneWholeWithItsLife) {
    Load(R"(, "can": 40)", R"("position": [0, 0, 0])");
    const std::vector<Vector3> whole = Vertices();
    GameObject* car = GameObject::Find("Car");
    DontDestroyOnLoad(car);
    Collision hit;
    hit.relativeVelocity = Vector3(0, 0, 50);
    hit.contacts.push_back({Corner + Vector3(0, 0, 0.1f), Vector3(0, 0, -1)});
    body()->OnCollisionEnter(hit);
    ASSERT_LT(body()->can, 0);
    ASSERT_NE(Vertices(), whole);
    // AGAIN loads the level afresh; the car that was carried into it comes along.
    Engine::Get().LoadSceneNow(dir_.Write("again.json", R"({ "name": "again", "objects": [
        { "name": "Screens", "components": [ { "type": "NavigationManager" } ], "children": [
          { "name": "Game", "components": [ { "type": "NavigationObject", "key": "Game" } ] },
          { "name": "GameOver", "active": false, "components": [ { "type": "NavigationObject", "key": "GameOver" } ] } ] } ] })"));
    Engine::Get().RunFrames(1);
    EXPECT_EQ(body()->can, 40);
    EXPECT_EQ(Vertices(), whole);
    hit.relativeVelocity = Vector3(0, 0, 5);
    body()->OnCollisionEnter(hit);
    EXPECT_FALSE(Open("GameOver")) << "a soft bump is not the end of the new run";
}
