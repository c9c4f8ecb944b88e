// Physics bookkeeping: compounds, layers, sleep, transform writes, queries, bad numbers, scene files.
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneLoader.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/WheelCollider.h"
#include "tests/support/TestFolder.h"

using namespace tw;

namespace {
// A frame of this length makes one physics step, which the tests that count callbacks or steps
// exactly depend on.
constexpr float Dt = 0.02f;

// Counts callbacks on its own object; tests compare the totals before and after an action.
class Counter : public Behaviour {
public:
    int enter = 0, exit = 0, triggerStay = 0;
    void OnCollisionEnter(const Collision&) override { ++enter; }
    void OnCollisionExit(const Collision&) override { ++exit; }
    void OnTriggerStay(Collider&) override { ++triggerStay; }
};

class PhysicsSceneTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    static void Steps(int n) { Engine::Get().RunFrames(n, Dt); }
    // A box without a Rigidbody, so gravity and contacts leave it where it is put.
    static GameObject* Static(const std::string& name, const Vector3& p, const Vector3& size) {
        GameObject* g = GameObject::Create(name);
        g->transform().setPosition(p);
        g->AddComponent<BoxCollider>()->size = size;
        return g;
    }
    // A unit box with a body of default mass, 1 kg. Its box is made before anything a test adds,
    // so it comes first in colliders().
    static Rigidbody* Body(const std::string& name, const Vector3& p) {
        GameObject* go = GameObject::Create(name);
        go->transform().setPosition(p);
        go->AddComponent<BoxCollider>();
        return go->AddComponent<Rigidbody>();
    }
};
} // namespace

TW_COMPONENT(Counter, Behaviour)

TEST_F(PhysicsSceneTest, ChildCollidersJoinTheBodyUntilTheChildGetsItsOwn) {
    Rigidbody* rb = Body("Parent", {0, 10, 0});
    GameObject* child = GameObject::Create("Arm");
    // The offset is set as a local position afterwards, so the arm sits 2 m along the parent's x
    // axis.
    child->transform().SetParent(rb->transform(), false);
    child->transform().setLocalPosition({2, 0, 0});
    child->AddComponent<BoxCollider>();
    Steps(1);
    ASSERT_EQ(rb->colliders().size(), 2u);
    Vector3 withArm = rb->inertiaTensor();
    // Both boxes lie along x, so their distance from the common centre adds inertia about y but
    // none about x.
    EXPECT_GT(withArm.y, withArm.x * 2) << "the offset arm adds inertia about the vertical";

    // A collider belongs to the nearest body above it, so this takes the arm away from the parent.
    Rigidbody* own = child->AddComponent<Rigidbody>();
    Steps(1);
    EXPECT_EQ(rb->colliders().size(), 1u);
    ASSERT_EQ(own->colliders().size(), 1u);
    // A solid cube has m(a² + a²) / 12, here 1/6.
    EXPECT_NEAR(rb->inertiaTensor().y, 1.0f / 6.0f, 1e-3) << "a unit cube of 1 kg again";
    EXPECT_EQ(own->colliders()[0]->attachedRigidbody(), own);

    // From here on own must not be used; the check goes through the parent's body.
    Destroy(own);
    Steps(2);
    EXPECT_EQ(rb->colliders().size(), 2u) << "detaching the child's body hands its shape back";
}

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with a macro, while Clang is asked through __has_feature.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test stays in a nested #if because a compiler without __has_feature could not parse
// it in the same condition as the defined() check.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// A compound's children are its colliders in the order they were made, wherever the allocator put
// them: its inertia sums and contacts go by that order, and in a window other threads move the heap
// about, so an order by address made a recorded session replay differently.
TEST_F(PhysicsSceneTest, ABodysCollidersJoinInTheOrderTheyWereMadeNotByAddress) {
    Rigidbody* rb = Body("Hull", {0, 10, 0});
    // Makes the object without a collider, so a test can fix the order of colliders separately
    // from the order of objects.
    auto part = [&](const char* name, float x) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetParent(rb->transform(), false);
        go->transform().setLocalPosition({x, 0, 0});
        return go;
    };
    // Two freed blocks of a collider's size are handed out again, last freed first, to the two
    // colliders made after the first: those lie below it in memory.
    void* early[2] = {::operator new(sizeof(BoxCollider)), ::operator new(sizeof(BoxCollider))};
    // Made while the two early blocks are still held, so it cannot land in either of them.
    BoxCollider* first = part("Nose", 1)->AddComponent<BoxCollider>();
    // Both objects are made before the blocks are freed; made later, their own allocations could
    // take the space meant for the colliders.
    GameObject* mid = part("Wing", 2);
    GameObject* last = part("Tail", 3);
    ::operator delete(early[0]);
    ::operator delete(early[1]);
    BoxCollider* second = mid->AddComponent<BoxCollider>();
    BoxCollider* third = last->AddComponent<BoxCollider>();
    // std::less gives a total order even for pointers to unrelated objects, which the plain <
    // operator does not promise. One later collider below the first is enough to tell the two
    // orders apart.
    const bool shows = std::less<>()(second, first) || std::less<>()(third, first);
    // A sanitizer's allocator holds freed blocks back, so there the case cannot be laid out.
    if (!shows && kSanitized) GTEST_SKIP() << "freed blocks are quarantined: no later collider lies below the first";
    ASSERT_TRUE(shows) << "a later collider lies below the first in memory, or the case shows nothing";
    Steps(1);
    // The body's own box was made in Body, before the three parts. Sorted by address, a later part
    // would come ahead of first and the comparison would fail.
    const std::vector<Collider*> expected = {rb->GetComponent<BoxCollider>(), first, second, third};
    EXPECT_EQ(rb->colliders(), expected);
}

