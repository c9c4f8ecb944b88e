// Bodies floating on the scene's water: point forces, sampling, settling, diving, splashes and breaks.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestFolder.h"

#include "core/AssetManager.h"
#include "core/GameManager.h"
#include "damage/Breakable.h"
#include "damage/Crash.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "vehicles/Buoyancy.h"
#include "vehicles/WaterLevel.h"

using namespace tw;

namespace {
constexpr float G = 9.81f; // (m/s²)

// The height (m) at which a box of `size` floats still, by the square-root law on its 2x2x2 points:
// each point under water carries sqrt(k) of its share of the displaced weight.
float PredictedHeight(const Vector3& size, float density, float water) {
    // With two slices per axis a cell is half the shortest edge, so half a cell is a quarter of
    // it: 0.25 m for a unit cube.
    const float half = std::min({size.x, size.y, size.z}) / 4; // (m) half a cell
    // A fully displaced body is lifted by 1000 / density body weights, split over eight points.
    // Density 500 gives 2 / 8 = 0.25 per point.
    const float share = 1000 / density / 8;                     // of the body's weight, per point
    auto lift = [&](float y) {
        float total = 0;
        // The eight points form two layers of four, a quarter of the height below and above the
        // centre, hence the factor 4 in the sum.
        for (float py : {y - size.y / 4, y + size.y / 4}) {
            // The root's argument k is 0 half a cell above the surface, 0.5 at the surface and 1
            // half a cell below it, and it keeps growing with depth. The max keeps rounding from
            // putting a negative number under the root.
            if (py - half < water) total += 4 * share * std::sqrt(std::max(0.0f, (water - py) / (2 * half) + 0.5f));
        }
        return total; // in body weights
    };
    // Lift shrinks as the box rises, so the balance can be found by bisection. Where lift exceeds
    // one body weight the box is too deep and lo moves up, otherwise hi moves down. For a unit
    // cube of density 500 in water at 0, the lower points alone give sqrt(1 - 2y), which equals 1
    // at y = 0: it floats with its centre on the surface.
    float lo = water - 10, hi = water + 10;
    for (int i = 0; i < 60; ++i) {
        float mid = (lo + hi) / 2;
        (lift(mid) > 1 ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

// Counts the audio sources that exist at this moment with the clip. A source may be gone later, so
// callers poll it frame by frame and keep the highest count.
int SoundsPlayed(const std::string& clip) {
    int n = 0;
    for (AudioSource* s : Engine::Get().FindObjectsOfType<AudioSource>()) {
        if (s->clip() && s->clip()->name() == clip) ++n;
    }
    return n;
}

// Gives each test an empty engine, an empty sound catalogue and an open audio device, and builds
// small scenes from JSON text. Tests change fields through Float and Body after loading, then
// advance the simulation with Seconds or RunFrames.
class BuoyancyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Makes OpenAL Soft use its null output, so no sound card is needed. It has to be set
        // before the device is opened.
        setenv("ALSOFT_DRIVERS", "null", 1);
        Engine::Reset();
        // These are static and outlive Engine::Reset, so entries and sound timing from an earlier
        // test would otherwise carry over.
        AssetManager::dic.clear();
        AssetManager::clips.clear();
        Buoyancy::pplay = 0;
        ASSERT_TRUE(AudioDevice::Open(true));
    }
    void TearDown() override {
        // The scene goes first, so that audio sources are gone before the clips they play, and the
        // device closes last.
        Engine::Reset();
        AssetManager::clips.clear();
        AudioDevice::Close();
    }
    // Loads a scene of the sound catalogue, the water at `water` (m) and `objects` (JSON, comma-led).
    void Load(const std::string& objects, float water = 0, const std::string& name = "pond") {
        // NaN stands for a scene without any water object; 0 is a real level and the default.
        std::string waterObject = std::isnan(water) ? std::string() : R"(, { "name": "Water", "components": [
            { "type": "WaterLevel", "level": )" + std::to_string(water) + " } ] }";
        std::string scene = R"({ "name": ")" + name + R"(", "objects": [
            { "name": "Assets", "components": [ { "type": "AssetManager", "audioclips": [
                { "name": "Crack", "mold": ["Crack"] }, { "name": "Splash", "mold": ["Splash"] } ] } ] })" +
                            waterObject + objects + " ] }";
        Engine::Get().LoadSceneNow(dir_.Write(name + ".json", scene));
    }
    // A box body with buoyancy, as a scene object (comma-led); `body` adds Rigidbody fields.
    static std::string Box(const std::string& name, const Vector3& pos, const Vector3& size, float mass,
                           const std::string& buoyancy, const std::string& body = "") {
        auto v = [](const Vector3& a) {
            return "[" + std::to_string(a.x) + ", " + std::to_string(a.y) + ", " + std::to_string(a.z) + "]";
        };
        // Both extra texts are pasted behind existing fields, so each must be empty or begin with
        // a comma.
        return R"(, { "name": ")" + name + R"(", "position": )" + v(pos) + R"(, "components": [
            { "type": "BoxCollider", "size": )" + v(size) + R"( }, { "type": "Rigidbody", "mass": )" +
               std::to_string(mass) + body + R"( }, { "type": "Buoyancy" )" + buoyancy + " } ] }";
    }
    static GameObject* Find(const std::string& name) { return GameObject::Find(name); }
    static Rigidbody* Body(const std::string& name) { return Find(name)->GetComponent<Rigidbody>(); }
    static Buoyancy* Float(const std::string& name) { return Find(name)->GetComponent<Buoyancy>(); }
    // Counts 60 frames to a second, so 0.5 s is 30 frames; rounding keeps a product just below a
    // whole number from losing a frame.
    static void Seconds(float s) { Engine::Get().RunFrames(static_cast<int>(std::lround(s * 60))); }

    TestFolder dir_{"buoyancy"};
};
} // namespace

