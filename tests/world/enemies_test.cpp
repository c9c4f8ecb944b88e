// Enemy planes on a route or roaming, their bombs, being shot down as a mission task, and the
// spawners that populate a level.
#include <cmath>
#include <vector>

#include "tests/missions/MissionTest.h"

#include "damage/Health.h"
#include "missions/Waypoints.h"
#include "platform/engine/Random.h"
#include "weapons/Explosive.h"
#include "world/BotPlane.h"
#include "world/Spawners.h"

using namespace tw;

namespace {
constexpr float Dt = 1.0f / 60; // (s)

// Fixture for the plane and spawner tests. The objects are made in code over a scene that holds
// nothing but templates; a test then advances the engine in fixed steps of Dt and reads the
// components' fields or counts the live copies by name.
class EnemyTest : public MissionTest {
protected:
    // The base set-up goes first, as LoadMolds writes its scene through dir_, which is inherited
    // from the base fixture.
    void SetUp() override {
        MissionTest::SetUp();
        LoadMolds();
    }
    // Writes a scene with no objects and six templates, then loads it so that Template() can find
    // them in the active scene. It has to run again after an Engine::Reset, as the spawner test
    // does.
    void LoadMolds() {
        // Real templates: their copies come out active, and lookups never find them.
        std::string molds;
        for (const char* n : {"Bomb", "Jet", "Jet2", "Bomber", "Hero"}) {
            // The first entry goes in without a leading comma, which keeps the list valid JSON.
            // The 30 degree yaw gives the bomb test a rotation it can recognise on the copy.
            molds += std::string(molds.empty() ? "" : ", ") + R"({ "name": ")" + n + R"(", "rotation": [0, 30, 0] })";
        }
        molds += R"(, { "name": "Zombie", "tag": "Enemy" })";
        Engine::Get().LoadSceneNow(dir_.Write("molds.json", R"({ "name": "molds", "objects": [], "templates": [ )" +
                                                                molds + " ] }"));
    }
    // Rounds to the nearest frame, so a quotient that lands just under a whole number does not
    // lose one: 4.9 s is 294 frames and 0.2 s is 12.
    static void Seconds(float s) { Engine::Get().RunFrames(static_cast<int>(std::lround(s / Dt)), Dt); }
    // Counts by exact name, and only what is active in the hierarchy. The tests rely on a copy
    // bearing the same name as its template.
    static int Count(const std::string& name) {
        int n = 0;
        Engine::Get().ForEachObject([&](GameObject& g) { n += g.name == name && g.activeInHierarchy(); }, false);
        return n;
    }
    static GameObject* Template(const std::string& name) { return Engine::Get().activeScene().FindTemplate(name); }
    // A plane at 100 m, flying +Z, with a route of four points on an object placed after it.
    static BotPlane* Plane(GameObject* parent = nullptr, bool route = true) {
        GameObject* go = GameObject::Create("Enemy");
        // A parent ties the plane to a level's object; the mission test passes g[0] here.
        if (parent) go->transform().SetParent(&parent->transform());
        go->transform().setPosition({0, 100, 0});
        go->setLayer(9); // "Bot"
        go->AddComponent<BoxCollider>()->size = {8, 2, 6};
        auto* p = go->AddComponent<BotPlane>();
        if (route) {
            GameObject* r = GameObject::Create("Route");
            r->transform().setPosition({0, 0, 1000}); // the points are local to this
            auto* w = r->AddComponent<Waypoints>();
            // With the route object at z = 1000 the third point lands at (0, 100, 50) in the
            // world, 50 m ahead of the plane. Taken as world positions, the points would lie 400,
            // 400, 950 and 400 m away, so the third would be the farthest instead of the nearest.
            w->waypoints = {{-400, 100, 0}, {0, 100, 400}, {0, 100, -950}, {400, 100, 0}};
            p->waypoints = w;
        }
        return p;
    }
};
} // namespace

