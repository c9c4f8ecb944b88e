// Meshes made in code and read from OBJ files, and the components that draw them, headless.
#include <cmath>
#include <cstdio>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/engine/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneLoader.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MeshShapes.h"
#include "platform/render/ObjFile.h"
#include "platform/window/Screen.h"
#include "tests/support/TestFolder.h"

using namespace tw;

namespace {
// Every triangle's face must point the way its corners' normals do (clockwise fronts), and every
// normal must be unit length.
void ExpectConsistent(const Mesh& m, const std::string& what) {
    for (const Vector3& n : m.normals()) EXPECT_NEAR(n.magnitude(), 1.0f, 1e-4f) << what;
    // Triangle lists are kept per submesh while their indices point into the one vertex list of
    // the whole mesh.
    for (int s = 0; s < m.subMeshCount(); ++s) {
        const auto& t = m.GetTriangles(s);
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            const Vector3& a = m.vertices()[static_cast<size_t>(t[i])];
            const Vector3& b = m.vertices()[static_cast<size_t>(t[i + 1])];
            const Vector3& c = m.vertices()[static_cast<size_t>(t[i + 2])];
            // The cross product of two edges points to one side of the triangle or the other
            // depending on the order of its corners, so it reveals the winding.
            Vector3 face = Vector3::Cross(b - a, c - a);
            // Summing the corner normals gives the side the surface should face, even on round
            // shapes where the three differ. Only the sign of the dot product matters, so nothing
            // is normalised.
            Vector3 n = m.normals()[static_cast<size_t>(t[i])] + m.normals()[static_cast<size_t>(t[i + 1])] +
                        m.normals()[static_cast<size_t>(t[i + 2])];
            // A triangle with no area has a zero cross product and fails here too. ASSERT leaves
            // only this helper, so the calling test carries on.
            ASSERT_GT(Vector3::Dot(face, n), 0) << what << " triangle " << i / 3 << " faces inwards";
        }
    }
}

class RenderMeshTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    TestFolder dir_{"render"};
};
} // namespace