TEST_F(PhysicsSceneTest, LayerSwitchDropsContactsAndObjectLayersCount) {
    // The floor's top is at y = 0, so a unit crate centred at 0.5 starts out resting on it.
    Static("Floor", {0, -0.5f, 0}, {20, 1, 20})->setLayer(8);
    Rigidbody* rb = Body("Crate", {0, 0.5f, 0});
    rb->gameObject()->setLayer(9);
    Counter* c = rb->gameObject()->AddComponent<Counter>();
    Steps(20);
    // Twenty steps of lasting contact count as a single enter.
    EXPECT_EQ(c->enter, 1);
    EXPECT_NEAR(rb->position().y, 0.5f, 1e-3);
    Physics::IgnoreLayerCollision(8, 9, true);
    // Asked with the layers swapped: the setting belongs to the pair, not to an order.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    Steps(1);
    EXPECT_EQ(c->exit, 1) << "existing contacts end at once";
    // 0.6 s of free fall is about 1.8 m, which takes the centre well below the floor's top.
    Steps(30);
    EXPECT_LT(rb->position().y, 0) << "falls through";

    rb->transform()->setPosition({0, 0.5f, 0});
    // The speed gained in the fall would otherwise carry over to the new position.
    rb->setVelocity(Vector3::zero());
    rb->gameObject()->setLayer(10); // a layer that still collides
    Steps(20);
    EXPECT_NEAR(rb->position().y, 0.5f, 2e-3);
    // Layers 8 and 9 are still ignored, so the crate's rest just now shows that its new layer was
    // in use; this cuts off the new pair as well.
    Physics::IgnoreLayerCollision(8, 10, true);
    Steps(30);
    EXPECT_LT(rb->position().y, 0);
}

TEST_F(PhysicsSceneTest, SleepingBodyWakesOnForceAndTriggerKeepsReportingStay) {
    Static("Floor", {0, -0.5f, 0}, {20, 1, 20});
    // Spans y from -1 to 3 and so holds the whole crate, at rest or asleep.
    GameObject* zone = Static("Zone", {0, 1, 0}, {4, 4, 4});
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    Counter* stay = zone->AddComponent<Counter>();
    Rigidbody* rb = Body("Crate", {0, 0.5f, 0});
    // Four seconds, long enough for the resting crate to fall asleep.
    Steps(200);
    ASSERT_TRUE(rb->IsSleeping());
    // Taken once the body sleeps, so the 50 stays counted next all come from sleeping steps.
    int before = stay->triggerStay;
    Steps(50);
    EXPECT_EQ(stay->triggerStay, before + 50) << "one stay per step while the body sleeps";
    EXPECT_TRUE(rb->IsSleeping());
    // 500 N on 1 kg for one 0.02 s step gives nearly 10 m/s upwards, a rise of about 0.2 m in that
    // step.
    rb->AddForce({0, 500, 0});
    Steps(1);
    EXPECT_FALSE(rb->IsSleeping());
    EXPECT_GT(rb->position().y, 0.5f);
}