// The first frame picks the starting point; after that the test waits out six legs and compares
// each new target with the route worked out by hand in world space.
TEST_F(EnemyTest, RouteStartsAtTheNearestPointInWorldSpaceAndCyclesWithHeightJitter) {
    BotPlane* p = Plane();
    Engine::Get().RunFrames(1, Dt);
    ASSERT_EQ(p->currway, 2) << "the third point, 50 m ahead once placed in the world";
    EXPECT_EQ(p->target, Vector3(0, 100, 50));
    // The leg's time is its length over the plane's speed, and the loop below uses it to know when
    // the next point is due.
    EXPECT_NEAR(p->time, 50 / p->speed, 1e-4f);
    std::vector<Vector3> world = {{-400, 100, 1000}, {0, 100, 1400}, {0, 100, 50}, {400, 100, 1000}};
    int expected = 2;
    for (int leg = 0; leg < 6; ++leg) {
        // Two frames of slack make sure the switch has happened by the time the fields are read,
        // whichever side of a frame the leg ends on.
        float until = Time::time() + p->time + 2 * Dt;
        while (Time::time() < until) Engine::Get().RunFrames(1, Dt);
        // Starting from 2, the six legs go to 3, 0, 1, 2, 3 and 0, so the wrap from the last point
        // to the first is covered.
        expected = (expected + 1) % 4;
        EXPECT_EQ(p->currway, expected) << "leg " << leg;
        EXPECT_EQ(p->target.x, world[expected].x);
        EXPECT_EQ(p->target.z, world[expected].z);
        // Only the height is varied: by a whole number of metres from -20 up to and including 19.
        // The x and z of the target must match the route point exactly.
        float dy = p->target.y - world[expected].y;
        EXPECT_GE(dy, -20);
        EXPECT_LE(dy, 19);
        EXPECT_EQ(dy, std::round(dy));
    }
}

TEST_F(EnemyTest, PlaneTurnsOntoItsAimPointAndNeverBanksPastThirty) {
    BotPlane* p = Plane(nullptr, false);
    Engine::Get().RunFrames(1, Dt);
    float worstBank = 0;
    for (int i = 0; i < 60 * 20; ++i) {
        // Set again before each frame, because a plane without a route picks a new aim point of
        // its own every few seconds and would turn away.
        p->target = {5000, 100, 0}; // hold one aim point far off to the right
        Engine::Get().RunFrames(1, Dt);
        worstBank = std::max(worstBank, std::fabs(p->currrot));
    }
    // Measured from where the plane is after the 20 s, since it has been flying all along and the
    // direction to the point has changed.
    Vector3 to = p->target - p->transform()->position();
    EXPECT_LT(Vector3::Angle(p->transform()->forward(), to), 10) << "heading onto the aim point";
    EXPECT_LE(worstBank, 30);
    // Without a lower bound, a plane that never banked at all would pass the limit of thirty.
    EXPECT_GT(worstBank, 1) << "it banked into the turn";
}

// Watches one minute of roaming frame by frame. The aim point must stay in a box around curr that
// reaches further up (200 m) than down (50 m), and the time between two changes must lie between 4
// and 7 s, give or take two frames.
TEST_F(EnemyTest, RoamingAimPointsStayNearTheStartAndChangeEveryFourToSevenSeconds) {
    BotPlane* p = Plane(nullptr, false);
    Engine::Get().RunFrames(1, Dt);
    Vector3 last = p->target;
    float lastChange = Time::time();
    int changes = 0;
    for (int i = 0; i < 60 * 60; ++i) {
        Engine::Get().RunFrames(1, Dt);
        const Vector3& t = p->target;
        EXPECT_LE(std::fabs(t.x - p->curr.x), 1005);
        EXPECT_LE(std::fabs(t.z - p->curr.z), 1005);
        EXPECT_GE(t.y, p->curr.y - 50);
        EXPECT_LE(t.y, p->curr.y + 200);
        if (t != last) {
            float gap = Time::time() - lastChange;
            EXPECT_GE(gap, 4 - 2 * Dt);
            EXPECT_LE(gap, 7 + 2 * Dt);
            last = t;
            lastChange = Time::time();
            ++changes;
        }
    }
    // At the longest gap allowed, about 7.03 s, a minute still holds eight changes. This also
    // catches an aim point that never changes, for which the gap checks above would not run.
    EXPECT_GE(changes, 8);
}

TEST_F(EnemyTest, DropsABombEveryFiveSecondsTenMetresBelow) {
    BotPlane* p = Plane();
    p->bomb = Template("Bomb");
    Engine::Get().RunFrames(1, Dt);
    // With the frame before it, this makes 295 frames or about 4.92 s, just short of the first
    // drop; the next 0.2 s carries the clock past 5 s.
    Seconds(4.9f);
    EXPECT_EQ(Count("Bomb"), 0);
    Seconds(0.2f);
    ASSERT_EQ(Count("Bomb"), 1);
    GameObject* b = nullptr;
    Engine::Get().ForEachObject([&](GameObject& g) { if (g.name == "Bomb") b = &g; }, false);
    // The tolerance leaves room for the plane's change of height between the drop and this check,
    // about a tenth of a second later.
    EXPECT_NEAR(b->transform().position().y, p->transform()->position().y - 10, 1.5f);
    EXPECT_NEAR(b->transform().eulerAngles().y, 30, 0.01f) << "the template's rotation";
    Seconds(5);
    EXPECT_EQ(Count("Bomb"), 2);
}

