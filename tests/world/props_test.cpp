// World props: the wrapping map, the near-player child, the kill box, growth, flips, timers.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "cameras/NewCamera.h"
#include "core/GameManager.h"
#include "damage/Destroyable.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "world/MapControl.h"
#include "world/Props.h"

using namespace tw;

// A hit-point holder that counts its deaths, to see how often a kill box calls it.
class CountedDeaths : public Hitable {
public:
    static void Reflect(FieldList<CountedDeaths>&) {}
    int deaths = 0;
    // Counts and does nothing else, so the object stays in the world and can be killed again by a
    // later pass of the box.
    void OnDead() override { ++deaths; }
};
TW_COMPONENT(CountedDeaths, Hitable)

namespace {
constexpr float Dt = 1.0f / 60; // (s)

// Fixture for small, unrelated props. A test builds a few objects in an empty engine, runs a known
// stretch of time and compares positions, scales or states with values worked out by hand.
class PropsTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    static void Seconds(float s) { Engine::Get().RunFrames(static_cast<int>(std::lround(s / Dt)), Dt); }
    // Makes a game manager and a player at the given place. A frame runs before SetPlayer so that
    // the manager has started, which means that props a test creates afterwards begin their own
    // clocks later than the engine's.
    static GameObject* Player(const Vector3& at) {
        GameObject* gm = GameObject::Create("GameManager");
        gm->AddComponent<GameManager>();
        GameObject* p = GameObject::Create("Player");
        p->transform().setPosition(at);
        Engine::Get().RunFrames(1, Dt);
        GameManager::SetPlayer(p, false);
        return p;
    }
};
} // namespace

// The limits are uneven: the jump of 500 m comes at 250 on one side and at -270 on the other. A
// wrap from 250 lands on -250, still 20 m short of the other limit, so the player does not bounce
// straight back; -270 lands on 230 with the same margin.
TEST_F(PropsTest, MapWrapsAtItsLimits) {
    struct Case {
        float x, wrapped;
    };
    for (Case c : std::vector<Case>{{249.9f, 249.9f}, {250, -250}, {-269.9f, -269.9f}, {-270, 230}, {0, 0}, {300, -200}}) {
        EXPECT_FLOAT_EQ(MapControl::Wrap(c.x), c.wrapped) << c.x;
    }
}

TEST_F(PropsTest, MapCopiesSurroundTheTileAtItsHeight) {
    GameObject* tile = GameObject::Create("Tile");
    tile->transform().setPosition({0, -2, 0});
    GameObject* go = GameObject::Create("Map");
    go->AddComponent<MapControl>()->mold = tile;
    Engine::Get().RunFrames(1, Dt);
    std::vector<Vector3> at;
    Engine::Get().ForEachObject([&](GameObject& g) {
        // The copies share the tile's name, so the original is left out by its address.
        if (g.name == "Tile" && &g != tile) at.push_back(g.transform().position());
    });
    ASSERT_EQ(at.size(), 8u);
    for (const Vector3& p : at) {
        EXPECT_EQ(p.y, -2);
        // Any multiple of 500 m passes, and the last check rules out a copy lying on the tile
        // itself.
        EXPECT_EQ(std::fmod(std::fabs(p.x), 500.0f), 0);
        EXPECT_EQ(std::fmod(std::fabs(p.z), 500.0f), 0);
        EXPECT_FALSE(p.x == 0 && p.z == 0);
    }
}

// At 20 m/s on both axes z reaches 250 after about a quarter of a second and x after about half,
// so the 60 frames cover two separate wraps. The car ends near (-240, -235).
TEST_F(PropsTest, CrossingACornerWrapsBothAxesAndTheCameraFollowsWithoutAJump) {
    GameObject* car = GameObject::Create("Car");
    car->transform().setPosition({240, 1, 245});
    car->AddComponent<BoxCollider>();
    auto* rb = car->AddComponent<Rigidbody>();
    rb->useGravity = false;
    GameObject* rig = GameObject::Create("Rig");
    GameObject* off = GameObject::Create("Offset");
    off->transform().SetParent(&rig->transform(), false);
    // The rig's child carries the view's offset, so the gap to the car is measured from it and not
    // from the rig.
    off->transform().setLocalPosition({0, 3, -8});
    auto* cam = rig->AddComponent<NewCamera>();
    cam->c_target = &car->transform();
    cam->rigidbody = rb;
    GameObject* go = GameObject::Create("Map");
    auto* map = go->AddComponent<MapControl>();
    map->target = &car->transform();
    map->camera = cam;
    Engine::Get().RunFrames(1, Dt);
    rb->setVelocity({20, 0, 20});
    Vector3 lastGap = off->transform().position() - car->transform().position();
    float worstStep = 0;
    bool wrapped = false;
    for (int i = 0; i < 60; ++i) {
        Engine::Get().RunFrames(1, Dt);
        // The gap between camera and car should hardly change from one frame to the next. If only
        // the car were moved at a wrap, the gap would jump by some 500 m.
        Vector3 gap = off->transform().position() - car->transform().position();
        worstStep = std::max(worstStep, (gap - lastGap).magnitude());
        lastGap = gap;
        wrapped = wrapped || car->transform().position().x < 0;
    }
    // Without a wrap the smoothness check would prove nothing, so the test stops here.
    ASSERT_TRUE(wrapped);
    EXPECT_LT(car->transform().position().x, -200);
    EXPECT_LT(car->transform().position().z, -200);
    EXPECT_LT(worstStep, 1) << "(m) the camera moved with the player";
}