TEST_F(PhysicsSceneTest, TransformWriteMovesBodiesAndCollidersAtOnce) {
    Rigidbody* rb = Body("Crate", {0, 0, 0});
    // Without gravity only the write below can move the body.
    rb->useGravity = false;
    GameObject* wall = Static("Wall", {0, 0, 20}, {1, 1, 1});
    // Puts both objects into the physics world at their old places, so the writes have something
    // to overtake.
    Steps(1);
    rb->transform()->setPosition({10, 0, 0});
    wall->transform().setPosition({-10, 0, 0});
    RaycastHit hit;
    // No step runs between the writes and the rays, so the query itself must see the new poses,
    // for the body and for the static wall alike.
    ASSERT_TRUE(Physics::Raycast({10, 5, 0}, {0, -1, 0}, hit, 10));
    EXPECT_EQ(hit.rigidbody(), rb);
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3);
    ASSERT_TRUE(Physics::Raycast({-10, 5, 0}, {0, -1, 0}, hit, 10));
    EXPECT_EQ(hit.collider->gameObject(), wall);
    Steps(1);
    // Had the step started from the pose the physics body held before, x would be back at 0.
    EXPECT_NEAR(rb->position().x, 10, 1e-4) << "the step starts from the written pose";
}

TEST_F(PhysicsSceneTest, MeshIsHitFromItsFrontOnly) {
    GameObject* floor = GameObject::Create("Floor");
    floor->AddComponent<MeshCollider>()->mesh = "plane";
    RaycastHit hit;
    // The plane faces up: a ray from above hits it with an upward normal, one from below goes
    // through.
    EXPECT_TRUE(Physics::Raycast({0, 1, 0}, {0, -1, 0}, hit, 5));
    EXPECT_NEAR(hit.normal.y, 1, 1e-4);
    EXPECT_FALSE(Physics::Raycast({0, -1, 0}, {0, 1, 0}, hit, 5));
    EXPECT_TRUE(Physics::SphereCast({0, 2, 0}, 0.25f, {0, -1, 0}, hit, 5));
    // The sphere starts at y = 2 and touches when its centre is one radius above the plane, at
    // 0.25.
    EXPECT_NEAR(hit.distance, 1.75f, 0.01);
    EXPECT_FALSE(Physics::SphereCast({0, -2, 0}, 0.25f, {0, 1, 0}, hit, 5));
    // A body still lands on its front.
    GameObject* ball = GameObject::Create("Ball");
    ball->transform().setPosition({0, 1, 0});
    ball->AddComponent<SphereCollider>();
    Rigidbody* rb = ball->AddComponent<Rigidbody>();
    // Two seconds; the half metre down to the plane takes about a third of one.
    Steps(100);
    EXPECT_NEAR(rb->position().y, 0.5f, 0.02);
}