// Two planes under one level object give the level two tasks. They are blown up one after the
// other, and the level may finish only with the second.
TEST_F(EnemyTest, ShootingDownThePlanesCompletesTheLevelOnceTheLastIsGone) {
    GameManager* gm = MakeGameManager();
    (void)gm;
    MakeScreens({"levelcomplete", "levelfailed"});
    GameManager::level = 1;
    BotPlane* a = nullptr;
    BotPlane* b = nullptr;
    LevelManager* m = MakeLevels(1, [&](LevelManager&, std::vector<GameObject*>& g) {
        a = Plane(g[0], false);
        b = Plane(g[0], false);
        // 300 m apart, so the first blast, with its radius of 30 m, cannot reach the second plane.
        b->transform()->setPosition({0, 100, 300});
        // A charge does 50 damage against these 10 hit points, so one blast is enough even with
        // some falloff.
        for (BotPlane* p : {a, b}) p->gameObject()->AddComponent<Health>()->HP = 10;
    });
    Engine::Get().RunFrames(2, Dt);
    ASSERT_EQ(m->tasks.size(), 2u);
    // Sets off a charge at the given place. The timer is off so that only Detonate fires it; one
    // frame runs before that to let the new component start, and two after it for the plane's
    // removal to reach the level manager.
    auto blastAt = [](const Vector3& where) {
        GameObject* e = GameObject::Create("Charge");
        e->transform().setPosition(where);
        auto* x = e->AddComponent<Explosive>();
        x->damage = 50;
        x->blastRadius = 30;
        x->enableTimer = false;
        Engine::Get().RunFrames(1, Dt);
        x->Detonate();
        Engine::Get().RunFrames(2, Dt);
    };
    // The plane is destroyed by the blast, so the plain pointer must not be used afterwards. The
    // Ref turns false instead and can still be asked.
    Ref<BotPlane> first(a);
    blastAt(a->transform()->position());
    ASSERT_FALSE(first) << "shot down";
    EXPECT_EQ(m->tasks.size(), 1u);
    EXPECT_FALSE(m->done);
    blastAt(b->transform()->position());
    EXPECT_TRUE(m->done);
    EXPECT_TRUE(ScreenOpen("levelcomplete"));
}

// GetTasks has a value even though there is no text to show, and no frame needs to run first. The
// single line has an empty key and format and a count of 0.
TEST_F(EnemyTest, APlaneTaskShowsOneEmptyMissionLine) {
    BotPlane* p = Plane(nullptr, false);
    auto lines = p->GetTasks();
    ASSERT_TRUE(lines.has_value());
    ASSERT_EQ(lines->size(), 1u);
    EXPECT_EQ((*lines)[0].key, "");
    EXPECT_EQ((*lines)[0].format, "");
    EXPECT_EQ((*lines)[0].count, 0);
}

// The five enemies are drawn from two templates, so only the sum is fixed. Offsets are taken from
// the generator's own position, which is away from the origin to show that it is added: 0 to 100 m
// above it and within 1000 m sideways, with half a metre of slack.
TEST_F(EnemyTest, GeneratorPlacesItsEnemiesOnTheSphereWithinItsHeightBand) {
    GameObject* g = GameObject::Create("Generator");
    g->transform().setPosition({10, 50, -20});
    auto* gen = g->AddComponent<EnemyGenerator>();
    gen->enemies = {Template("Jet"), Template("Bomber")};
    Engine::Get().RunFrames(1, Dt);
    EXPECT_EQ(Count("Jet") + Count("Bomber"), 5);
    Engine::Get().ForEachObject([&](GameObject& o) {
        if (o.name != "Jet" && o.name != "Bomber") return;
        Vector3 d = o.transform().position() - Vector3(10, 50, -20);
        EXPECT_GE(d.y, 0);
        EXPECT_LE(d.y, 100);
        EXPECT_LE(std::hypot(d.x, d.z), 1000.5f);
    }, false);
    Seconds(10);
    EXPECT_EQ(Count("Jet") + Count("Bomber"), 5) << "nothing spawns later";
}

