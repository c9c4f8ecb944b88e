// Physics outcomes: bodies, forces, queries, contacts and wheels, each pinned by a small scene.
#include <cmath>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/WheelCollider.h"

using namespace tw;

namespace {
// Each scene here is built from GameObjects, advanced by a fixed number of 0.02 s steps, and then
// compared with values worked out by hand. The fixture resets the engine before each test and
// supplies the ground, box and ball that most scenes start from; tests that loop over cases reset
// it again themselves, so no pointer from one case may be used in the next. Contact behaviour is
// read from the counters of a listening component attached to either side of a touching pair. The
// car scenes share a builder and check suspension, drive, brakes and damping through what the
// wheels report after stepping.
constexpr float Dt = 0.02f;

// Counts the contact hooks its object receives.
class Contacts : public Behaviour {
public:
    // The hooks split one touch into separate counts: the step that raises enter does not also
    // raise stay, which is why a 30-step overlap is expected to give about 29 stays.
    int enter = 0, stay = 0, exit = 0;
    int triggerEnter = 0, triggerStay = 0, triggerExit = 0;
    Collision first;
    void OnCollisionEnter(const Collision& c) override {
        // The test uses the count from before the increment, so only the very first collision is
        // kept. Later ones, such as a bounce, raise the count but leave the stored one alone.
        if (enter++ == 0) first = c;
    }
    void OnCollisionStay(const Collision&) override { ++stay; }
    void OnCollisionExit(const Collision&) override { ++exit; }
    void OnTriggerEnter(Collider&) override { ++triggerEnter; }
    void OnTriggerStay(Collider&) override { ++triggerStay; }
    void OnTriggerExit(Collider&) override { ++triggerExit; }
};

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    // One fixed step per frame.
    static void Steps(int n) { Engine::Get().RunFrames(n, Dt); }

    // The box is 1 m thick and centred half a metre below `top`, so its upper face lies exactly at
    // `top`. With the default of 0 the centre is at y = -0.5 and the surface at y = 0.
    static GameObject* Ground(float top = 0) {
        GameObject* g = GameObject::Create("Ground");
        g->transform().setPosition({0, top - 0.5f, 0});
        g->AddComponent<BoxCollider>()->size = {200, 1, 200};
        return g;
    }
    // The collider keeps its default size, a unit cube, so a box resting on ground at y = 0 has
    // its pivot at 0.5. Its gravity and drag are left at their defaults too.
    static Rigidbody* Box(const std::string& name, const Vector3& p, float mass = 1) {
        GameObject* go = GameObject::Create(name);
        go->transform().setPosition(p);
        go->AddComponent<BoxCollider>();
        Rigidbody* rb = go->AddComponent<Rigidbody>();
        rb->mass = mass;
        return rb;
    }
    // The collider keeps its default radius of 0.5 m. Angular drag is cleared so that spin changes
    // only through what a test applies; a test that wants drag sets it afterwards.
    static Rigidbody* Ball(const std::string& name, const Vector3& p, bool gravity = true) {
        GameObject* go = GameObject::Create(name);
        go->transform().setPosition(p);
        go->AddComponent<SphereCollider>();
        Rigidbody* rb = go->AddComponent<Rigidbody>();
        rb->useGravity = gravity;
        rb->angularDrag = 0;
        return rb;
    }
};
} // namespace

TW_COMPONENT(Contacts, Behaviour)

TEST_F(PhysicsTest, FreeFallMatchesFixedStepIntegration) {
    Rigidbody* rb = Ball("Ball", {0, 100, 0});
    const int n = 50;
    Steps(n);
    float g = 9.81f;
    EXPECT_NEAR(rb->velocity().y, -g * Dt * n, 1e-3);
    // Velocity is updated before position, so step k moves the ball by g·Dt²·k and the sum is
    // n(n+1)/2. For 50 steps that is 9.81 · 0.0004 · 1275 = 5.003 m, against 4.905 m from the
    // continuous ½gt²; the 2 mm tolerance tells the two apart.
    EXPECT_NEAR(rb->position().y, 100 - g * Dt * Dt * n * (n + 1) / 2.0f, 2e-3);
    EXPECT_NEAR(rb->position().x, 0, 1e-6);
}

TEST_F(PhysicsTest, BoxRestingOnGroundStaysWithinAMillimetre) {
    Ground();
    Rigidbody* rb = Box("Crate", {0, 0.5f, 0}, 20);
    Vector3 start = rb->position();
    float worst = 0;
    for (int i = 0; i < 500; ++i) {
        Steps(1);
        // The distance is taken after every step rather than at the end, so a crate that sinks or
        // jitters and then returns still counts.
        worst = std::max(worst, Vector3::Distance(rb->position(), start));
    }
    EXPECT_LT(worst, 1e-3f);
}