// The expected values follow k = depth / 0.5 + 0.5. With the centre at 0.25 the lower points lie
// on the surface, so k = 0.5 and the force is 2452.5 * 0.707, about 1734 N. With the centre at
// -1.75 the lower points are 2 m deep, so k = 4.5.
TEST_F(BuoyancyTest, PointForcesFollowTheSquareRootOfSubmersion) {
    // Mass 1000 at density 500 displaces 2 m³: 19620 N in all, 2452.5 N per point at k = 1.
    const float full = 2452.5f;
    struct Case {
        float centre;  // (m) of the unit cube above the water
        float denscale;
        int pushed;    // points under water
        float bottom;  // (N) upward force on each lower point
        float top;     // (N) on each upper point
    };
    std::vector<Case> cases = {
        {0, 1, 4, full, 0},                                                   // lower points k = 1, upper ones skipped
        {0.25f, 1, 4, full * std::sqrt(0.5f), 0},                             // lower points at the surface
        {0.5f, 1, 0, 0, 0},                                                   // half a cell above: nothing
        {-0.25f, 1, 8, full * std::sqrt(1.5f), full * std::sqrt(0.5f)},       // no upper limit below the surface
        {-1.75f, 1, 8, full * std::sqrt(4.5f), full * std::sqrt(3.5f)},
        {0, 0.05f, 4, 0.05f * full, 0},
    };
    for (const Case& c : cases) {
        Load(Box("Cube", {0, c.centre, 0}, {1, 1, 1}, 1000, ""));
        // Kinematic and still: only the buoyant part acts.
        Body("Cube")->isKinematic = true;
        Float("Cube")->denscale = c.denscale;
        Engine::Get().RunFrames(2);
        Buoyancy* b = Float("Cube");
        ASSERT_NE(b, nullptr);
        // This holds for denscale 0.05 too: the scale acts on the applied force and leaves the
        // stored full force per point unchanged.
        EXPECT_NEAR(b->localArchimedesForce.y, full, 0.01f);
        EXPECT_FLOAT_EQ(b->voxelHalfHeight, 0.25f);
        // The list holds only the points that are pushed, so its size is the number of points
        // under water.
        ASSERT_EQ(static_cast<int>(b->forces.size()), c.pushed) << "centre " << c.centre;
        for (const auto& [point, force] : b->forces) {
            // Points in the force list are in world space, so comparing with the cube's centre
            // tells the lower layer from the upper one.
            float expected = point.y < c.centre ? c.bottom : c.top;
            EXPECT_NEAR(force.y, expected, 0.05f) << "centre " << c.centre << " point y " << point.y;
            EXPECT_EQ(force.x, 0);
            EXPECT_EQ(force.z, 0);
        }
    }
}