TEST_F(RenderMeshTest, ShapesHaveTheirCountsBoundsAndOutwardNormals) {
    struct Case {
        const char* name;
        std::shared_ptr<Mesh> mesh;
        int vertices;
        int triangles;
        Vector3 min;
        Vector3 max;
    };
    // The counts follow from the grids. A box needs 24 vertices because each of its 6 faces has
    // its own 4 corners and normal. The sphere has 16 bands of 48 triangles, 768, less 24 at each
    // pole, giving 720. The plane's 10 by 10 cells need 11 by 11 vertices and 200 triangles. The
    // wheel's hub reaches 0.15 * 1.1 = 0.165 along the axle.
    std::vector<Case> cases = {
        {"box", MeshShapes::Box({2, 1, 4}), 24, 12, {-1, -0.5f, -2}, {1, 0.5f, 2}},
        // 17 rings of 25 (the seam doubled); the pole rows lose their degenerate halves.
        {"sphere", MeshShapes::Sphere(0.5f, 24, 16), 17 * 25, 2 * 24 * 15, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        // Two side rings of 25, and two caps of a centre and 25 rim vertices.
        {"cylinder", MeshShapes::Cylinder(0.5f, 2, 24), 2 * 25 + 2 * 26, 2 * 24 + 2 * 24, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"capsule", MeshShapes::Capsule(0.5f, 3, 24, 8), 18 * 25, 2 * 24 * 17 - 2 * 24, {-0.5f, -1.5f, -0.5f}, {0.5f, 1.5f, 0.5f}},
        {"plane", MeshShapes::Plane({10, 10}, 10), 121, 200, {-5, 0, -5}, {5, 0, 5}},
        {"quad", MeshShapes::Quad({1, 1}), 4, 2, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
        // Tyre and hub, each a cylinder turned onto the axle; the hub stands 10% wider than the tyre.
        {"wheel", MeshShapes::Wheel(0.5f, 0.3f, 24), 2 * (2 * 25 + 2 * 26), 2 * 96, {-0.165f, -0.5f, -0.5f}, {0.165f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.mesh->vertexCount(), c.vertices) << c.name;
        // triangles() gathers the indices of all submeshes, so the wheel's tyre and hub are
        // counted together: 2 * 96.
        EXPECT_EQ(static_cast<int>(c.mesh->triangles().size()) / 3, c.triangles) << c.name;
        EXPECT_EQ(c.mesh->normals().size(), c.mesh->vertices().size()) << c.name;
        EXPECT_EQ(c.mesh->uv().size(), c.mesh->vertices().size()) << c.name;
        EXPECT_TRUE(c.mesh->bounds().min().ApproxEqual(c.min, 1e-4f)) << c.name;
        EXPECT_TRUE(c.mesh->bounds().max().ApproxEqual(c.max, 1e-4f)) << c.name;
        ExpectConsistent(*c.mesh, c.name);
    }
    auto wheel = MeshShapes::Wheel();
    EXPECT_EQ(wheel->subMeshCount(), 2) << "tyre and hub take a material each";
    // A quad faces a camera that looks down +Z.
    EXPECT_EQ(MeshShapes::Quad()->normals()[0], Vector3::back());
}

TEST_F(RenderMeshTest, EditedVerticesMoveBoundsAndOnlyTheOwnCopy) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    auto* fa = a->AddComponent<MeshFilter>();
    auto* fb = b->AddComponent<MeshFilter>();
    // Both filters start from the same built-in shape, so an edit that reached the shared mesh
    // would also show up in the second one.
    fa->setSharedMesh(MeshShapes::Builtin("box"));
    fb->setSharedMesh(MeshShapes::Builtin("box"));
    auto own = fa->mesh();
    EXPECT_NE(own, fb->sharedMesh()) << "the first use of mesh() copies";
    EXPECT_EQ(fa->mesh(), own) << "and later uses keep that copy";
    // The version is how a change of the mesh's contents can be noticed while the pointer stays
    // the same.
    uint64_t before = own->version();
    std::vector<Vector3> v = own->vertices();
    for (Vector3& p : v) p.y -= 0.2f; // a dent pushing the whole box down
    // The vertices were edited in a separate vector; handing them back through setVertices is what
    // renews the bounds and the version.
    own->setVertices(v);
    EXPECT_NE(own->version(), before) << "the renderer must see the change";
    EXPECT_NEAR(own->bounds().center.y, -0.2f, 1e-5f);
    EXPECT_NEAR(fb->sharedMesh()->bounds().center.y, 0.0f, 1e-6f) << "the other box is untouched";
    EXPECT_EQ(own->triangles().size(), 36u) << "same vertex count keeps the triangles";
    // The box's triangles refer to indices up to 23, and with two vertices left they would point
    // outside the list.
    own->setVertices({{0, 0, 0}, {1, 0, 0}});
    EXPECT_TRUE(own->triangles().empty()) << "triangles that no longer fit are dropped";
    // Two vertices remain, so index 2 is out of range. The next call uses valid indices but is
    // refused because two of them do not make a triangle.
    EXPECT_THROW(own->SetTriangles({0, 1, 2}), std::invalid_argument);
    EXPECT_THROW(own->SetTriangles({0, 1}), std::invalid_argument);
}

TEST_F(RenderMeshTest, AppendedPartsKeepOutwardFacesUnderMirroring) {
    Mesh car;
    car.Append(*MeshShapes::Box({2, 0.5f, 4}), Matrix4x4::identity());
    // A mirrored copy (a left wheel made from a right one) must still face outwards.
    car.Append(*MeshShapes::Wheel(), Matrix4x4::TRS({-1, 0, 1.5f}, Quaternion::identity(), {-1, 1, 1}));
    // Each appended part keeps its own submeshes: one from the box and two from the wheel.
    EXPECT_EQ(car.subMeshCount(), 3);
    EXPECT_EQ(car.vertexCount(), 24 + MeshShapes::Wheel()->vertexCount());
    ExpectConsistent(car, "car");
    // The box reaches only 0.25 m up, so the 0.5 m in y has to come from the wheel; this shows
    // that the bounds take in each appended part.
    EXPECT_TRUE(car.bounds().max().ApproxEqual({1, 0.5f, 2.0f}, 1e-4f));
}

TEST_F(RenderMeshTest, ObjFilesReadFacesAndNameFileAndLineOnErrors) {
    // A unit square in the XY plane facing +Z in the file's right-handed space, as a quad and with
    // a second material.
    std::string good = dir_.Write("square.obj", "# square\nmtllib x.mtl\no Square\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                                           "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\nusemtl a\nf 1/1/1 2/2/1 3/3/1 4/4/1\n"
                                           "usemtl b\nf -4//1 -2//1 -1//1\n");
    // Each usemtl starts a submesh. In the second one the negative indices count back from the
    // latest vertex, so -4, -2 and -1 are the first, third and fourth corners, and the double
    // slash leaves out the texture coordinate. The mtllib line names a file that is never written
    // here, so loading must not depend on it.
    auto m = ObjFile::Load(good);
    EXPECT_EQ(m->subMeshCount(), 2);
    EXPECT_EQ(m->GetTriangles(0).size(), 6u) << "a quad is two triangles";
    EXPECT_EQ(m->vertices()[0], Vector3(0, 0, 0));
    EXPECT_EQ(m->vertices()[1], Vector3(-1, 0, 0)) << "X is mirrored into the left-handed space";
    // Only X is mirrored, so a normal along Z is unchanged. Mirroring also reverses the winding,
    // and the consistency check below fails if the corners are not reordered to match.
    EXPECT_EQ(m->normals()[0], Vector3(0, 0, 1));
    ExpectConsistent(*m, "obj");

    struct Case {
        const char* text;
        // Counted from 1, the way editors number lines.
        int line;
        const char* says;
    };
    // Each text breaks one rule, mostly on its last line. Indices are checked against what has
    // been read so far: with three positions, index 4 is refused, and a texture coordinate index
    // of 9 fails where no vt line exists.
    std::vector<Case> cases = {
        {"v 0 0 0\nv 1 0 zero\n", 2, "expected a number"},
        {"v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 4\n", 4, "position index 4 is outside the 3"},
        {"v 0 0 0\nv 1 0 0\nf 1 2\n", 3, "at least 3 corners"},
        {"v 0 0 0\nbogus 1\n", 2, "unknown statement \"bogus\""},
        {"v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1/9 2 3\n", 4, "texture coordinate index 9"},
        {"v 0 0\n", 1, "the line ends"},
    };
    for (const Case& c : cases) {
        std::string path = dir_.Write("bad.obj", c.text);
        try {
            ObjFile::Load(path);
            ADD_FAILURE() << c.text << " loaded";
        } catch (const MeshLoadError& e) {
            std::string msg = e.what();
            // Calling rfind with position 0 can match only at the very start, so this checks that
            // the message begins with path, colon, line, colon.
            EXPECT_EQ(msg.rfind(path + ":" + std::to_string(c.line) + ":", 0), 0u) << msg;
            EXPECT_NE(msg.find(c.says), std::string::npos) << msg;
        }
    }
    // A vertex without a face gives nothing to draw and counts as an error, not as an empty mesh.
    std::string empty = dir_.Write("empty.obj", "# nothing\nv 0 0 0\n");
    EXPECT_THROW(ObjFile::Load(empty), MeshLoadError);
    EXPECT_THROW(ObjFile::Load((dir_ / "missing.obj").string()), MeshLoadError);
}

TEST_F(RenderMeshTest, SceneFilesHoldRenderersAndNameBadMeshes) {
    // Mesh files come from the assets folder: this test's folder stands in for it.
    struct AssetsHere {
        // Member initialisers run before the constructor's body, so this holds the previous root
        // before SetRoot replaces it.
        std::string old = Assets::Root();
        explicit AssetsHere(const std::string& dir) { Assets::SetRoot(dir); }
        // Restoring in the destructor also covers the early returns of the ASSERT lines below;
        // otherwise later tests would look for their assets in this folder.
        ~AssetsHere() { Assets::SetRoot(old); }
    } assets(dir_.path().string());
    dir_.Write("tri.obj", "v 0 0 0\nv 0 1 0\nv 1 0 0\nf 1 2 3\n");
    std::string obj = "tri.obj";
    // A readable file placed beside the test folder, with the folder's name in its own. Because it
    // exists, the refusals below are about where it lies and not about its absence.
    std::string outside = dir_.Write("../" + dir_.path().filename().string() + "-outside.obj", "v 0 0 0\nf 1 1 1\n");
    // The file lies outside the test folder, so it gets its own guard, which removes it however
    // the test ends.
    struct Gone {
        std::string file;
        ~Gone() { std::remove(file.c_str()); }
    } gone{outside};
    // Opening a named pipe for reading normally waits until something writes to it, so the loader
    // has to turn it down before opening it or the test would hang.
    ASSERT_EQ(mkfifo((dir_ / "pipe.obj").c_str(), 0600), 0);
    std::string scene = dir_.Write("scene.json", R"({ "name": "s", "objects": [
        { "name": "Crate", "components": [ { "type": "MeshFilter", "mesh": "box" },
            { "type": "MeshRenderer", "materials": [ { "name": "Paint", "color": [1, 0, 0, 1],
                                                       "colors": { "_Color2": [0, 1, 0, 1] } } ] } ] },
        { "name": "Tri", "components": [ { "type": "MeshFilter", "mesh": ")" + obj + R"(" } ] },
        { "name": "Cam", "tag": "MainCamera", "components": [ { "type": "Camera", "fieldOfView": 50, "depth": 2,
                                                                  "clearFlags": "Depth" } ] },
        { "name": "Sun", "components": [ { "type": "Light", "intensity": 0.8 } ] } ] })");
    Engine::Get().LoadSceneNow(scene);
    auto* crate = GameObject::Find("Crate");
    ASSERT_NE(crate, nullptr);
    auto* r = crate->GetComponent<MeshRenderer>();
    ASSERT_EQ(r->sharedMaterials().size(), 1u);
    EXPECT_EQ(r->sharedMaterial()->GetColor("_Color2"), Color(0, 1, 0, 1));
    // The mesh belongs to the MeshFilter on the same object; the renderer finds it there, and 24
    // is the box's vertex count.
    EXPECT_EQ(r->drawnMesh()->vertexCount(), 24);
    EXPECT_EQ(GameObject::Find("Tri")->GetComponent<MeshFilter>()->sharedMesh()->vertexCount(), 3);
    // The camera is found by the "MainCamera" tag given in the scene, not by its name.
    auto* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->fieldOfView, 50);
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::Depth);

    // A copy shares its original's material until it asks for its own.
    GameObject* copy = Instantiate(*crate);
    auto* rc = copy->GetComponent<MeshRenderer>();
    EXPECT_EQ(rc->sharedMaterial(), r->sharedMaterial());
    // The first call to material() gives the copy its own material, so the blue goes there and the
    // original keeps the red from the scene.
    rc->material()->color = Color::blue();
    EXPECT_EQ(r->sharedMaterial()->color, Color::red()) << "per-renderer copies recolour one object only";

    // The outside file is tried twice, by its full path and by a relative path through the parent
    // folder, because the two are refused with different messages.
    std::vector<std::pair<std::string, std::string>> bad = {
        {R"("mesh": "cube")", "expected a built-in mesh (box, sphere"},
        {R"("mesh": "nowhere.obj")", "not a readable file"},
        {R"("mesh": ")" + outside + R"(")", "expected a path inside the assets folder"},
        {R"("mesh": "../)" + dir_.path().filename().string() + R"(-outside.obj")", "without \"..\""},
        {R"("mesh": "pipe.obj")", "not a readable file"},
        {R"("mesh": 3)", "expected a mesh name"},
    };
    for (const auto& [field, says] : bad) {
        // The component sits on a child, so the error has to give the whole path "A/B" and not
        // just the object's own name.
        std::string path = dir_.Write("bad.json", R"({ "name": "b", "objects": [ { "name": "A", "children": [ { "name": "B",
            "components": [ { "type": "MeshFilter", )" + field + " } ] } ] } ] }");
        try {
            Engine::Get().LoadSceneNow(path);
            ADD_FAILURE() << field << " loaded";
        } catch (const LoadError& e) {
            std::string msg = e.what();
            EXPECT_NE(msg.find("\"A/B\""), std::string::npos) << msg;
            EXPECT_NE(msg.find("MeshFilter.mesh"), std::string::npos) << msg;
            EXPECT_NE(msg.find(says), std::string::npos) << msg;
        }
    }
}