TEST_F(PhysicsTest, DragAndAngularDragFollowTheLaw) {
    struct Case { float drag, angularDrag; int steps; };
    // The last case has drag · Dt = 1. A linear factor of 1 - drag · Dt would stop the ball in one
    // step, while the expected law only halves its speed each step.
    const std::vector<Case> cases = {{0, 0, 10}, {0.5f, 0.05f, 25}, {3, 2, 40}, {50, 20, 5}};
    for (const Case& c : cases) {
        Engine::Reset();
        Rigidbody* rb = Ball("Ball", {0, 0, 0}, false);
        rb->drag = c.drag;
        rb->angularDrag = c.angularDrag;
        rb->setVelocity({10, 0, 0});
        rb->setAngularVelocity({0, 2, 0});
        Steps(c.steps);
        // Each step divides the speed by 1 + drag · Dt. With drag 50 and 5 steps that is 10 / 2^5
        // = 0.3125 m/s; with drag 3 and 40 steps it is 10 / 1.06^40, about 0.97 m/s.
        float v = 10 / std::pow(1 + c.drag * Dt, static_cast<float>(c.steps));
        float w = 2 / std::pow(1 + c.angularDrag * Dt, static_cast<float>(c.steps));
        EXPECT_NEAR(rb->velocity().x, v, 1e-3 * 10) << "drag " << c.drag;
        EXPECT_NEAR(rb->angularVelocity().y, w, 1e-3 * 2) << "angular drag " << c.angularDrag;
    }
}

TEST_F(PhysicsTest, EachForceModeGivesItsVelocityChange) {
    struct Case { ForceMode mode; float expected; };
    const float mass = 2, push = 10;
    // With mass 2 and push 10 the expected speeds are 0.1, 0.2, 5 and 10 m/s. Only the first two
    // modes scale with the step length, and only Force and Impulse divide by the mass.
    const std::vector<Case> cases = {{ForceMode::Force, push / mass * Dt},
                                     {ForceMode::Acceleration, push * Dt},
                                     {ForceMode::Impulse, push / mass},
                                     {ForceMode::VelocityChange, push}};
    for (const Case& c : cases) {
        Engine::Reset();
        Rigidbody* rb = Ball("Ball", {0, 0, 0}, false);
        rb->mass = mass;
        Steps(1); // the body exists
        rb->AddForce({push, 0, 0}, c.mode);
        // Only the sign of the resulting spin is checked below, because its size also depends on
        // the ball's inertia in some modes.
        rb->AddRelativeTorque({0, 0, 0.01f}, c.mode);
        Steps(1);
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4) << static_cast<int>(c.mode);
        EXPECT_GT(rb->angularVelocity().z, 0) << static_cast<int>(c.mode);
        // A further step with nothing added must leave the speed as it was; a push that stayed
        // queued would double it in the Force case, from 0.1 to 0.2 m/s.
        Steps(1);
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4) << "forces last one step only";
    }
}

TEST_F(PhysicsTest, ExplosionFalloffUpwardsModifierAndRadiusZero) {
    // A ball of radius 0.5 at z = 5: its nearest point to the origin is (0, 0, 4.5).
    struct Case { const char* name; Vector3 centre; float radius, upwards; Vector3 expected; };
    const float force = 100;
    // The upwards modifier lowers the apparent centre by 2 m, so the push points from (0, -2, 0)
    // to the nearest point (0, 0, 4.5). Only the direction changes: falloff still uses the true
    // distance of 4.5 m.
    const Vector3 up2 = Vector3(0, 2, 4.5f).normalized();
    // Falloff is 1 - distance / radius, here 1 - 4.5 / 10 = 0.55, so 55 of the 100 remain. With
    // the upwards modifier those 55 split into about 22.3 up and 50.3 along z. A centre inside the
    // ball has distance 0 and so full force, but no direction unless the modifier supplies one,
    // which is then straight up.
    const std::vector<Case> cases = {
        {"falloff", {0, 0, 0}, 10, 0, {0, 0, force * (1 - 4.5f / 10)}},
        {"beyond the radius", {0, 0, 0}, 4, 0, {0, 0, 0}},
        {"radius 0 is full force", {0, 0, 0}, 0, 0, {0, 0, force}},
        {"upwards modifier", {0, 0, 0}, 10, 2, up2 * (force * (1 - 4.5f / 10))},
        {"centre inside, zero direction", {0, 0, 5}, 10, 0, {0, 0, 0}},
        {"centre inside, lifted", {0, 0, 5}, 10, 1, {0, force, 0}},
    };
    for (const Case& c : cases) {
        Engine::Reset();
        Rigidbody* rb = Ball("Ball", {0, 0, 5}, false);
        Steps(1);
        // The impulse is compared directly with a velocity, which holds because the ball has a
        // mass of 1.
        rb->AddExplosionForce(force, c.centre, c.radius, c.upwards, ForceMode::Impulse);
        Steps(1);
        Vector3 v = rb->velocity();
        EXPECT_NEAR(v.x, c.expected.x, 1e-3) << c.name;
        EXPECT_NEAR(v.y, c.expected.y, 1e-3) << c.name;
        EXPECT_NEAR(v.z, c.expected.z, 1e-3) << c.name;
    }
}