// n slices give n³ points, and a count above the limit is merged down to it: 27 become 16, and 8
// become 5. The case with limit 1 expects all 27 to stay, so that limit turns merging off.
TEST_F(BuoyancyTest, SamplingPointsAreMergedDownToTheLimit) {
    struct Case {
        int slices, limit;
        size_t points;
    };
    std::vector<Case> cases = {{2, 16, 8}, {3, 16, 16}, {1, 16, 1}, {3, 1, 27}, {3, 2, 2}, {2, 5, 5}};
    for (const Case& c : cases) {
        Load(Box("Box", {0, 5, 0}, {2, 1, 4}, 100,
                 R"(, "slicesPerAxis": )" + std::to_string(c.slices) + R"(, "voxelsLimit": )" +
                     std::to_string(c.limit)));
        Engine::Get().RunFrames(1);
        Buoyancy* b = Float("Box");
        ASSERT_NE(b, nullptr) << c.slices;
        EXPECT_EQ(b->voxels.size(), c.points) << c.slices << " slices, limit " << c.limit;
        // The shortest edge is 1 m, so half a cell is 0.25 m for two slices and 1/6 m for three,
        // whatever the merging does.
        EXPECT_FLOAT_EQ(b->voxelHalfHeight, 1.0f / (2 * c.slices));
        // The total is 1000 * 9.81 * 100 / 500 = 1962 N, so 8 points carry 245.25 N each and 27
        // points about 72.7 N.
        EXPECT_NEAR(b->localArchimedesForce.y * static_cast<float>(c.points), 1000 * G * 100 / 500.0f, 0.5f)
            << "the whole displaced weight is shared among the points";
        // The points are local to the body: the box sits at y = 5, yet they stay within its half
        // extents of 1, 0.5 and 2 m. Merging must not move one outside.
        for (const Vector3& p : b->voxels) {
            EXPECT_LE(std::abs(p.x), 1.0f);
            EXPECT_LE(std::abs(p.y), 0.5f);
            EXPECT_LE(std::abs(p.z), 2.0f);
        }
    }
}

TEST_F(BuoyancyTest, ConcaveSamplingKeepsThePointsInsideTheMesh) {
    // A corner tetrahedron fills one sixth of its bounds.
    PhysicsMesh tetra;
    // A point with no negative coordinate is inside when x + y + z is at most 1. Two slices put
    // cell centres at 0.25 and 0.75, where only (0.25, 0.25, 0.25) fits. Three slices put them at
    // 1/6, 1/2 and 5/6, where the corner cell (sum 1/2) and its three neighbours (sum 5/6) fit,
    // giving 4.
    tetra.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    tetra.indices = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    struct Case {
        int slices;
        bool concave;
        size_t points;
        bool inside; // every point is inside the mesh
    };
    // With no point inside, the centre of the bounds stands in.
    std::vector<Case> cases = {{2, true, 1, true}, {3, true, 4, true}, {1, true, 1, false}, {2, false, 8, false}};
    for (const Case& c : cases) {
        Load("");
        GameObject* go = GameObject::Create("Tetra");
        // The pose is deliberately not the identity, so that a sampling pass that moves or turns
        // the object and fails to restore it is noticed at the end.
        go->transform().setPosition({3, 4, 5});
        go->transform().setEulerAngles({0, 30, 0});
        auto* mc = go->AddComponent<MeshCollider>();
        mc->convex = true;
        ASSERT_TRUE(mc->SetMesh(tetra));
        go->AddComponent<Rigidbody>()->mass = 10;
        Buoyancy* b = go->AddComponent<Buoyancy>();
        // Sampling settings must be in place before the first frame, which is when the points are
        // made.
        b->slicesPerAxis = c.slices;
        b->isConcave = c.concave;
        Engine::Get().RunFrames(1);
        ASSERT_EQ(b->voxels.size(), c.points) << c.slices << (c.concave ? " concave" : " convex");
        EXPECT_TRUE(b->isMeshCollider);
        EXPECT_TRUE(mc->convex) << "the convex flag is put back";
        if (c.inside) {
            for (const Vector3& p : b->voxels) EXPECT_LE(p.x + p.y + p.z, 1.0f) << "inside the tetrahedron";
        }
        EXPECT_NEAR(go->transform().position().x, 3, 1e-5) << "the object is back where it was";
        EXPECT_NEAR(go->transform().eulerAngles().y, 30, 1e-3);
    }
}