TEST_F(EnemyTest, CityRaidWithoutALevelRemovesItselfWithoutSpawning) {
    // The count belongs to the class and not to one raid, so an earlier test may have left it
    // above zero.
    citydestroy::enemycount = 0;
    GameManager::level = -1;
    GameObject* g = GameObject::Create("Raid");
    g->AddComponent<citydestroy>()->enemies = {Template("Jet")};
    Ref<GameObject> ref(g);
    Engine::Get().RunFrames(1, Dt);
    EXPECT_FALSE(ref);
    EXPECT_EQ(Count("Jet"), 0);
    EXPECT_EQ(citydestroy::enemycount, 0);
}

// Level 2 gives one spawn a second: one plane at start, a second after 1.1 s, and four after
// another 5 s, where the limit holds back what would otherwise be more.
TEST_F(EnemyTest, CityRaidSpawnsFasterAtHigherLevelsUpToTheProcessWideCount) {
    citydestroy::enemycount = 0;
    GameManager::level = 2; // one spawn a second
    GameObject* g = GameObject::Create("Raid");
    auto* raid = g->AddComponent<citydestroy>();
    raid->enemies = {Template("Jet")};
    raid->maxenemy = 4;
    Engine::Get().RunFrames(1, Dt);
    EXPECT_FLOAT_EQ(raid->spawnrate, 1);
    EXPECT_EQ(Count("Jet"), 1) << "the spawn at start";
    Seconds(1.1f);
    EXPECT_EQ(Count("Jet"), 2);
    Seconds(5);
    EXPECT_EQ(Count("Jet"), 4);
    EXPECT_EQ(citydestroy::enemycount, 4);
    // A second raid in the same process gets only its spawn at start.
    GameObject* again = GameObject::Create("Raid2");
    auto* second = again->AddComponent<citydestroy>();
    // A different template, so that Count can tell this raid's plane from the four of the first.
    // The shared count already stands at the limit of 4; the spawn at start ignores the limit and
    // takes it to 5, and the timed spawns then stay away.
    second->enemies = {Template("Jet2")};
    second->maxenemy = 4;
    Seconds(5);
    EXPECT_EQ(Count("Jet2"), 1);
    EXPECT_EQ(citydestroy::enemycount, 5);
}

TEST_F(EnemyTest, SpawnerKeepsItsCountAndScalesByWholeNumbers) {
    struct Case {
        int maxScale;
        std::vector<float> scales;
    };
    // The upper end of the scale is left out: a most of 3 gives 1 or 2, while a most of 1 still
    // gives 1 and not 0.
    for (Case c : std::vector<Case>{{1, {1}}, {3, {1, 2}}}) {
        // Clears the previous case's spawner and zombies. The templates go with them, hence the
        // second LoadMolds.
        Engine::Reset();
        LoadMolds();
        GameObject* s = GameObject::Create("Spawner");
        s->transform().setPosition({0, 0, 0});
        auto* sp = s->AddComponent<Spawner>();
        sp->mold = Template("Zombie");
        sp->maxAmount = 4;
        sp->maxInterval = 1.5f;
        sp->maxRadius = 20;
        sp->maxScale = c.maxScale;
        // Four spawns at no more than 1.5 s apart take at most 6 s, so 12 s is ample.
        Seconds(12);
        EXPECT_EQ(Count("Zombie"), 4) << "topped up to the most allowed";
        EXPECT_EQ(sp->count, 4);
        std::vector<GameObject*> all;
        Engine::Get().ForEachObject([&](GameObject& o) { if (o.name == "Zombie") all.push_back(&o); }, false);
        for (GameObject* o : all) {
            float sc = o->transform().localScale().x;
            EXPECT_NE(std::find(c.scales.begin(), c.scales.end(), sc), c.scales.end()) << sc;
            EXPECT_EQ(o->transform().parent(), &s->transform());
            Vector3 p = o->transform().position();
            // Checked per axis, so the area allowed is a square: a zombie at (20, 20), some 28 m
            // out, would pass.
            EXPECT_LE(std::fabs(p.x), 20);
            EXPECT_LE(std::fabs(p.z), 20);
        }
        Seconds(5);
        EXPECT_EQ(Count("Zombie"), 4) << "no more while the count is full";
        Destroy(all[0]);
        // Longer than the longest interval of 1.5 s, so the replacement must have come.
        Seconds(2);
        EXPECT_EQ(Count("Zombie"), 4) << "one more after one went";
    }
}

// Two seconds are 120 frames, enough to show up a spawner that repeats itself.
TEST_F(EnemyTest, PlayerSpawnerCreatesItsObjectOnce) {
    GameObject* s = GameObject::Create("Spawn");
    s->AddComponent<PlayerSpawner>()->mold = Template("Hero");
    Seconds(2);
    EXPECT_EQ(Count("Hero"), 1);
}