TEST_F(PhysicsSceneTest, QueriesRespectTheMaskAndTheTriggerFlag) {
    GameObject* solid = Static("Solid", {0, 0, 5}, {1, 1, 1});
    solid->setLayer(8);
    GameObject* zone = Static("Zone", {0, 0, 2}, {1, 1, 1});
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    Static("Hidden", {0, 0, 8}, {1, 1, 1})->setLayer(Layers::IgnoreRaycast);
    // first names the nearest hit, or is null where the ray must miss; all is the number of hits
    // RaycastAll returns.
    struct Case { const char* name; int mask; QueryTriggerInteraction q; const char* first; size_t all; };
    // Along the ray lie Zone (a trigger) at z = 2, Solid (layer 8) at 5 and Hidden (Ignore
    // Raycast) at 8. The default mask leaves out Hidden, so Zone and Solid make 2; all layers
    // without triggers leave Solid and Hidden, again 2.
    const std::vector<Case> cases = {
        {"default", Layers::DefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, "Zone", 2},
        {"no triggers", Layers::DefaultRaycastLayers, QueryTriggerInteraction::Ignore, "Solid", 1},
        {"layer 8 only", 1 << 8, QueryTriggerInteraction::Collide, "Solid", 1},
        {"every layer", Layers::AllLayers, QueryTriggerInteraction::Ignore, "Solid", 2},
        {"nothing", 1 << 9, QueryTriggerInteraction::Collide, nullptr, 0},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        // 20 m reaches past Hidden, so a miss is due to the mask or the trigger flag and not to
        // the length.
        bool found = Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 20, c.mask, c.q);
        EXPECT_EQ(found, c.first != nullptr) << c.name;
        if (found && c.first) {
            EXPECT_EQ(hit.collider->gameObject()->name, c.first) << c.name;
        }
        auto all = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 20, c.mask, c.q);
        EXPECT_EQ(all.size(), c.all) << c.name;
        // RaycastAll must return its hits from near to far. Starting at 1 lets lists of no or one
        // hit pass without a comparison.
        for (size_t i = 1; i < all.size(); ++i) EXPECT_LE(all[i - 1].distance, all[i].distance) << c.name;
    }
    // Applies to queries that leave the choice to the global setting, so the same ray now passes
    // through Zone to Solid.
    Physics::setQueriesHitTriggers(false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 20));
    EXPECT_EQ(hit.collider->gameObject(), solid);
    // Put back before the overlaps below, which count Zone as well.
    Physics::setQueriesHitTriggers(true);

    EXPECT_EQ(Physics::OverlapSphere({0, 0, 5}, 1).size(), 1u);
    // The sphere reaches from z = 2.3 to 4.7, just into Zone, which ends at 2.5, and Solid, which
    // begins at 4.5.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 3.5f}, 1.2f).size(), 2u);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 3.5f}, 1.2f, 1 << 8).size(), 1u);
    // Zone is left out as a trigger, and only Solid remains.
    EXPECT_EQ(Physics::OverlapBox({0, 0, 3.5f}, {0.5f, 0.5f, 2}, Quaternion::identity(), Layers::AllLayers,
                                  QueryTriggerInteraction::Ignore).size(), 1u);
    EXPECT_TRUE(Physics::OverlapBox({0, 5, 0}, {1, 1, 1}).empty());
    // Overlaps, like the casts, pass over "Ignore Raycast" unless asked.
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 8}, 0.2f).empty());
    EXPECT_TRUE(Physics::OverlapBox({0, 0, 8}, {0.2f, 0.2f, 0.2f}).empty());
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 8}, 0.2f, Layers::AllLayers).size(), 1u);
    EXPECT_EQ(Physics::OverlapBox({0, 0, 8}, {0.2f, 0.2f, 0.2f}, Quaternion::identity(), Layers::AllLayers).size(), 1u);
    EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.2f, {0, 0, 1}, hit, 20, 1 << 9));
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.2f, {0, 0, 1}, hit, 20, 1 << 8));
    // Solid's near face is at z = 4.5, and the sphere's centre stops one radius before it, at 4.3.
    EXPECT_NEAR(hit.distance, 4.5f - 0.2f, 0.01);
}