// The result must match the predicted height, which depends on size, density and water level but
// not on mass. The masses therefore vary freely between the cases.
TEST_F(BuoyancyTest, FloatingBoxSettlesAtTheHeightOfTheSquareRootLaw) {
    // Point forces below the centre of mass tip a free cube over, so cubes are held upright; flat boxes
    // are stable by themselves and start tilted.
    const std::string upright = R"(, "constraints": 112)";
    struct Case {
        Vector3 size;  // (m)
        float density; // (kg/m³)
        float mass;    // (kg)
        bool free;     // may turn; starts 5 degrees off level
    };
    std::vector<Case> cases = {
        {{1, 1, 1}, 500, 100, false}, {{1, 1, 1}, 250, 100, false}, {{1, 1, 1}, 750, 300, false},
        {{1, 2, 1}, 500, 80, false},  {{2, 0.5f, 2}, 400, 500, true}, {{3, 0.5f, 2}, 600, 900, true},
    };
    const float water = 2;
    for (const Case& c : cases) {
        float expected = PredictedHeight(c.size, c.density, water);
        // Starts 0.4 m above the balance, so the body has to drop, bob and come to rest; starting
        // at the balance would prove little.
        Load(Box("Box", {0, expected + 0.4f, 0}, c.size, c.mass, R"(, "density": )" + std::to_string(c.density),
                 c.free ? "" : upright),
             water);
        if (c.free) Find("Box")->transform().setEulerAngles({5, 0, 5});
        // A full minute lets the bobbing and tilting die down to the tight limits below.
        Seconds(60);
        Rigidbody* rb = Body("Box");
        EXPECT_NEAR(rb->position().y, expected, 0.005f) << "density " << c.density << " size " << c.size.x << "x"
                                                        << c.size.y;
        EXPECT_LT(rb->velocity().magnitude(), 0.005f) << "density " << c.density;
        EXPECT_LT(rb->angularVelocity().magnitude(), 0.005f);
        // A dot product of 0.9999 allows a tilt of about 0.8 degrees, well under the 5 degrees the
        // free boxes start with.
        EXPECT_GT(Vector3::Dot(rb->transform()->up(), Vector3::up()), 0.9999f) << "floats level";
    }
}

// Density 500 gives two body weights of lift at k = 1, so a denscale of 0.05 leaves a tenth of the
// weight there and the cube goes down. The same component must then recover when only the scale is
// put back.
TEST_F(BuoyancyTest, LowDenscaleSinksTheBodyAndFullScaleBringsItBack) {
    const float water = 0;
    float expected = PredictedHeight({1, 1, 1}, 500, water);
    // The cube starts at its balance height, so the first two seconds leave it resting there
    // before the scale changes.
    Load(Box("Cube", {0, expected, 0}, {1, 1, 1}, 200, "", R"(, "constraints": 112)"), water);
    Seconds(2);
    Float("Cube")->denscale = 0.05f;
    Seconds(3);
    Rigidbody* rb = Body("Cube");
    EXPECT_LT(rb->position().y, water - 3) << "5 % of the lift cannot hold it";
    EXPECT_LT(rb->velocity().y, -1);
    // Free fall would reach 9.81 * 3 = 29.4 m/s, and the limit is 95 % of that. Velocity is
    // negative downwards, so "greater" means slower here.
    EXPECT_GT(rb->velocity().y, -G * 3 * 0.95f) << "the water still slows the dive";

    Float("Cube")->denscale = 1;
    Seconds(60);
    EXPECT_NEAR(rb->position().y, expected, 0.01f) << "surfaces again";
}

// Water drag slows the cube in x by default. Setting ups, or a wdrag whose x is 0, must leave the
// sideways speed alone, while a wdrag with x = 1 slows it again.
TEST_F(BuoyancyTest, VerticalOnlyForcesAndDragLeaveSidewaysMotionAlone) {
    struct Case {
        const char* fields;
        bool slowed;
    };
    std::vector<Case> cases = {
        {"", true},
        {R"(, "ups": true)", false},
        {R"(, "wdrag": [0, 1, 0])", false},
        {R"(, "wdrag": [1, 1, 0])", true},
    };
    for (const Case& c : cases) {
        // For a unit cube of density 500 this is the balance height, so it stays in the water and
        // bobbing does not disturb the sideways speed.
        Load(Box("Cube", {0, 0, 0}, {1, 1, 1}, 100, c.fields));
        Engine::Get().RunFrames(1);
        // The push is given after one frame, when the component is already running, and only along
        // x.
        Body("Cube")->setVelocity({3, 0, 0});
        Seconds(2);
        float vx = Body("Cube")->velocity().x;
        if (c.slowed) {
            EXPECT_LT(vx, 2.5f) << c.fields;
        } else {
            EXPECT_NEAR(vx, 3, 0.01f) << c.fields;
        }
    }
}