TEST_F(PhysicsTest, RayStartingInsideAColliderMissesIt) {
    GameObject* near = GameObject::Create("Near");
    BoxCollider* inside = near->AddComponent<BoxCollider>();
    GameObject* far = GameObject::Create("Far");
    far->transform().setPosition({5, 0, 0});
    far->AddComponent<BoxCollider>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, 100));
    EXPECT_EQ(hit.collider->gameObject(), far);
    // The far unit box is centred at x = 5, so its near face is at 4.5, with a normal pointing
    // back at the ray.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3);
    EXPECT_NEAR(hit.normal.x, -1, 1e-4);
    EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {1, 0, 0}, 100).size(), 1u);
    // A collider's own ray test must follow the same rule as the world query: a start inside it
    // gives no hit, while a start at x = -3 meets the face at x = -0.5 after 2.5 m.
    EXPECT_FALSE(inside->Raycast({{0, 0, 0}, {1, 0, 0}}, hit, 100));
    ASSERT_TRUE(inside->Raycast({{-3, 0, 0}, {1, 0, 0}}, hit, 100));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3);
}

TEST_F(PhysicsTest, BodyPassingThroughTriggerCountsEnterStayExit) {
    GameObject* zone = GameObject::Create("Zone");
    BoxCollider* box = zone->AddComponent<BoxCollider>();
    box->size = {2, 2, 2};
    box->isTrigger = true;
    Contacts* zoneSide = zone->AddComponent<Contacts>();
    Rigidbody* rb = Ball("Ball", {-5, 0, 0}, false);
    Contacts* ballSide = rb->gameObject()->AddComponent<Contacts>();
    rb->setVelocity({5, 0, 0});
    Steps(100); // 10 m: through and out
    // Both the trigger's object and the body's object must receive the hooks, with equal counts,
    // although only one of the two colliders is a trigger.
    for (Contacts* side : {zoneSide, ballSide}) {
        EXPECT_EQ(side->triggerEnter, 1);
        EXPECT_EQ(side->triggerExit, 1);
        // Overlapping while |x| < 1.5: 3 m at 5 m/s is 30 steps, one of them the enter.
        EXPECT_NEAR(side->triggerStay, 29, 2);
        EXPECT_EQ(side->enter, 0);
    }
    EXPECT_NEAR(rb->velocity().x, 5, 1e-4) << "a trigger does not push";
}

TEST_F(PhysicsTest, StillCollidersNeverMeetAndTwoTriggersOnlyWhenOneRidesOnABody) {
    // Builds a 2 m box without a Rigidbody and returns the counter on it. None of these objects
    // can move, so whatever contact they report must come from the ball or its load.
    auto zone = [](const std::string& name, const Vector3& at, bool trigger = true) {
        GameObject* go = GameObject::Create(name);
        go->transform().setPosition(at);
        auto* box = go->AddComponent<BoxCollider>();
        box->size = {2, 2, 2};
        box->isTrigger = trigger;
        return go->AddComponent<Contacts>();
    };
    // The two walls overlap each other but stand at x = 20, out of reach of the ball, which ends
    // at x = 5. A collision hook on them could therefore only come from the pair itself.
    Contacts* wall = zone("Wall", {20, 0, 0}, false);
    Contacts* overlappingWall = zone("OverlappingWall", {20.5f, 0, 0}, false);
    Contacts* still = zone("Zone", {0, 0, 0});
    Contacts* overlapping = zone("Overlapping", {0.5f, 0, 0});
    // A load riding on a ball: a trigger on a child of the body.
    Rigidbody* rb = Ball("Ball", {-5, 0, 0}, false);
    GameObject* load = GameObject::Create("Load");
    load->transform().SetParent(rb->transform());
    // Setting the local position after parenting centres the load on the ball, whatever parenting
    // did to its offset, so both cross the zones together.
    load->transform().setLocalPosition({0, 0, 0});
    load->AddComponent<SphereCollider>()->isTrigger = true;
    Contacts* loadSide = load->AddComponent<Contacts>();
    rb->setVelocity({5, 0, 0});
    Steps(100);
    EXPECT_EQ(still->triggerEnter, 2) << "the ball, then the load (or the other way round)";
    // The two zones are the whole count: the load sits inside the ball's own collider and must not
    // report an enter for it, since both belong to the same body.
    EXPECT_EQ(loadSide->triggerEnter, 2) << "both zones";
    EXPECT_EQ(loadSide->triggerExit, 2);
    EXPECT_EQ(overlapping->triggerEnter, 2) << "not the other still zone";
    EXPECT_EQ(wall->enter + overlappingWall->enter + wall->triggerEnter, 0) << "overlapping still walls";
}