TEST_F(PhysicsSceneTest, BadNumbersNeverReachBullet) {
    Log::SetQuiet(true);
    // Started before the objects exist, so that errors from the first step are captured too.
    Log::StartCapture();
    Static("Floor", {0, -0.5f, 0}, {20, 1, 20});
    Rigidbody* rb = Body("Crate", {0, 2, 0});
    // Written before the first step, when the body has yet to be simulated; a mass that is not a
    // number and a negative one must both end up as MinMass.
    rb->mass = std::nanf("");
    GameObject* flat = GameObject::Create("Flat");
    flat->transform().setPosition({5, 1, 0});
    flat->transform().setLocalScale({0, 0, 0});
    flat->AddComponent<SphereCollider>();
    Rigidbody* tiny = flat->AddComponent<Rigidbody>();
    tiny->mass = -3;
    // Gets both bodies into the simulation, so the calls below act on running ones.
    Steps(1);
    // Each call carries one bad component. A single one getting through would spread to position
    // and velocity, where the finite checks below would catch it.
    rb->AddForce({std::nanf(""), 0, 0});
    rb->AddTorque({0, INFINITY, 0});
    rb->AddExplosionForce(10, {0, std::nanf(""), 0}, 5);
    rb->setVelocity({INFINITY, 0, 0});
    Steps(100);
    std::string log = Log::StopCapture();
    Log::SetQuiet(false);
    for (Rigidbody* b : {rb, tiny}) {
        EXPECT_TRUE(std::isfinite(b->position().x) && std::isfinite(b->position().y)) << b->gameObject()->name;
        EXPECT_TRUE(std::isfinite(b->velocity().magnitude())) << b->gameObject()->name;
    }
    EXPECT_EQ(rb->effectiveMass(), Rigidbody::MinMass);
    EXPECT_EQ(tiny->effectiveMass(), Rigidbody::MinMass);
    // The drop from y = 2 takes about 0.55 s of the 2 s run, so the crate still obeys gravity and
    // the floor after all the bad calls.
    EXPECT_NEAR(rb->position().y, 0.5f, 0.01) << "still lands";
    ColliderBounds b = flat->GetComponent<SphereCollider>()->bounds();
    EXPECT_GT(b.size().x, 0) << "zero scale is clamped to a small size";
    EXPECT_LT(b.size().x, 0.01f);
    EXPECT_NE(log.find("Crate"), std::string::npos) << "errors name the object";
    EXPECT_NE(log.find("must be finite"), std::string::npos);
    // A direction that is not a number makes the ray miss.
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, std::nanf(""), 0}));
}

TEST_F(PhysicsSceneTest, EngineResetGivesAFreshWorld) {
    // The ignored pair and the gravity are both set away from their defaults, so the checks after
    // the reset can tell whether they were restored.
    Physics::IgnoreLayerCollision(8, 9, true);
    Physics::setGravity({0, -1, 0});
    Body("Crate", {0, 0, 0});
    Steps(1);
    EXPECT_EQ(PhysicsWorld::Get().bodyCount(), 1u);
    Engine::Reset();
    EXPECT_EQ(PhysicsWorld::Get().bodyCount(), 0u);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 9));
    EXPECT_NEAR(Physics::gravity().y, -9.81f, 1e-6);
    Rigidbody* rb = Body("Again", {0, 10, 0});
    // A fall of about 0.2 m in 0.2 s, enough to show that the world is being stepped.
    Steps(10);
    EXPECT_LT(rb->position().y, 10) << "the new engine steps the new world";
}