TEST_F(RenderMeshTest, MaterialsNameTheirSurfaceAndRefuseUnknownOnes) {
    std::string scene = dir_.Write("surfaces.json", R"({ "name": "s", "objects": [
        { "name": "Road", "components": [ { "type": "MeshFilter", "mesh": "plane" }, { "type": "MeshRenderer",
            "materials": [ { "name": "Tar", "color": [0.2, 0.2, 0.2, 1], "texture": "asphalt", "uv": "mesh",
                             "tiling": 2, "marks": "road", "junctions": [50, 100, 12], "decal": 2 } ] } ] },
        { "name": "Crate", "components": [ { "type": "MeshFilter", "mesh": "box" },
            { "type": "MeshRenderer", "materials": [ { "name": "Wood", "color": [1, 0, 0, 1] } ] } ] } ] })");
    Engine::Get().LoadSceneNow(scene);
    auto road = GameObject::Find("Road")->GetComponent<MeshRenderer>()->sharedMaterial();
    EXPECT_EQ(road->texture, Surface::Asphalt);
    EXPECT_EQ(road->uv, SurfaceUV::Mesh);
    EXPECT_EQ(road->tiling, 2);
    EXPECT_EQ(road->marks, LaneMarks::Road);
    // The three numbers of "junctions" are taken in order as first, every and width.
    EXPECT_EQ(road->junctionFirst, 50);
    EXPECT_EQ(road->junctionEvery, 100);
    EXPECT_EQ(road->junctionWidth, 12);
    EXPECT_EQ(road->decal, 2);
    auto crate = GameObject::Find("Crate")->GetComponent<MeshRenderer>()->sharedMaterial();
    EXPECT_EQ(crate->texture, Surface::Flat) << "a material that names no surface keeps the plain colour";
    EXPECT_EQ(crate->uv, SurfaceUV::World);
    EXPECT_EQ(crate->marks, LaneMarks::None);
    EXPECT_EQ(crate->decal, 0) << "only a material that asks for it is pulled over the faces beneath";
    // What a dump writes reads back as the same surface.
    WriteContext w;
    ReadContext r;
    std::shared_ptr<Material> again;
    // Writes the loaded material and reads the result straight into a new one, so a field that
    // either direction forgets falls back to its default and fails a check below.
    Codec<std::shared_ptr<Material>>::Read(Codec<std::shared_ptr<Material>>::Write(road, w), again, r);
    EXPECT_EQ(again->texture, Surface::Asphalt);
    EXPECT_EQ(again->uv, SurfaceUV::Mesh);
    EXPECT_EQ(again->tiling, 2);
    EXPECT_EQ(again->marks, LaneMarks::Road);
    EXPECT_EQ(again->junctionFirst, 50);
    EXPECT_EQ(again->junctionEvery, 100);
    EXPECT_EQ(again->junctionWidth, 12);
    EXPECT_EQ(again->decal, 2);
    // The plain surface is the default and is left out when writing, so a dump mentions a texture
    // only where one was chosen.
    EXPECT_FALSE(Codec<std::shared_ptr<Material>>::Write(crate, w).contains("texture"));

    // Names are refused with a list of the accepted ones. Numbers are tried at the edges of what
    // is allowed: tiling 0 is already too small, 9 is one past the largest decal step, and 1.5 is
    // in range but not whole. Junctions need three numbers, and a negative spacing is refused.
    std::vector<std::pair<std::string, std::string>> bad = {
        {R"("texture": "marble")", "\"grass\""},
        {R"("uv": "screen")", "\"world\" \"mesh\""},
        {R"("tiling": 0)", "a tiling above 0"},
        {R"("tiling": -3)", "a tiling above 0"},
        {R"("marks": "zebra")", "\"road\" \"runway\""},
        {R"("junctions": [0, 50])", "[first, every, width]"},
        {R"("junctions": [0, -50, 14])", "[first, every, width]"},
        {R"("junctions": [0, 50, "wide"])", "[first, every, width]"},
        {R"("decal": 9)", "a decal step from 0 to 8"},
        {R"("decal": 1.5)", "a decal step from 0 to 8"},
    };
    for (const auto& [field, says] : bad) {
        std::string path = dir_.Write("bad.json", R"({ "name": "b", "objects": [ { "name": "A", "components": [
            { "type": "MeshRenderer", "materials": [ { "name": "m", )" + field + " } ] } ] } ] }");
        try {
            Engine::Get().LoadSceneNow(path);
            ADD_FAILURE() << field << " loaded";
        } catch (const LoadError& e) {
            std::string msg = e.what();
            EXPECT_NE(msg.find("\"A\""), std::string::npos) << msg;
            // The index tells which of a renderer's materials is at fault.
            EXPECT_NE(msg.find("materials[0]."), std::string::npos) << msg;
            EXPECT_NE(msg.find(says), std::string::npos) << msg;
        }
    }
}