TEST_F(PhysicsTest, CollisionCarriesContactsImpulseAndRelativeVelocity) {
    GameObject* ground = Ground();
    Contacts* groundSide = ground->AddComponent<Contacts>();
    Rigidbody* rb = Ball("Ball", {0, 2, 0});
    Contacts* ballSide = rb->gameObject()->AddComponent<Contacts>();
    Steps(100);
    ASSERT_EQ(ballSide->enter, 1);
    ASSERT_EQ(groundSide->enter, 1);
    const Collision& c = ballSide->first;
    EXPECT_EQ(c.gameObject, ground);
    // The ground has a collider but no Rigidbody, so the other side's body is null while its
    // object is still given.
    EXPECT_EQ(c.rigidbody, nullptr);
    ASSERT_GT(c.contactCount(), 0);
    EXPECT_NEAR(c.contacts[0].normal.y, 1, 1e-3) << "points toward the receiver";
    EXPECT_NEAR(c.contacts[0].point.y, 0, 0.1) << "first touch, before the solver pushes it out";
    EXPECT_GT(c.impulse.y, 0);
    // Fell about 1.5 m: about 5.4 m/s.
    EXPECT_NEAR(c.relativeVelocity.y, std::sqrt(2 * 9.81f * 1.5f), 0.3);
    // The ground sees the same touch mirrored: relative velocity and normal both change sign,
    // because each receiver gets them from its own point of view.
    EXPECT_LT(groundSide->first.relativeVelocity.y, 0);
    EXPECT_NEAR(groundSide->first.contacts[0].normal.y, -1, 1e-3);
    // Falling 1.5 m takes about 0.55 s, or 28 of the 100 steps, so many steps of resting contact
    // remain. One enter and no exit means the ball neither bounced off nor flickered in and out of
    // contact.
    EXPECT_GT(ballSide->stay, 10);
    EXPECT_EQ(ballSide->exit, 0);
}

namespace {
// Overrides a trigger hook only, so the two hook flags of its type must differ, and a solid
// collision must not reach its counter.
class OnlyTriggers : public Behaviour {
public:
    int enter = 0;
    void OnTriggerEnter(Collider&) override { ++enter; }
};
// Declares no hook of its own; detection has to find the overrides it inherits from its base.
class InheritsHooks : public Contacts {};
// Overrides the hook as private. Code outside the class cannot name it, yet a virtual call through
// the base still reaches it, so its type has to be flagged as listening or the hook would be
// skipped.
class PrivateHook : public Behaviour {
public:
    int enter = 0;

private:
    void OnCollisionEnter(const Collision&) override { ++enter; }
};
// Overrides nothing, the baseline for which both flags must be false.
class Deaf : public Behaviour {};
} // namespace

TEST_F(PhysicsTest, ContactHooksReachOverridesInBasesAndPrivateOnes) {
    // The flags belong to the type and are checked before any object exists; the scene below then
    // checks that the calls made while stepping agree with them.
    EXPECT_FALSE(TypeRegistry::Of<Deaf>().collisionHooks);
    EXPECT_FALSE(TypeRegistry::Of<Deaf>().triggerHooks);
    EXPECT_FALSE(TypeRegistry::Of<OnlyTriggers>().collisionHooks);
    EXPECT_TRUE(TypeRegistry::Of<OnlyTriggers>().triggerHooks);
    EXPECT_TRUE(TypeRegistry::Of<InheritsHooks>().collisionHooks);
    EXPECT_TRUE(TypeRegistry::Of<PrivateHook>().collisionHooks) << "a hook it cannot see counts as taken";

    Ground();
    GameObject* ball = Ball("Ball", {0, 1, 0})->gameObject();
    ball->AddComponent<Deaf>();
    auto* inherits = ball->AddComponent<InheritsHooks>();
    auto* hidden = ball->AddComponent<PrivateHook>();
    auto* triggers = ball->AddComponent<OnlyTriggers>();
    Steps(50);
    EXPECT_EQ(inherits->enter, 1);
    EXPECT_GT(inherits->stay, 10);
    EXPECT_EQ(hidden->enter, 1);
    EXPECT_EQ(triggers->enter, 0);
}