TEST_F(PhysicsSceneTest, SceneFileBuildsBodiesCollidersAndWheels) {
    TestFolder dir("physics");
    // Gives the components a wide mix of fields, some left out in places, as on the last three
    // wheels, which then keep their defaults.
    std::string path = dir.Write("physics.json", R"({ "name": "physics", "objects": [
      { "name": "Ground", "position": [0, -0.5, 0],
        "components": [ { "type": "BoxCollider", "size": [100, 1, 100],
                          "material": { "dynamicFriction": 0.8, "staticFriction": 0.9, "bounciness": 0 } } ] },
      { "name": "Crate", "position": [0, 3, 0],
        "components": [ { "type": "BoxCollider", "center": [0, 0, 0], "size": [1, 1, 1] },
                        { "type": "Rigidbody", "mass": 20, "drag": 0.1, "angularDrag": 0.5, "useGravity": true,
                          "isKinematic": false, "centerOfMass": [0, 0, 0], "constraints": 112,
                          "interpolation": "Interpolate" } ] },
      { "name": "Zone", "position": [10, 1, 0],
        "components": [ { "type": "SphereCollider", "radius": 2, "isTrigger": true },
                        { "type": "CapsuleCollider", "radius": 0.3, "height": 1.5, "direction": 2 } ] },
      { "name": "Ramp", "position": [-10, 0, 0], "components": [ { "type": "MeshCollider", "mesh": "box", "convex": true } ] },
      { "name": "Cart", "position": [0, 1, 10],
        "components": [ { "type": "BoxCollider", "size": [1.6, 0.4, 4] }, { "type": "Rigidbody", "mass": 800 } ],
        "children": [
          { "name": "FL", "position": [-0.8, 0, 1.5], "components": [ { "type": "WheelCollider", "radius": 0.35,
            "mass": 15, "suspensionDistance": 0.25, "forceAppPointDistance": 0, "center": [0, 0, 0],
            "suspensionSpring": { "spring": 30000, "damper": 3000, "targetPosition": 0.4 },
            "forwardFriction": { "extremumSlip": 0.4, "extremumValue": 1, "asymptoteSlip": 0.8, "asymptoteValue": 0.5, "stiffness": 1 },
            "sidewaysFriction": { "extremumSlip": 0.2, "extremumValue": 1, "asymptoteSlip": 0.5, "asymptoteValue": 0.75, "stiffness": 1.2 } } ] },
          { "name": "FR", "position": [0.8, 0, 1.5], "components": [ { "type": "WheelCollider", "radius": 0.35, "suspensionDistance": 0.25,
            "suspensionSpring": { "spring": 30000, "damper": 3000, "targetPosition": 0.4 } } ] },
          { "name": "RL", "position": [-0.8, 0, -1.5], "components": [ { "type": "WheelCollider", "radius": 0.35, "suspensionDistance": 0.25,
            "suspensionSpring": { "spring": 30000, "damper": 3000, "targetPosition": 0.4 } } ] },
          { "name": "RR", "position": [0.8, 0, -1.5], "components": [ { "type": "WheelCollider", "radius": 0.35, "suspensionDistance": 0.25,
            "suspensionSpring": { "spring": 30000, "damper": 3000, "targetPosition": 0.4 } } ] } ] } ] })");
    Engine::Get().LoadSceneNow(path);
    Rigidbody* crate = GameObject::Find("Crate")->GetComponent<Rigidbody>();
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->mass, 20);
    // The file gives this as the number 112.
    EXPECT_EQ(crate->constraints, RigidbodyConstraints::FreezeRotation);
    EXPECT_EQ(crate->interpolation, RigidbodyInterpolation::Interpolate);
    EXPECT_NEAR(GameObject::Find("Ground")->GetComponent<BoxCollider>()->material.staticFriction, 0.9f, 1e-6);
    // A slash in the name leads from parent to child.
    WheelCollider* fl = GameObject::Find("Cart/FL")->GetComponent<WheelCollider>();
    EXPECT_EQ(fl->suspensionSpring.spring, 30000);
    EXPECT_NEAR(fl->sidewaysFriction.stiffness, 1.2f, 1e-6);
    EXPECT_TRUE(GameObject::Find("Zone")->GetComponent<SphereCollider>()->isTrigger);
    EXPECT_EQ(GameObject::Find("Zone")->GetComponent<CapsuleCollider>()->direction, 2);
    Engine::Get().RunFrames(300, Dt);
    EXPECT_NEAR(crate->position().y, 0.5f, 2e-3) << "falls and rests";
    Rigidbody* cart = GameObject::Find("Cart")->GetComponent<Rigidbody>();
    // With the target at 0.4 of its 0.25 m travel, the suspension stays extended by 0.6 of it,
    // 0.15 m. The wheels are mounted level with the cart's origin, so their 0.35 m radius brings
    // it to 0.5 m.
    EXPECT_NEAR(cart->position().y, 0.25f * 0.6f + 0.35f, 0.01) << "on its wheels at the target";
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast({-10, 5, 0}, {0, -1, 0}, hit, 10));
    // The ramp's box mesh is centred at y = 0 with its top at 0.5.
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3);
}