// The sea object is part of the passed text, so Load gets NaN to keep it from adding a second
// water object. At (10, 5) the expected level is 3 + 0.2 * (15 + t).
TEST_F(BuoyancyTest, WavesRaiseTheWaterByTwiceTheCurve) {
    // A straight line of slope 0.1 over x + z + time.
    Load(R"(, { "name": "Sea", "components": [ { "type": "WaterLevel", "level": 3, "dalgaanim": true,
          "dalga": { "keys": [[0, 0, 0.1, 0.1], [1000, 100, 0.1, 0.1]] } } ] })" +
             Box("Cube", {0, 3, 0}, {1, 1, 1}, 100, ""),
         std::nanf(""));
    EXPECT_FLOAT_EQ(WaterLevel::Level, 3);
    Engine::Get().RunFrames(1);
    Buoyancy* b = Float("Cube");
    EXPECT_FLOAT_EQ(b->waterlevel, 3) << "taken from the scene's water";
    // No frame runs between this and the queries below, so they see the same time.
    float t = Time::time();
    struct Case {
        float x, z;
    };
    for (Case c : std::vector<Case>{{0, 0}, {10, 5}, {-2, 40}}) {
        EXPECT_NEAR(b->GetWaterLevel(c.x, c.z), 3 + 2 * 0.1f * (c.x + c.z + t), 1e-3) << c.x << ", " << c.z;
        // ek keeps the wave part of the latest GetWaterLevel call, without the base level, so it
        // must be read right after that call.
        EXPECT_NEAR(b->ek, 2 * 0.1f * (c.x + c.z + t), 1e-3);
    }
    // Switching the waves off has to count for the very next query, without a frame in between.
    Find("Sea")->GetComponent<WaterLevel>()->dalgaanim = false;
    EXPECT_FLOAT_EQ(b->GetWaterLevel(10, 5), 3);
}

// The boxes name no splash effect themselves, so the particle system must come from the manager's
// reference. Two simultaneous impacts share one sound, and nosound silences it without stopping
// the spray.
TEST_F(BuoyancyTest, SplashesUseTheManagersEffectAndTheImpactSoundIsRationed) {
    struct Case {
        bool nosound;
        int sounds;
    };
    for (Case c : std::vector<Case>{{false, 1}, {true, 0}}) {
        std::string quiet = c.nosound ? R"(, "nosound": true)" : "";
        // Two bodies held 6 m up until the 3 s of the shared sound gap have passed, then dropped together.
        Load(R"(, { "name": "Splash", "components": [ { "type": "ParticleSystem", "playOnAwake": false, "loop": false } ] },
            { "name": "Manager", "components": [ { "type": "GameManager", "splash": { "ref": "Splash" } } ] })" +
             Box("A", {0, 6, 0}, {1, 1, 1}, 100, quiet) + Box("B", {5, 6, 0}, {1, 1, 1}, 100, quiet));
        Body("A")->isKinematic = true;
        Body("B")->isKinematic = true;
        Seconds(3.5f);
        ASSERT_EQ(Float("A")->splash.get(), Find("Splash")->GetComponent<ParticleSystem>());
        EXPECT_EQ(Find("Splash")->GetComponent<ParticleSystem>()->particleCount(), 0);
        Body("A")->isKinematic = false;
        Body("B")->isKinematic = false;
        // Ends up as the highest number of Splash sources seen at once. The 90 frames are 1.5 s,
        // and a fall of 6 m takes about 1.1 s, so both impacts fall within the watched time.
        int heard = 0;
        for (int i = 0; i < 90; ++i) {
            Engine::Get().RunFrames(1);
            heard += SoundsPlayed("Splash") > heard ? SoundsPlayed("Splash") - heard : 0;
        }
        EXPECT_EQ(heard, c.sounds) << "one impact sound for both bodies within 3 s";
        EXPECT_GT(Find("Splash")->GetComponent<ParticleSystem>()->particleCount(), 0) << "the spray is thrown anyway";
    }
}