TEST_F(RenderMeshTest, CameraMapsWorldToScreenAndBack) {
    // A small fixed size gives round numbers: the centre of 320 by 240 is (160, 120).
    Screen::SetSize(320, 240);
    GameObject* go = GameObject::Create("Cam");
    go->transform().setPosition({0, 2, -10});
    auto* cam = go->AddComponent<Camera>();
    Vector3 centre = cam->WorldToScreenPoint({0, 2, 0});
    EXPECT_NEAR(centre.x, 160, 1e-3f);
    EXPECT_NEAR(centre.y, 120, 1e-3f);
    // The third component is the distance in front of the camera: from z = -10 to a point at z = 0
    // is 10.
    EXPECT_NEAR(centre.z, 10, 1e-4f);
    // Up in the world is up on screen (y grows upwards from the bottom).
    EXPECT_GT(cam->WorldToScreenPoint({0, 3, 0}).y, 120);
    EXPECT_GT(cam->WorldToScreenPoint({1, 2, 0}).x, 160);
    // A pixel well away from the centre, with different offsets in x and y, so that swapped axes,
    // a flipped y or a wrong aspect ratio would show on the way back.
    ScreenRay ray = cam->ScreenPointToRay({300, 40});
    // Follows the ray to the plane z = 0. The numerator reduces to -origin.z, so a ray starting at
    // z = -10 has to cover 10 along z, and dividing by direction.z turns that into a length along
    // the ray.
    Vector3 hit = ray.origin + ray.direction * ((10 - (ray.origin.z + 10)) / ray.direction.z);
    Vector3 back = cam->WorldToScreenPoint(hit);
    EXPECT_NEAR(back.x, 300, 1e-2f);
    EXPECT_NEAR(back.y, 40, 1e-2f);
    // The size is set through a static call and would outlast this test, so a larger one is set
    // again for those that follow.
    Screen::SetSize(1280, 720);
}