TEST_F(PhysicsSceneTest, ShapeFieldsWrittenByCodeReachBulletByTheNextStep) {
    // Each case writes one field of a resting static collider at x = 0 after it has been stepped;
    // a ray down at x = 1.2 tells its new extent.
    struct Case {
        const char* name;
        std::function<void(GameObject&)> write;
        bool hit;     // the ray down at x = 1.2 hits it
        float top;    // (m) where, when it does
    };
    // The wider box reaches x = 1.5 with its top at 1. The moved box covers x from 0.7 to 1.7 at
    // its old height. The sphere of radius 1.5 is sqrt(2.25 - 1.44) = 0.9 high at x = 1.2.
    const std::vector<Case> cases = {
        {"box size", [](GameObject& g) { g.GetComponent<BoxCollider>()->size = {3, 2, 3}; }, true, 1},
        {"box becomes a trigger", [](GameObject& g) {
             g.GetComponent<BoxCollider>()->size = {3, 2, 3};
             g.GetComponent<BoxCollider>()->isTrigger = true;
         }, false, 0},
        {"box centre", [](GameObject& g) { g.GetComponent<BoxCollider>()->center = {1.2f, 0, 0}; }, true, 0.5f},
        {"sphere radius", [](GameObject& g) { g.GetComponent<SphereCollider>()->radius = 1.5f; }, true,
         std::sqrt(1.5f * 1.5f - 1.2f * 1.2f)},
        {"sphere centre", [](GameObject& g) { g.GetComponent<SphereCollider>()->center = {1.2f, 0, 0}; }, true,
         0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        GameObject* g = GameObject::Create("Shape");
        // The start of the name picks the collider: a new case that writes to a SphereCollider
        // must have a name beginning with "sphere", or its lookup finds none.
        if (std::string(c.name).rfind("sphere", 0) == 0) {
            g->AddComponent<SphereCollider>();
        } else {
            g->AddComponent<BoxCollider>();
        }
        Steps(1);
        RaycastHit hit;
        // The default shapes end at x = 0.5, so a later hit can only come from the write. Triggers
        // are ignored here and below, which is what makes the trigger case a miss.
        ASSERT_FALSE(Physics::Raycast({1.2f, 5, 0}, {0, -1, 0}, hit, 10, Layers::DefaultRaycastLayers,
                                      QueryTriggerInteraction::Ignore));
        c.write(*g);
        // One step is all a written field may need to take effect.
        Steps(1);
        bool found = Physics::Raycast({1.2f, 5, 0}, {0, -1, 0}, hit, 10, Layers::DefaultRaycastLayers,
                                      QueryTriggerInteraction::Ignore);
        ASSERT_EQ(found, c.hit);
        if (found) EXPECT_NEAR(hit.point.y, c.top, 1e-3);
    }
}

TEST_F(PhysicsSceneTest, AStaticColliderSwitchedOffAndOnLeavesAndRejoinsTheWorld) {
    GameObject* ground = Static("Ground", {0, -0.5f, 0}, {20, 1, 20});
    Rigidbody* crate = Body("Crate", {0, 0.5f, 0});
    Steps(50);
    ASSERT_NEAR(crate->position().y, 0.5f, 0.01f);
    RaycastHit hit;
    ground->GetComponent<BoxCollider>()->setEnabled(false);
    // Cast well away from the crate and before any step, so the collider must leave the world at
    // once.
    EXPECT_FALSE(Physics::Raycast({5, 5, 5}, {0, -1, 0}, hit, 10)) << "off: no longer hit";
    // Bullet updates speed before position, so ten steps drop the crate by about 0.216 m, to
    // 0.284. That is just under the limit: waking one step late would leave it near 0.32.
    Steps(10);
    EXPECT_LT(crate->position().y, 0.3f) << "off: the sleeping crate on it falls";
    // Back on top and at rest before the ground returns; otherwise the crate would still be sunk
    // into it.
    crate->transform()->setPosition({0, 0.5f, 0});
    crate->setVelocity(Vector3::zero());
    ground->GetComponent<BoxCollider>()->setEnabled(true);
    ASSERT_TRUE(Physics::Raycast({5, 5, 5}, {0, -1, 0}, hit, 10)) << "on again: hit";
    EXPECT_EQ(hit.collider->gameObject(), ground);
    Steps(50);
    EXPECT_NEAR(crate->position().y, 0.5f, 0.01f) << "on again: the crate rests on it";
}

TEST_F(PhysicsSceneTest, FieldsOfLoadedCollidersWrittenByCodeReachBulletHoweverTheCodeFoundThem) {
    // Colliders loaded from a file and left alone are not read back each step; each case reaches
    // one after some steps and widens it, and a ray down at x = 1.2 tells when Bullet has it.
    struct Case {
        const char* name;
        // Gets the collider in the way under test; the write to it comes later, in the loop.
        std::function<BoxCollider*(GameObject&)> reach;
        // An upper limit: fewer steps also pass, as long as there is at least one.
        int steps;     // until the ray hits the wider box
        bool reported; // an error names the object
    };
    const std::vector<Case> cases = {
        {"lookup", [](GameObject& g) { return g.GetComponent<BoxCollider>(); }, 1, false},
        {"lookup by type name", [](GameObject& g) { return static_cast<BoxCollider*>(g.GetComponent("BoxCollider")); },
         1, false},
        {"ray hit", [](GameObject& g) {
             RaycastHit hit;
             EXPECT_TRUE(Physics::Raycast(g.transform().position() + Vector3{0, 5, 0}, {0, -1, 0}, hit, 10));
             return static_cast<BoxCollider*>(hit.collider);
         }, 1, false},
        {"overlap", [](GameObject& g) {
             std::vector<Collider*> found = Physics::OverlapSphere(g.transform().position(), 0.2f);
             EXPECT_EQ(found.size(), 1u);
             // Returning null lets the check in the loop end the case, where indexing an empty
             // list would be undefined.
             return found.empty() ? nullptr : static_cast<BoxCollider*>(found[0]);
         }, 1, false},
        // No lookup at all: found late by the check of unread colliders, and reported.
        {"the component list", [](GameObject& g) { return static_cast<BoxCollider*>(g.components()[0].get()); }, 5,
         true},
    };
    TestFolder dir("physics");
    // B and C stand 50 m and 100 m away, out of reach of each ray and overlap aimed at A.
    std::string path = dir.Write("boxes.json", R"({ "name": "boxes", "objects": [
      { "name": "A", "components": [ { "type": "BoxCollider", "size": [1, 1, 1] } ] },
      { "name": "B", "position": [50, 0, 0], "components": [ { "type": "BoxCollider", "size": [1, 1, 1] } ] },
      { "name": "C", "position": [100, 0, 0], "components": [ { "type": "BoxCollider", "size": [1, 1, 1] } ] } ] })");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        Engine::Get().LoadSceneNow(path);
        // Lets the loaded colliders go untouched for a while first, so the write meets one that is
        // no longer read each step.
        Steps(20);
        GameObject* a = GameObject::Find("A");
        ASSERT_NE(a, nullptr);
        RaycastHit hit;
        // A ends at x = 0.5. As this ray misses, it does not reach the collider ahead of the way
        // under test.
        ASSERT_FALSE(Physics::Raycast({1.2f, 5, 0}, {0, -1, 0}, hit, 10)) << "narrow before";
        BoxCollider* box = c.reach(*a);
        ASSERT_NE(box, nullptr);
        Log::SetQuiet(true);
        // Opened just before the write, so the log holds only what the write and the steps after
        // it bring out.
        Log::StartCapture();
        box->size = {3, 2, 3};
        int steps = 0;
        // Casts before each step, so steps stays 0 if the write shows at once, which the lower
        // limit below rejects. The bound of 20 ends the loop if the change never arrives.
        while (steps < 20 && !Physics::Raycast({1.2f, 5, 0}, {0, -1, 0}, hit, 10)) {
            Steps(1);
            ++steps;
        }
        std::string log = Log::StopCapture();
        Log::SetQuiet(false);
        EXPECT_LE(steps, c.steps);
        EXPECT_GE(steps, 1);
        EXPECT_NEAR(hit.point.y, 1, 1e-3);
        // Works both ways: the late find must be reported, and the ordinary lookups must not be.
        EXPECT_EQ(log.find("A: BoxCollider changed") != std::string::npos, c.reported) << log;
    }
}