// Contacts nobody listens to are still followed: a listener added to a resting box, or by another
// listener's hook, sees stay with its points, then exit when the box is lifted off.
TEST_F(PhysicsTest, LateListenerSeesStayWithPointsThenExit) {
    class AddsListener : public Behaviour {
    public:
        GameObject* target = nullptr;
        void OnCollisionStay(const Collision&) override {
            // The stay hook runs on every step of contact, so the lookup keeps it from adding a
            // second listener on the next step. A null target does nothing.
            if (target && !target->GetComponent<Contacts>()) target->AddComponent<Contacts>();
        }
    };
    for (bool byHook : {false, true}) {
        SCOPED_TRACE(byHook ? "added by a hook during the step" : "added between steps");
        Engine::Reset();
        GameObject* ground = Ground();
        Rigidbody* crate = Box("Crate", {0, 0.5f, 0});
        Steps(20);
        Contacts* late = nullptr;
        if (byHook) {
            ground->AddComponent<AddsListener>()->target = crate->gameObject();
            // One step must both add the listener and deliver its first stay: the ground's hook
            // runs during the step, and the crate's count is already expected to be 1 when it
            // ends.
            Steps(1);
            late = crate->gameObject()->GetComponent<Contacts>();
            ASSERT_NE(late, nullptr);
        } else {
            late = crate->gameObject()->AddComponent<Contacts>();
            Steps(1);
        }
        EXPECT_EQ(late->enter, 0) << "the box was touching before its listener came";
        EXPECT_EQ(late->stay, 1);
        Steps(2);
        EXPECT_EQ(late->stay, 3);
        // A kinematic body is not pulled down by gravity, so the crate stays at y = 5 after the
        // move and cannot fall back into contact while the exit is counted.
        crate->isKinematic = true;
        crate->transform()->setPosition({0, 5, 0});
        Steps(2);
        EXPECT_EQ(late->exit, 1);
        EXPECT_EQ(late->enter, 0);
    }
}