TEST_F(PropsTest, NearPlayerChildShowsInsideTheDistance) {
    struct Case {
        float distance;
        bool shown;
    };
    // The distance itself counts as outside: 149 m shows the child, 150 m does not.
    for (Case c : std::vector<Case>{{149, true}, {150, false}}) {
        SetUp();
        Player({c.distance, 0, 0});
        GameObject* go = GameObject::Create("Lamp");
        GameObject* child = GameObject::Create("Light");
        child->transform().SetParent(&go->transform(), false);
        // Starts in the opposite of the expected state, so that the prop has to act in both cases,
        // and the check at 0.9 s can tell that it has not acted yet.
        child->SetActive(!c.shown);
        go->AddComponent<CheckDistance>();
        Seconds(0.9f);
        EXPECT_EQ(child->activeSelf(), !c.shown) << "no decision before 1 s";
        Seconds(0.2f);
        EXPECT_EQ(child->activeSelf(), c.shown) << c.distance;
    }
}

TEST_F(PropsTest, KillBoxKillsOnLayerElevenOnlyAndEachThingOnce) {
    // Builds an object whose colliders sit on child parts, 0.5 m apart along z so that the boxes
    // touch. The component to be killed goes on the root, so the box must get from a part to its
    // root, and must do so once however many parts it finds.
    auto thing = [](const char* name, float z, int layer, int colliders) {
        GameObject* g = GameObject::Create(name);
        g->transform().setPosition({0, 0, z});
        g->setLayer(layer);
        for (int k = 0; k < colliders; ++k) {
            GameObject* part = GameObject::Create("Part");
            part->transform().SetParent(&g->transform(), false);
            part->transform().setLocalPosition({0, 0, 0.5f * k});
            part->setLayer(layer);
            part->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
        }
        return g;
    };
    GameObject* zombie = thing("Zombie", 5, 11, 3);
    auto* counted = zombie->AddComponent<CountedDeaths>();
    GameObject* wreck = thing("Crate", 6, 11, 1);
    wreck->AddComponent<Destroyable>();
    // Nearer than the zombie but on layer 0, so only its layer can spare it. "Far" has the right
    // layer and is spared by its distance of 20 m.
    GameObject* other = thing("Other", 4, 0, 1);
    auto* spared = other->AddComponent<CountedDeaths>();
    GameObject* far = thing("Far", 20, 11, 1);
    auto* farAway = far->AddComponent<CountedDeaths>();
    GameObject* box = GameObject::Create("Gun");
    box->AddComponent<CheckFire>();
    Engine::Get().RunFrames(1, Dt);
    EXPECT_EQ(counted->deaths, 1) << "three colliders in the box, one death";
    // The crate was built without a rigidbody, so having one now shows that it was killed.
    EXPECT_NE(wreck->GetComponent<Rigidbody>(), nullptr) << "the destroyable fell";
    EXPECT_EQ(spared->deaths, 0);
    EXPECT_EQ(farAway->deaths, 0);
    // 33 frames, enough for the next pass after half a second but not for a third.
    Seconds(0.55f);
    EXPECT_EQ(counted->deaths, 2) << "again half a second later";
}