// A fall of 12 m reaches about 15 m/s and must break the raft; 0.3 m stays below 2.5 m/s and must
// not. After a break each plank needs its own body and freshly made points.
TEST_F(BuoyancyTest, BreakablePartHittingTheWaterHardBreaksAndItsPartsFloat) {
    struct Case {
        float drop;  // (m) height of the raft's centre above the water
        bool breaks;
    };
    for (Case c : std::vector<Case>{{12, true}, {0.3f, false}}) {
        // A raft of three planks; every plank floats by itself once loose.
        std::string crate = R"({ "type": "BoxCollider", "size": [1, 0.4, 1] }, { "type": "Buoyancy" })";
        Load(R"(, { "name": "Raft", "position": [0, )" + std::to_string(c.drop) + R"(, 0], "components": [
                { "type": "Rigidbody", "mass": 150 }, { "type": "Breakable", "mass": 50 }, )" + crate + R"( ],
              "children": [
                { "name": "Left", "position": [-1, 0, 0], "components": [ { "type": "Breakable", "mass": 50 }, )" +
             crate + R"( ] },
                { "name": "Right", "position": [1, 0, 0], "components": [ { "type": "Breakable" }, )" + crate +
             R"( ] } ] })");
        Engine::Get().RunFrames(1);
        // The side planks have no Rigidbody of their own, so while attached they must find the one
        // on their parent.
        ASSERT_EQ(Float("Left")->rigid.get(), Body("Raft")) << "parts push the raft's own body";
        int cracks = 0;
        for (int i = 0; i < 200; ++i) {
            Engine::Get().RunFrames(1);
            // Keeps the highest count, as a finished source may disappear before the loop ends.
            cracks = std::max(cracks, SoundsPlayed("Crack"));
        }
        if (!c.breaks) {
            EXPECT_EQ(cracks, 0);
            // The gentle case ends here: the plank must still hang on the raft, and the checks for
            // loose parts do not apply.
            EXPECT_EQ(Find("Left")->transform().parent(), &Find("Raft")->transform());
            continue;
        }
        EXPECT_EQ(cracks, 3) << "each part breaks once";
        for (const char* part : {"Raft", "Left", "Right"}) {
            GameObject* go = Find(part);
            ASSERT_NE(go, nullptr) << part;
            EXPECT_EQ(go->transform().parent(), nullptr) << part;
            EXPECT_EQ(go->GetComponent<Breakable>(), nullptr) << part;
            Buoyancy* b = go->GetComponent<Buoyancy>();
            ASSERT_NE(b, nullptr) << part;
            EXPECT_EQ(b->rigid.get(), go->GetComponent<Rigidbody>()) << part << " is sampled again on its own body";
            // Two slices per axis again give eight points, now sampled from the single plank.
            EXPECT_EQ(b->voxels.size(), 8u);
            float mass = go->GetComponent<Rigidbody>()->mass;
            // The force must follow the plank's own mass, not the raft's 150 kg. For 50 kg it is
            // 981 N in all, about 122.6 N per point.
            EXPECT_NEAR(b->localArchimedesForce.y * 8, 1000 * G * mass / 500, 0.05f) << part;
        }
        EXPECT_FLOAT_EQ(Body("Right")->mass, Breakable::LooseMass) << "no mass given: a light body, never a static one";
        Seconds(40);
        for (const char* part : {"Raft", "Left", "Right"}) {
            Rigidbody* rb = Body(part);
            // The depth does not depend on mass, so the light right plank floats as deep as the 50
            // kg ones.
            EXPECT_NEAR(rb->position().y, PredictedHeight({1, 0.4f, 1}, 500, 0), 0.01f) << part << " floats";
            EXPECT_LT(rb->velocity().magnitude(), 0.01f) << part;
        }
    }
}

// A cube kept alive across a scene change must forget the lake's level of 10. It then falls freely
// where there is no water, or settles at the new level of 0.
TEST_F(BuoyancyTest, AfterLoadingASceneWithoutWaterNoForcesAct) {
    struct Case {
        bool water;  // the second scene has water at 0
    };
    for (Case c : std::vector<Case>{{false}, {true}}) {
        Load(Box("Cube", {0, 10, 0}, {1, 1, 1}, 100, "", R"(, "constraints": 112)"), 10, "lake");
        // Keeps the cube through the next load, which would otherwise remove it with the lake.
        DontDestroyOnLoad(Find("Cube"));
        Seconds(20);
        ASSERT_NEAR(Body("Cube")->position().y, 10, 0.01f) << "floats on the first scene's water";
        Load("", c.water ? 0.0f : std::nanf(""), "dry");
        Buoyancy* b = Float("Cube");
        ASSERT_NE(b, nullptr);
        Seconds(1);
        if (c.water) {
            EXPECT_FLOAT_EQ(b->waterlevel, 0);
            Seconds(40);
            EXPECT_NEAR(Body("Cube")->position().y, 0, 0.01f) << "floats on the new water";
        } else {
            EXPECT_TRUE(b->forces.empty());
            // One second of undisturbed fall gives -9.81 m/s. Lift or drag left over from the lake
            // would make it slower.
            EXPECT_NEAR(Body("Cube")->velocity().y, -G, 0.05f) << "falls freely, never held at the old height";
        }
        // The kept cube would survive the next Load as well and leave two objects named Cube.
        Engine::Reset();
    }
}

// The garage has no water: a car made there floats once it is carried to a scene that has some.
TEST_F(BuoyancyTest, ABodyMadeWhereThereIsNoWaterFloatsOnceCarriedToWater) {
    // Capture starts before the load, so that a message logged while the component is being set up
    // is caught too.
    Log::StartCapture();
    Load(Box("Cube", {0, 10, 0}, {1, 1, 1}, 100, "", R"(, "constraints": 112)"), std::nanf(""), "garage");
    DontDestroyOnLoad(Find("Cube"));
    Seconds(0.5f);
    EXPECT_EQ(Log::StopCapture().find("Buoyancy"), std::string::npos) << "no water is no fault";
    Buoyancy* b = Float("Cube");
    ASSERT_NE(b, nullptr) << "it waits for water";
    EXPECT_TRUE(b->forces.empty());
    EXPECT_NEAR(Body("Cube")->velocity().y, -G * 0.5f, 0.1f) << "falls freely meanwhile";
    // Removes the speed gained in the fall and puts the cube 1 m above the coming water level, so
    // it has only a short drop to settle from.
    Body("Cube")->setVelocity(Vector3::zero());
    Find("Cube")->transform().setPosition({0, 1, 0});
    Load("", 0, "harbour");
    Seconds(40);
    // It must be the same component as before the load, not a replacement.
    ASSERT_EQ(Float("Cube"), b);
    EXPECT_NEAR(Body("Cube")->position().y, PredictedHeight({1, 1, 1}, 500, 0), 0.01f) << "floats on the water";
}

// Each case makes sampling impossible in one way: no thickness, no collider volume, a zero density
// or a slice count out of range. The component must log the reason and remove itself, while the
// object stays.
TEST_F(BuoyancyTest, ContentItCannotSampleRemovesTheComponent) {
    struct Case {
        const char* what;
        std::string objects;
        bool water;
        const char* warning; // in the log line, empty when none is due
    };
    // The slice counts 0, -3 and 40 check that the number is bounded at both ends.
    std::vector<Case> cases = {
        {"flat box", Box("Thing", {0, 1, 0}, {1, 0, 1}, 10, ""), true, "thin"},
        {"no slices", Box("Thing", {0, 1, 0}, {1, 1, 1}, 10, R"(, "slicesPerAxis": 0)"), true, "slicesPerAxis"},
        {"negative slices", Box("Thing", {0, 1, 0}, {1, 1, 1}, 10, R"(, "slicesPerAxis": -3)"), true, "slicesPerAxis"},
        {"too many slices", Box("Thing", {0, 1, 0}, {1, 1, 1}, 10, R"(, "slicesPerAxis": 40)"), true, "slicesPerAxis"},
        {"zero density", Box("Thing", {0, 1, 0}, {1, 1, 1}, 10, R"(, "density": 0)"), true, "density"},
        {"empty mesh", R"(, { "name": "Thing", "position": [0, 1, 0], "components": [
            { "type": "MeshCollider", "convex": true }, { "type": "Rigidbody" }, { "type": "Buoyancy" } ] })",
         true, "thin"},
        {"no collider", R"(, { "name": "Thing", "position": [0, 1, 0], "components": [ { "type": "Buoyancy" } ] })",
         true, "thin"},
    };
    for (const Case& c : cases) {
        Log::StartCapture();
        Load(c.objects, c.water ? 0.0f : std::nanf(""));
        Seconds(1);
        std::string log = Log::StopCapture();
        GameObject* go = Find("Thing");
        ASSERT_NE(go, nullptr) << c.what;
        EXPECT_EQ(go->GetComponent<Buoyancy>(), nullptr) << c.what;
        Vector3 p = go->transform().position();
        // A zero size or density would lead to a division by zero, and a force that is not finite
        // would spoil the object's position.
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << c.what;
        if (*c.warning) {
            // The line must name both the object and the cause, so that the content at fault can
            // be found from the log.
            EXPECT_NE(log.find("Buoyancy on Thing"), std::string::npos) << c.what << ": " << log;
            EXPECT_NE(log.find(c.warning), std::string::npos) << c.what << ": " << log;
        } else {
            EXPECT_EQ(log.find("Buoyancy"), std::string::npos) << c.what << ": " << log;
        }
    }
}