// A body's one collider is its shape as is; a second collider, or losing, replacing or resizing the
// one it has, gives it the right shape again, and it lands on that shape.
TEST_F(PhysicsTest, BodyShapeFollowsItsCollidersAsTheyComeAndGo) {
    struct Case {
        const char* name;
        void (*change)(Rigidbody*);
        float restY; // (m) of the pivot, once settled again
    };
    // The rest height is the distance from the pivot to the lowest point of the new shape: a unit
    // box centred 1 m below reaches down 1.5, a ball of radius 1 reaches 1, and a box of side 2
    // reaches 1. If the old unit box were kept, each would settle at 0.5.
    const std::vector<Case> cases = {
        {"a child collider below joins",
         [](Rigidbody* rb) {
             GameObject* leg = GameObject::Create("Leg");
             leg->transform().SetParent(rb->transform(), false);
             leg->transform().setLocalPosition({0, -1, 0});
             leg->AddComponent<BoxCollider>();
         },
         1.5f},
        {"the box goes and a ball comes",
         [](Rigidbody* rb) {
             DestroyImmediate(rb->gameObject()->GetComponent<BoxCollider>());
             rb->gameObject()->AddComponent<SphereCollider>()->radius = 1;
         },
         1.0f},
        {"the box grows",
         [](Rigidbody* rb) { rb->gameObject()->GetComponent<BoxCollider>()->size = {2, 2, 2}; },
         1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        Ground();
        Rigidbody* rb = Box("Crate", {0, 3, 0});
        // This step builds the body with its first collider, so the change has to update an
        // existing shape and not merely be picked up at creation. The crate is still in the air at
        // this point.
        Steps(1);
        c.change(rb);
        Steps(150);
        EXPECT_NEAR(rb->position().y, c.restY, 0.02f);
        EXPECT_NEAR(rb->position().x, 0, 0.02f);
    }
}

// A body asleep on a static platform that is moved away loses its contact at once.
TEST_F(PhysicsTest, MovingAStaticColliderEndsTheContactsOfSleepersOnIt) {
    GameObject* platform = GameObject::Create("Platform");
    platform->transform().setPosition({0, -0.5f, 0});
    platform->AddComponent<BoxCollider>()->size = {4, 1, 4};
    Rigidbody* crate = Box("Crate", {0, 0.5f, 0});
    Contacts* seen = crate->gameObject()->AddComponent<Contacts>();
    Steps(200);
    // The sleep check is the precondition of the test: on an awake crate, the ordinary contact
    // update would end the touch without the platform having to wake anything.
    ASSERT_TRUE(crate->IsSleeping());
    EXPECT_EQ(seen->enter, 1);
    platform->transform().setPosition({20, -0.5f, 0});
    Steps(2);
    EXPECT_EQ(seen->exit, 1);
}

namespace {
struct Car {
    Rigidbody* body;
    std::vector<WheelCollider*> wheels;
};

// The wheels sit in mirrored pairs around the pivot, so each carries a quarter of the 1000 kg and
// equal torque gives no turning moment. At the resting height of 0.55 m the underside of the hull
// is 0.35 m up, so only the wheels touch the ground.
Car MakeCar(float y) {
    GameObject* go = GameObject::Create("Car");
    go->transform().setPosition({0, y, 0});
    BoxCollider* hull = go->AddComponent<BoxCollider>();
    hull->size = {1.6f, 0.4f, 4};
    Rigidbody* rb = go->AddComponent<Rigidbody>();
    rb->mass = 1000;
    Car car{rb, {}};
    for (Vector3 p : {Vector3(-0.8f, 0, 1.5f), Vector3(0.8f, 0, 1.5f), Vector3(-0.8f, 0, -1.5f), Vector3(0.8f, 0, -1.5f)}) {
        GameObject* w = GameObject::Create("Wheel");
        w->transform().SetParent(&go->transform(), false);
        w->transform().setLocalPosition(p);
        WheelCollider* wc = w->AddComponent<WheelCollider>();
        wc->radius = 0.4f;
        wc->suspensionDistance = 0.3f;
        car.wheels.push_back(wc);
    }
    return car;
}
} // namespace

TEST_F(PhysicsTest, FourWheeledBodySettlesRollsStraightAndStops) {
    Ground();
    // Hanging fully extended, the wheels reach 0.3 + 0.4 = 0.7 m below the pivot, so from 0.8 m
    // the car first drops 0.1 m and then settles on its springs.
    Car car = MakeCar(0.8f);
    Steps(200);
    // Target 0.5 of 0.3 m travel: the wheel centre 0.15 m below the mount, 0.4 m above the ground.
    EXPECT_NEAR(car.body->position().y, 0.15f + 0.4f, 0.01);
    for (WheelCollider* w : car.wheels) {
        EXPECT_TRUE(w->isGrounded());
        EXPECT_NEAR(w->suspensionExtension(), 0.15f, 0.01);
        EXPECT_NEAR(w->sprungMass(), 250, 1);
    }
    EXPECT_LT(car.body->velocity().magnitude(), 0.01f);

    // 300 at a radius of 0.4 m is 750 N per wheel, 3000 N in all, or 3 m/s² for this mass. Three
    // seconds could give about 9 m/s, so the bound of 2 below leaves plenty of room for losses.
    for (WheelCollider* w : car.wheels) w->motorTorque = 300;
    Steps(150);
    Vector3 v = car.body->velocity();
    EXPECT_GT(v.z, 2) << "rolls forward";
    EXPECT_NEAR(car.body->position().x, 0, 0.02) << "straight";
    // The yaw may read as just under 360 degrees instead of just under 0; taking the wrapped
    // difference treats both as nearly straight.
    EXPECT_NEAR(Mathf::DeltaAngle(car.body->rotation().eulerAngles().y, 0), 0, 0.5);
    for (WheelCollider* w : car.wheels) EXPECT_GT(w->rpm(), 0);

    for (WheelCollider* w : car.wheels) {
        w->motorTorque = 0;
        w->brakeTorque = 3000;
    }
    Steps(250);
    EXPECT_LT(car.body->velocity().magnitude(), 0.05f);
    // The comparison is exact: the brake has to clamp the spin at zero, not leave it hovering
    // around it with a changing sign.
    for (WheelCollider* w : car.wheels) EXPECT_EQ(w->rpm(), 0) << "braking never reverses the spin";
    float z = car.body->position().z;
    Steps(50);
    EXPECT_NEAR(car.body->position().z, z, 0.01) << "stays stopped";
}

TEST_F(PhysicsTest, RaysFindTheGroundToAMillimetreOnEveryGroundSize) {
    // Grounds as wide as the shipped scenes', rays from just above the surface to well above it, where
    // cars drive: straight down and leaning as a rolled or pitched car's wheel does.
    const std::vector<float> sizes = {60, 200, 600, 2000};    // (m) side of the ground box
    const std::vector<float> heights = {0.02f, 0.1f, 0.16f, 0.5f, 3}; // (m) start above the surface
    const std::vector<Vector3> downs = {{0, -1, 0}, Vector3(0.2f, -1, 0.3f).normalized(), Vector3(-0.35f, -1, 0).normalized()};
    const std::vector<Vector3> places = {{0, 0, 0}, {20, 0, 30}, {-40, 0, 110}, {-120, 0, 75}, {130, 0, -90}};
    // And a spread over the whole ground, in units of its half side, with the spot where Bullet's GJK
    // ray missed the 600 m ground.
    std::vector<Vector3> spread = {{-140.7f / 300, 0, -88.9f / 300}};
    for (int i = 0; i < 60; ++i) {
        // The offsets cycle with periods 11 and 13, which share no factor, so the 60 spots are all
        // different. They run from -0.85 to 0.85 in x and from -0.84 to 0.84 in z, inside the
        // edges.
        spread.push_back({static_cast<float>(i % 11) * 0.17f - 0.85f, 0, static_cast<float>(i % 13) * 0.14f - 0.84f});
    }
    for (bool hull : {false, true}) for (float size : sizes) {
        Engine::Reset();
        GameObject* g = GameObject::Create("Ground");
        g->transform().setPosition({0, -0.5f, 0});
        Collider* box = nullptr;
        if (hull) {
            // The mesh is stretched by its transform, while the box collider below gets its size
            // directly. Both end up with the same top face at y = 0, so the same expected
            // distances apply.
            g->transform().setLocalScale({size, 1, size});
            auto* mesh = g->AddComponent<MeshCollider>();
            mesh->mesh = "box";
            mesh->convex = true;
            box = mesh;
        } else {
            auto* b = g->AddComponent<BoxCollider>();
            b->size = {size, 1, size};
            box = b;
        }
        const char* kind = hull ? " m convex mesh" : " m box";
        int missed = 0;
        float worst = 0; // (m)
        std::vector<Vector3> spots;
        for (const Vector3& p : places) {
            // Keeps places within 90% of the half side, so that a leaning ray cannot run off the
            // edge. On the 60 m ground the limit is 27 m, which leaves only the origin.
            if (std::abs(p.x) < size * 0.45f && std::abs(p.z) < size * 0.45f) spots.push_back(p);
        }
        for (const Vector3& f : spread) spots.push_back(f * (size / 2));
        for (float h : heights) {
            for (const Vector3& spot : spots) {
                for (const Vector3& down : downs) {
                    Vector3 from = spot + Vector3(0, h, 0);
                    // The direction has unit length, so the distance is the height divided by its
                    // downward part. For (0.2, -1, 0.3) that part is 0.941, and a start 3 m up
                    // gives about 3.19 m.
                    float exact = h / -down.y; // along the ray to the plane y = 0
                    RaycastHit world, own;
                    bool hitWorld = Physics::Raycast(from, down, world, h + 5);
                    bool hitOwn = box->Raycast({from, down}, own, h + 5);
                    // The world query and the collider's own query are counted separately, so a
                    // ray that both miss adds two. Distances are compared only after a hit, since
                    // a miss leaves nothing to measure.
                    missed += !hitWorld + !hitOwn;
                    if (hitWorld) worst = std::max({worst, std::abs(world.distance - exact), std::abs(world.point.y)});
                    if (hitOwn) worst = std::max({worst, std::abs(own.distance - exact), std::abs(own.point.y)});
                }
            }
        }
        EXPECT_EQ(missed, 0) << size << kind;
        EXPECT_LT(worst, 1e-3f) << size << kind;
    }
}

TEST_F(PhysicsTest, RayFindsAFlatConvexMesh) {
    // A convex hull of a flat mesh has no faces to cut: it takes Bullet's own ray, which needs a margin.
    GameObject* g = GameObject::Create("Sheet");
    // The sheet has no thickness, so scaling only widens it: the surface stays at y = 0, and both
    // queries must report that height rather than one raised by a margin.
    g->transform().setLocalScale({10, 1, 10});
    auto* mesh = g->AddComponent<MeshCollider>();
    mesh->mesh = "plane";
    mesh->convex = true;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({1, 2, 1}, {0, -1, 0}, hit, 5));
    EXPECT_NEAR(hit.point.y, 0, 1e-3);
    ASSERT_TRUE(mesh->Raycast({{1, 2, 1}, {0, -1, 0}}, hit, 5));
    EXPECT_NEAR(hit.point.y, 0, 1e-3);
}