TEST_F(PropsTest, RandomScaleGrowsOverFramesAndThenStops) {
    GameObject* tree = GameObject::Create("Tree");
    tree->AddComponent<RandomScale>();
    Engine::Get().RunFrames(1, Dt);
    RandomScale* rs = tree->GetComponent<RandomScale>();
    ASSERT_NE(rs, nullptr);
    EXPECT_LT(tree->transform().localScale().y, 0.2f) << "one frame grows one frame's worth";
    Seconds(0.45f);
    // The scale starts at 0.1 and gains 1 a second. After the first frame and 27 more that is 0.1
    // + 0.45 + Dt, about 0.57.
    EXPECT_NEAR(tree->transform().localScale().y, 0.1f + 0.45f + Dt, 0.05f) << "halfway";
    Seconds(0.5f);
    // Looked up again, since rs points to a component that has removed itself.
    EXPECT_EQ(tree->GetComponent<RandomScale>(), nullptr) << "it removed itself";
    float y = tree->transform().localScale().y;
    // Growth stops on the first frame that reaches 1, so the final scale can overshoot by less
    // than one frame's gain; the extra 1e-4 is for rounding.
    EXPECT_GE(y, 1);
    EXPECT_LT(y, 1 + Dt + 1e-4f);
}

TEST_F(PropsTest, FlipperRestsAndTurnsExactlyHalfATurn) {
    GameObject* go = GameObject::Create("Flipper");
    auto* f = go->AddComponent<Flipper>();
    Engine::Get().RunFrames(1, Dt);
    std::vector<float> starts, ends;
    bool was = false;
    // A rest of 1.5 s and a turn of 1.8 s make a cycle of 3.3 s, so 10 s hold at least two full
    // ones. The times are taken where the flag changes between two frames.
    for (int i = 0; i < 60 * 10; ++i) {
        Engine::Get().RunFrames(1, Dt);
        if (f->flipping && !was) starts.push_back(Time::time());
        if (!f->flipping && was) ends.push_back(Time::time());
        was = f->flipping;
    }
    // An end is noted only after a start, so two ends also guarantee the two starts read below.
    ASSERT_GE(ends.size(), 2u);
    EXPECT_NEAR(starts[0], 1.5f, 0.05f);
    EXPECT_NEAR(ends[0] - starts[0], 1.8f, 0.05f);
    EXPECT_NEAR(starts[1] - ends[0], 1.5f, 0.05f);
    while (f->flipping) Engine::Get().RunFrames(1, Dt);
    float yaw = std::fmod(go->transform().eulerAngles().y, 180.0f); // (deg) at rest
    // A rest a hair under half a turn leaves a remainder near 180 and one a hair over leaves it
    // near 0; taking the smaller distance accepts both.
    EXPECT_NEAR(std::min(yaw, 180 - yaw), 0, 0.1f);
}

TEST_F(PropsTest, DestroyTimerOfZeroRemovesItsObjectBeforeTheFirstFrame) {
    GameObject* doomed = GameObject::Create("Smoke");
    GameObject* go = GameObject::Create("Timer");
    // The time is left at its default, which the test expects to act as zero.
    go->AddComponent<DestroyTimer>()->todestroy = doomed;
    Ref<GameObject> ref(doomed);
    Engine::Get().RunFrames(1, Dt);
    EXPECT_FALSE(ref);
    GameObject* later = GameObject::Create("Spark");
    auto* t = GameObject::Create("Timer2")->AddComponent<DestroyTimer>();
    t->time = 1;
    t->todestroy = later;
    Ref<GameObject> lref(later);
    // 54 frames, short of the 1 s set above; the 12 after that carry it past.
    Seconds(0.9f);
    EXPECT_TRUE(lref);
    Seconds(0.2f);
    EXPECT_FALSE(lref);
}

TEST_F(PropsTest, FollowersAndRopesTrackTheirTargets) {
    GameObject* p = Player({10, 5, -3});
    GameObject* sky = GameObject::Create("Sky");
    // With no target set it follows the player, which is why Player() comes first. Its height is
    // fixed at 450 and does not add the player's 5.
    sky->AddComponent<AxisFollow>();
    GameObject* cloud = GameObject::Create("Cloud");
    auto* af = cloud->AddComponent<AxisFollow>();
    // Additive puts y on top of the target's height: 5 + 20 = 25.
    af->additive = true;
    af->y = 20;
    af->target = &p->transform();
    GameObject* rope = GameObject::Create("Rope");
    rope->AddComponent<Rope>()->target = &p->transform();
    Engine::Get().RunFrames(2, Dt);
    EXPECT_EQ(sky->transform().position(), Vector3(10, 450, -3));
    EXPECT_EQ(cloud->transform().position(), Vector3(10, 25, -3));
    float d = Vector3(10, 5, -3).magnitude();
    // The rope hangs at the origin, so its z scale must equal the player's distance from there,
    // the root of 100 + 25 + 9 or about 11.58 m, and its forward axis must point at the player.
    EXPECT_NEAR(rope->transform().localScale().z, d, 1e-3f);
    EXPECT_GT(Vector3::Dot(rope->transform().forward(), Vector3(10, 5, -3).normalized()), 0.999f);
}