// Parts on one body must not each lift its whole mass, so every plank takes a share by volume.
// With a 2 m left plank the volumes are 0.8, 0.4 and 0.4 m³, so the middle one carries 0.4 / 1.6 =
// 0.25.
TEST_F(BuoyancyTest, PartsOfOneBodyShareItsMassByTheirVolume) {
    struct Case {
        const char* what;
        float left;  // (m) edge of the left plank; the others are 1 m
        float share; // of the body's mass the middle plank carries
    };
    for (Case c : std::vector<Case>{{"equal planks", 1, 1.0f / 3}, {"a wide left plank", 2, 0.25f}}) {
        // A raft of 150 kg of density 500 as three buoyant planks of one body.
        std::string plank = R"({ "type": "BoxCollider", "size": [1, 0.4, 1] }, { "type": "Buoyancy" })";
        float expected = PredictedHeight({1, 0.4f, 1}, 500, 0);
        Load(R"(, { "name": "Raft", "position": [0, )" + std::to_string(expected) + R"(, 0], "components": [
                { "type": "Rigidbody", "mass": 150 }, )" + plank + R"( ],
              "children": [
                { "name": "Left", "position": [)" + std::to_string(-0.5f - c.left / 2) + R"(, 0, 0], "components": [ { "type": "BoxCollider", "size": [)" +
             std::to_string(c.left) + R"(, 0.4, 1] }, { "type": "Buoyancy" } ] },
                { "name": "Right", "position": [1, 0, 0], "components": [ )" + plank + R"( ] } ] })");
        Seconds(1);
        float total = 0;
        // The shares must add up to 1, otherwise the body would be lifted as if it were heavier or
        // lighter than it is.
        for (const char* part : {"Raft", "Raft/Left", "Raft/Right"}) total += Float(part)->MassShare();
        EXPECT_NEAR(total, 1, 1e-5f) << c.what;
        EXPECT_NEAR(Float("Raft")->MassShare(), c.share, 1e-5f) << c.what;
        // The whole raft displaces 2943 N of water. A third of that is 981 N for the middle plank,
        // and a quarter is 735.75 N.
        EXPECT_NEAR(Float("Raft")->localArchimedesForce.y * 8, 1000 * G * 150 / 500 * c.share, 0.05f) << c.what;
        // Only the symmetrical raft is followed until it comes to rest.
        if (c.left != 1) continue;
        Seconds(40);
        EXPECT_NEAR(Body("Raft")->position().y, expected, 0.01f) << "floats as deep as one plank of its density";
        EXPECT_LT(Body("Raft")->velocity().magnitude(), 0.01f);
    }
}

// A float stops lifting the hull when it leaves it, either released directly by Crash or carried
// away as a child of a wing that breaks off. In the second case the float itself gets no body and
// has to follow the wing's.
TEST_F(BuoyancyTest, FloatingPartThatGetsABodyOfItsOwnStopsPushingTheHull) {
    struct Case {
        const char* how;
        const char* part; // the floating part once loose
    };
    // A hull with a float listed for release and a wing (breakable) carrying a float of its own.
    std::string box = R"({ "type": "BoxCollider", "size": [1, 0.4, 1] }, { "type": "Buoyancy" })";
    for (Case c : std::vector<Case>{{"released", "Float"}, {"carried off by its wing", "Pontoon"}}) {
        float expected = PredictedHeight({2, 0.4f, 2}, 500, 0);
        Load(R"(, { "name": "Hull", "position": [0, )" + std::to_string(expected) + R"(, 0], "components": [
                { "type": "Rigidbody", "mass": 400 }, { "type": "BoxCollider", "size": [2, 0.4, 2] },
                { "type": "Buoyancy" }, { "type": "Crash", "parts": [ { "ref": "Hull/Float" } ] } ],
              "children": [
                { "name": "Float", "position": [3, 0, 0], "components": [ )" + box + R"( ] },
                { "name": "Wing", "position": [-3, 0, 0], "components": [ { "type": "Breakable", "mass": 20 },
                    { "type": "BoxCollider", "size": [1, 0.1, 1] } ],
                  "children": [ { "name": "Pontoon", "position": [0, 0, 0], "components": [ )" + box + R"( ] } ] } ] })");
        Seconds(0.5f);
        // The hull's height is taken after half a second of floating and serves as the reference
        // for the check after the parts have left.
        const float start = Body("Hull")->position().y;
        if (std::string(c.part) == "Float") {
            Find("Hull")->GetComponent<Crash>()->Crashit();
        } else {
            Find("Hull/Wing")->GetComponent<Breakable>()->Crash();
        }
        Seconds(6);
        // The path reflects the new hierarchy: the released float is now a root object, while the
        // pontoon still hangs under its wing.
        Buoyancy* loose = GameObject::Find(std::string(c.part) == "Float" ? "Float" : "Wing/Pontoon")->GetComponent<Buoyancy>();
        ASSERT_NE(loose, nullptr) << c.how;
        EXPECT_NE(loose->rigid.get(), Body("Hull")) << c.how << ": it floats the body it rides on now";
        // Nothing else on its new body is buoyant, so the part must now carry the whole of it
        // instead of its old share of the hull.
        EXPECT_NEAR(loose->MassShare(), 1, 1e-5f) << c.how;
        // If the loose part went on pushing the hull from a distance, or kept its share of the
        // hull's mass, the hull would drift from this height.
        EXPECT_LT(std::abs(Body("Hull")->position().y - start), 1) << c.how << ": the hull stays afloat where it was";
        EXPECT_LT(Body("Hull")->velocity().magnitude(), 1) << c.how;
    }
}