TEST_F(PhysicsTest, WheelMeasuresItsExtensionToAMillimetreOnEveryGroundSize) {
    // A weightless body holds a wheel 0.35 m radius, 0.25 m travel at a known height; its first step
    // measures the suspension before anything moves.
    const std::vector<float> sizes = {60, 200, 600, 2000};  // (m)
    const std::vector<float> extensions = {0, 0.02f, 0.1f, 0.125f, 0.24f}; // (m) from full compression
    for (float size : sizes) {
        for (float e : extensions) {
            for (float x : {0.0f, 20.0f, -110.0f}) {
                // Skips positions near or beyond the edge: x = -110 is tried only on the 600 and
                // 2000 m grounds.
                if (std::abs(x) > size * 0.4f) continue;
                Engine::Reset();
                GameObject* g = GameObject::Create("Ground");
                g->transform().setPosition({0, -0.5f, 0});
                g->AddComponent<BoxCollider>()->size = {size, 1, size};
                GameObject* car = GameObject::Create("Car");
                // The wheel is mounted at the body's pivot, so with its radius of 0.35 touching y
                // = 0, the height left over is the extension. For e = 0.1 the pivot is at 0.45 and
                // the wheel centre 0.1 below it.
                car->transform().setPosition({x, 0.35f + e, 10});
                car->AddComponent<BoxCollider>()->size = {1, 0.2f, 1};
                // Lifts the hull a metre above the pivot. Even at e = 0 its underside is 1.25 m
                // up, so it cannot touch the ground and disturb the height being measured.
                car->GetComponent<BoxCollider>()->center = {0, 1, 0};
                Rigidbody* rb = car->AddComponent<Rigidbody>();
                rb->useGravity = false;
                WheelCollider* w = car->AddComponent<WheelCollider>();
                w->radius = 0.35f;
                w->suspensionDistance = 0.25f;
                Steps(1);
                EXPECT_TRUE(w->isGrounded()) << size << " m ground, extension " << e << ", x " << x;
                EXPECT_NEAR(w->suspensionExtension(), e, 1e-3) << size << " m ground, x " << x;
            }
        }
    }
}

TEST_F(PhysicsTest, DamperFeelsCompressionNotTheBodysSpeedAlongItsAxis) {
    // At 21 m/s with the nose 2.5 degrees down, the body's velocity has 0.9 m/s along its up; the
    // springs are not compressing, so they carry the weight and the car keeps its ride height.
    Ground();
    Car car = MakeCar(0.8f);
    Steps(200);
    float rest = car.body->position().y;
    car.body->transform()->setRotation(Quaternion::Euler(2.5f, 0, 0));
    // Without this the springs would level the car within a few steps and the pitch under test
    // would vanish.
    car.body->constraints = RigidbodyConstraints::FreezeRotation;
    float weight = 1000 * 9.81f, lowest = rest, fewest = weight;
    for (int i = 0; i < 50; ++i) {
        // Forward speed is restored each step, while the vertical speed is carried over, so any
        // sinking or lifting caused by the suspension still builds up.
        car.body->setVelocity({0, car.body->velocity().y, 21});
        Steps(1);
        float load = 0;
        for (WheelCollider* w : car.wheels) {
            WheelHit hit;
            if (w->GetGroundHit(hit)) load += hit.force;
        }
        // The sudden pitch upsets the springs at first, so loads count only from the twelfth step
        // on. The lowest height is tracked from the first step, as a brief dip also matters.
        if (i > 10) fewest = std::min(fewest, load);
        lowest = std::min(lowest, car.body->position().y);
    }
    // Pitched, the wheel mounts sit lower by up to 1.5 m · sin 2.5°; the body itself need not sink.
    EXPECT_GT(lowest, rest - 0.03f) << "pulled into the ground";
    EXPECT_GT(fewest, 0.9f * weight) << "the wheels carry the car";
}

TEST_F(PhysicsTest, DamperStartsAfreshOnLandingAfterATeleportAndAfterSittingOut) {
    struct Case { const char* name; float drop; float speed; }; // (m) teleport down, (m/s) falling
    // Landing at 2 m/s: the first step damps the approach speed. Put 8 cm lower with the wheels on the
    // ground: no last extension to difference against, so no kick from a compression never travelled.
    const std::vector<Case> cases = {{"landing", 0, -2}, {"teleported lower", 0.08f, 0}};
    for (const Case& c : cases) {
        Engine::Reset();
        Ground();
        // From 1.2 m the extended wheels hang 0.5 m above the ground. Gravity is off in this case,
        // so the car arrives at exactly 2 m/s after about 13 steps.
        Car car = MakeCar(c.speed < 0 ? 1.2f : 0.8f);
        if (c.speed < 0) {
            car.body->useGravity = false;
            car.body->setVelocity({0, c.speed, 0});
            // The loop stops on the first grounded step, the only one in which the damper has no
            // earlier extension to compare with. The cap ends the loop if the car never lands, and
            // the assertion below then fails.
            for (int i = 0; i < 100 && !car.wheels[0]->isGrounded(); ++i) Steps(1);
        } else {
            Steps(200);
            Vector3 p = car.body->position();
            car.body->transform()->setPosition(p - Vector3(0, c.drop, 0));
            Steps(1);
        }
        ASSERT_TRUE(car.wheels[0]->isGrounded()) << c.name;
        WheelCollider* w = car.wheels[0];
        WheelHit hit;
        w->GetGroundHit(hit);
        // The spring adds nothing at an extension of 0.15 m, where the weight term alone carries
        // the car. Lowered by 8 cm it adds 35000 · 0.08 = 2800 N; near full extension it is
        // negative.
        float spring = 35000 * (0.15f - w->suspensionExtension());
        float weight = w->sprungMass() * (car.body->useGravity ? 9.81f : 0);
        // Landing adds a damper force of 4500 · 2 = 9000 N; the teleport adds none. Had the 8 cm
        // been taken as travel within one 0.02 s step, that would be 4 m/s and 18000 N, far
        // outside a tolerance of about 200 N.
        EXPECT_NEAR(hit.force, weight + spring + 4500 * -c.speed, 0.03f * (weight + std::abs(spring)) + 50) << c.name;
    }
    // A wheel switched off while the car is pressed down on the others, then on again: what it
    // measured before is stale, not a compression it travelled in one step.
    Engine::Reset();
    Ground();
    Car car = MakeCar(0.8f);
    Steps(200);
    WheelCollider* w = car.wheels[0];
    w->setEnabled(false);
    for (int i = 0; i < 60; ++i) {
        // A force lasts a single step, so it is added again each time to hold the car down, and
        // once more after the wheel is switched on so that the load is the same in the measured
        // step.
        car.body->AddForce({0, -12000, 0});
        Steps(1);
    }
    w->setEnabled(true);
    car.body->AddForce({0, -12000, 0});
    Steps(1);
    WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    // Only weight and spring appear here, with no damper term. The tolerance is a tenth of the
    // total because the car may still be moving slightly as the wheel takes up its load.
    float expected = w->sprungMass() * 9.81f + 35000 * (0.15f - w->suspensionExtension());
    EXPECT_NEAR(hit.force, expected, 0.1f * expected) << "back from sitting out";
}
