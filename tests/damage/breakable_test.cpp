// Parts that break loose, compound bodies that shed them on hard contacts, parts removed by any contact.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestFolder.h"

#include "core/AssetManager.h"
#include "damage/BreakListener.h"
#include "damage/Breakable.h"
#include "damage/Crash.h"
#include "damage/DestroyCollision.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

using namespace tw;

namespace {
// A wing effect stand-in: counts the breaks it hears of.
class BreakCounter : public Behaviour, public BreakListener {
public:
    int breaks = 0;
    void OnBreak() override { ++breaks; }
};

// Tells how many parts broke by counting the audio sources that hold the "Crack" clip, one per
// break. Sources without a clip are passed over.
int Cracks() {
    int n = 0;
    for (AudioSource* s : Engine::Get().FindObjectsOfType<AudioSource>()) {
        if (s->clip() && s->clip()->name() == "Crack") ++n;
    }
    return n;
}

class BreakableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Makes OpenAL Soft use its null output, so the tests need no sound hardware. It has to be
        // set before the device is opened.
        setenv("ALSOFT_DRIVERS", "null", 1);
        Engine::Reset();
        // The clips are static and so outlive the engine's objects; they are cleared separately to
        // keep one test's sounds out of the next.
        AssetManager::clips.clear();
        ASSERT_TRUE(AudioDevice::Open(true));
    }
    void TearDown() override {
        // Scene objects and clips go before the device closes, so that no audio source outlasts
        // the device it plays on.
        Engine::Reset();
        AssetManager::clips.clear();
        AudioDevice::Close();
    }
    // The sound catalogue, a ground plane and `objects` (comma-led); started.
    void Load(const std::string& objects) {
        // The ground box is 1 m high and centred at -0.5, which puts its top face at y = 0.
        // Heights in the tests are measured from there.
        std::string scene = R"({ "name": "yard", "objects": [
            { "name": "Assets", "components": [ { "type": "AssetManager", "audioclips": [
                { "name": "Crack", "mold": ["Crack"] } ] } ] },
            { "name": "Ground", "position": [0, -0.5, 0], "components": [ { "type": "BoxCollider", "size": [100, 1, 100] } ] })" +
                            objects + " ] }";
        Engine::Get().LoadSceneNow(dir_.Write("scene.json", scene));
        Engine::Get().RunFrames(1);
    }
    // A 2000 kg hull at `y` (m) with a breakable wing under it and a lamp marked DestroyCollision on top.
    void LoadHull(float y) {
        // The wing is centred 0.75 m below the hull and is 0.5 m high, so its underside lies 1 m
        // below the hull's centre. Wing and lamp have colliders but no Rigidbody, so they count as
        // shapes of the hull's body until they come loose.
        Load(R"(, { "name": "Hull", "position": [0, )" + std::to_string(y) + R"(, 0], "components": [
                { "type": "BoxCollider", "size": [2, 1, 4] }, { "type": "Rigidbody", "mass": 2000 }, { "type": "Crash" } ],
              "children": [
                { "name": "Wing", "position": [0, -0.75, 0], "components": [ { "type": "BoxCollider", "size": [4, 0.5, 1] },
                  { "type": "Breakable", "mass": 40 }, { "type": "BreakCounter" } ] },
                { "name": "Lamp", "position": [0, 0.75, 0], "components": [ { "type": "BoxCollider", "size": [0.5, 0.5, 0.5] },
                  { "type": "DestroyCollision" } ] } ] })");
    }
    TestFolder dir_{"breakable"};
};
} // namespace

TW_COMPONENT(BreakCounter, Behaviour)

TEST_F(BreakableTest, CrashReleasesThePartAndItsBreakableChildrenOnce) {
    // FinL gives no mass, to bring out the default, and the inactive Off carries a Breakable that
    // must not break along with the others.
    Load(R"(, { "name": "Plane", "position": [0, 10, 0], "components": [ { "type": "Rigidbody", "mass": 500 } ],
          "children": [
            { "name": "Tail", "position": [0, 0, -3], "components": [ { "type": "BoxCollider" },
              { "type": "Breakable", "mass": 30 }, { "type": "BreakCounter" } ],
              "children": [
                { "name": "FinL", "position": [-1, 0, 0], "components": [ { "type": "BoxCollider" },
                  { "type": "Breakable" }, { "type": "BreakCounter" } ] },
                { "name": "FinR", "position": [1, 0, 0], "components": [ { "type": "BoxCollider" },
                  { "type": "Breakable", "mass": 5 }, { "type": "BreakCounter" } ] },
                { "name": "Off", "active": false, "position": [0, 1, 0], "components": [ { "type": "Breakable" } ] } ] } ] })");
    GameObject* tail = GameObject::Find("Plane/Tail");
    GameObject* finL = GameObject::Find("Plane/Tail/FinL");
    GameObject* finR = GameObject::Find("Plane/Tail/FinR");
    Vector3 finPos = finR->transform().position();
    // Collected before the break and used again only within this frame: the Breakable components
    // are gone once frames have run, as checked further down.
    std::vector<Breakable*> held = {tail->GetComponent<Breakable>(), finL->GetComponent<Breakable>(),
                                    finR->GetComponent<Breakable>()};
    // Only the tail is told to crash; the two active fins have to follow through it, which makes
    // three cracks.
    held[0]->Crash();
    EXPECT_EQ(Cracks(), 3);
    EXPECT_TRUE(finL->GetComponent<BreakCounter>() && finL->GetComponent<BreakCounter>()->breaks == 1);
    EXPECT_EQ(finR->GetComponent<BreakCounter>()->breaks, 1);
    EXPECT_EQ(tail->GetComponent<BreakCounter>()->breaks, 1);

    // Every part is marked broken, so breaking one again in this frame does nothing.
    for (Breakable* b : held) {
        EXPECT_TRUE(b->crash);
        b->Crash();
    }
    EXPECT_EQ(Cracks(), 3);
    EXPECT_EQ(finR->GetComponent<BreakCounter>()->breaks, 1);
    // Tail is a root by now, so the path starts there and not at Plane.
    GameObject* off = Engine::Get().FindByPath("Tail/Off");
    ASSERT_NE(off, nullptr) << "an inactive child goes along with its part";
    // Still having its Breakable shows that the inactive child did not break by itself.
    EXPECT_NE(off->GetComponent<Breakable>(), nullptr);

    struct Part {
        GameObject* go;
        float mass;
    };
    for (Part p : std::vector<Part>{{tail, 30}, {finL, Breakable::LooseMass}, {finR, 5}}) {
        // The fins must be roots too, not children left hanging under the loose tail.
        EXPECT_EQ(p.go->transform().parent(), nullptr) << p.go->name;
        ASSERT_NE(p.go->GetComponent<Rigidbody>(), nullptr) << p.go->name;
        EXPECT_FLOAT_EQ(p.go->GetComponent<Rigidbody>()->mass, p.mass) << p.go->name;
    }
    EXPECT_LT(Vector3::Distance(finR->transform().position(), finPos), 1e-5) << "keeps its world pose";
    EXPECT_NE(GameObject::Find("Plane"), nullptr);
    // At 60 frames a second this is 0.5 s, in which free fall reaches about 4.9 m/s; the limit of
    // 3 below leaves some slack.
    Engine::Get().RunFrames(30);
    for (GameObject* g : {tail, finL, finR}) {
        EXPECT_EQ(g->GetComponent<Breakable>(), nullptr) << g->name;
        EXPECT_LT(g->GetComponent<Rigidbody>()->velocity().y, -3) << g->name << " falls as a body of its own";
    }
    // The plane should show plain free fall, 9.81 * 0.5 = 4.9 m/s. A larger deviation would mean
    // that shedding its parts had pushed it.
    EXPECT_NEAR(GameObject::Find("Plane")->GetComponent<Rigidbody>()->velocity().y, -9.81f * 0.5f, 0.2f);
}

TEST_F(BreakableTest, MassOfTheBrokenPartIsAlwaysPositive) {
    struct Case {
        int mass;
        float expected;
        bool warns;
    };
    // Zero counts as "not set" and takes the default silently, 25 is used as given, and a negative
    // mass takes the default with a warning.
    for (Case c : std::vector<Case>{{0, Breakable::LooseMass, false}, {25, 25, false}, {-3, Breakable::LooseMass, true}}) {
        Engine::Reset();
        // No sound catalogue is loaded in this test, so Crash also has to get by without a "Crack"
        // clip.
        GameObject* go = GameObject::Create("Shard");
        go->AddComponent<BoxCollider>();
        go->AddComponent<Breakable>()->mass = c.mass;
        Engine::Get().RunFrames(1);
        // Capture starts right before the break, so the text holds what Crash itself logs.
        Log::StartCapture();
        go->GetComponent<Breakable>()->Crash();
        std::string log = Log::StopCapture();
        Rigidbody* rb = go->GetComponent<Rigidbody>();
        ASSERT_NE(rb, nullptr);
        EXPECT_FLOAT_EQ(rb->mass, c.expected);
        // Compared with the flag in both directions: the warning must appear for -3 and must be
        // absent for 0 and 25.
        EXPECT_EQ(log.find("Breakable on Shard: field \"mass\"") != std::string::npos, c.warns) << log;
        Engine::Get().RunFrames(30);
        EXPECT_LT(rb->velocity().y, -3) << "mass " << c.mass << ": a moving body";
    }
}

TEST_F(BreakableTest, OnlyContactsAbove5000NewtonSecondsBreakTheTouchedPart) {
    struct Case {
        float impulse; // (N·s)
        bool breaks;
    };
    // The values 4999, 5000 and 5001 pin the limit down as a strict one: exactly 5000 does not
    // break the part.
    for (Case c : std::vector<Case>{{0, false}, {4999, false}, {5000, false}, {5001, true}, {60000, true}}) {
        // From 10 m up the hull cannot reach the ground in the few frames run here, so the
        // collision built below is the only one it gets.
        LoadHull(10);
        GameObject* wing = GameObject::Find("Hull/Wing");
        GameObject* lamp = GameObject::Find("Hull/Lamp");
        Collider* ground = GameObject::Find("Ground")->GetComponent<Collider>();
        Collision hit;
        hit.collider = ground;
        hit.gameObject = ground->gameObject();
        hit.transform = ground->transform();
        hit.impulse = Vector3(0, c.impulse, 0);
        // The wing is listed twice on purpose. Two contacts on one part must still give one break
        // and one crack, as the counts below require.
        for (GameObject* part : {wing, lamp, wing}) {
            hit.contacts.push_back({part->transform().position(), Vector3::up(), 0, part->GetComponent<Collider>(), ground});
        }
        // Called directly instead of through the physics, so that the impulse is exactly the one
        // in the table.
        GameObject::Find("Hull")->GetComponent<Crash>()->OnCollisionEnter(hit);
        // Looked up before a frame has run, so the lamp has to be out of reach as soon as the
        // contact is handled.
        EXPECT_EQ(GameObject::Find("Hull/Lamp"), nullptr) << "removed by any contact, impulse " << c.impulse;
        EXPECT_EQ(wing->transform().parent() == nullptr, c.breaks) << c.impulse;
        EXPECT_EQ(wing->GetComponent<Rigidbody>() != nullptr, c.breaks) << c.impulse;
        EXPECT_EQ(Cracks(), c.breaks ? 1 : 0) << c.impulse;
        EXPECT_EQ(wing->GetComponent<BreakCounter>()->breaks, c.breaks ? 1 : 0) << c.impulse;
        Engine::Get().RunFrames(1); // the removals happen before the next scene is loaded
    }
}

TEST_F(BreakableTest, HullDroppedOnTheGroundShedsItsWingOnlyWhenItLandsHard) {
    struct Case {
        float height; // (m) of the wing's underside above the ground
        bool breaks;
    };
    // Landing speed is sqrt(2 * 9.81 * h). From 0.02 m that is about 0.6 m/s, or some 1250 N·s for
    // 2000 kg, well below the limit of 5000. From 6 m it is about 10.8 m/s, or some 21,700 N·s,
    // well above it.
    for (Case c : std::vector<Case>{{0.02f, false}, {6, true}}) {
        // Adding the 1 m from the hull's centre to the wing's underside makes the height the real
        // gap: 0.02 puts the hull at y = 1.02.
        LoadHull(1 + c.height);
        Log::StartCapture();
        // Two seconds are enough for the longer drop, since 6 m take about 1.1 s.
        Engine::Get().RunFrames(120);
        std::string log = Log::StopCapture();
        EXPECT_NE(GameObject::Find("Hull/Lamp"), nullptr) << c.height << ": nothing touched the lamp";
        // The odd spelling must match the text logged on a contact; the vase test below looks for
        // the same word.
        EXPECT_EQ(log.find("collison"), std::string::npos) << "the lamp never touched anything itself";
        // A broken wing is a root and no longer found under Hull, so the path depends on the
        // expected result.
        GameObject* wing = GameObject::Find(c.breaks ? "Wing" : "Hull/Wing");
        ASSERT_NE(wing, nullptr) << c.height;
        EXPECT_EQ(wing->GetComponent<Rigidbody>() != nullptr, c.breaks) << c.height;
        EXPECT_EQ(wing->GetComponent<BreakCounter>()->breaks, c.breaks ? 1 : 0) << c.height;
    }
}

TEST_F(BreakableTest, DestroyCollisionGoesOnItsFirstContact) {
    // The vase starts just clear of the ground, so the frame that Load runs does not use up the
    // first contact before the capture begins.
    Load(R"(, { "name": "Vase", "position": [0, 0.52, 0], "components": [ { "type": "BoxCollider" },
            { "type": "Rigidbody" }, { "type": "DestroyCollision" } ] })");
    Log::StartCapture();
    Engine::Get().RunFrames(30);
    EXPECT_NE(Log::StopCapture().find("collison"), std::string::npos);
    EXPECT_EQ(GameObject::Find("Vase"), nullptr);
}

TEST_F(BreakableTest, CrashitReleasesEveryListedPart) {
    // The list has a null between two real parts, which must not stop the wheel after it from
    // being released. None of the parts is a Breakable; being listed is enough.
    Load(R"(, { "name": "Cart", "position": [0, 5, 0], "components": [ { "type": "BoxCollider" },
            { "type": "Rigidbody", "mass": 100 },
            { "type": "Crash", "parts": [ { "ref": "Cart/Door" }, null, { "ref": "Cart/Wheel" } ] } ],
          "children": [
            { "name": "Door", "position": [1, 0, 0], "components": [ { "type": "BoxCollider" } ] },
            { "name": "Wheel", "position": [-1, 0, 0], "components": [ { "type": "BoxCollider" }, { "type": "Rigidbody", "mass": 7 } ] },
            { "name": "Seat", "position": [0, 1, 0], "components": [ { "type": "BoxCollider" } ] } ] })");
    GameObject::Find("Cart")->GetComponent<Crash>()->Crashit();
    for (const char* name : {"Door", "Wheel"}) {
        GameObject* g = GameObject::Find(name);
        ASSERT_NE(g, nullptr) << name << " is a root now";
        // Exactly one body for both: the door gains one, while the wheel must not get a second
        // beside its own.
        EXPECT_EQ(g->GetComponents<Rigidbody>().size(), 1u) << name;
    }
    EXPECT_FLOAT_EQ(GameObject::Find("Wheel")->GetComponent<Rigidbody>()->mass, 7) << "its own body is kept";
    EXPECT_NE(GameObject::Find("Cart/Seat"), nullptr) << "parts not listed stay on";
}

TEST_F(BreakableTest, LoosePartsFlyOnWithTheMotionTheyHadOnTheBody) {
    struct Case {
        const char* how;
        const char* part; // path before the break
    };
    // The tip is not broken directly but through the wing, so its motion has to survive a release
    // in two steps.
    std::vector<Case> cases = {{"breaks", "Plane/Wing"}, {"breaks with its parent", "Plane/Wing/Tip"},
                               {"is released", "Plane/Door"}};
    for (const Case& c : cases) {
        // A plane at 20 m/s, turning at 2 rad/s, high above the yard.
        Load(R"(, { "name": "Plane", "position": [0, 50, 0], "components": [ { "type": "BoxCollider", "size": [1, 1, 4] },
                { "type": "Rigidbody", "mass": 500, "useGravity": false, "angularDrag": 0 },
                { "type": "Crash", "parts": [ { "ref": "Plane/Door" } ] } ],
              "children": [
                { "name": "Wing", "position": [3, 0, 0], "components": [ { "type": "Breakable", "mass": 30 },
                    { "type": "BoxCollider", "size": [4, 0.1, 1] } ],
                  "children": [ { "name": "Tip", "position": [2, 0, 0], "components": [ { "type": "Breakable", "mass": 5 },
                      { "type": "BoxCollider", "size": [1, 0.1, 1] } ] } ] },
                { "name": "Door", "position": [-0.6, 0, 0], "components": [ { "type": "BoxCollider", "size": [0.1, 1, 1] } ] } ] })");
        Rigidbody* plane = GameObject::Find("Plane")->GetComponent<Rigidbody>();
        // With gravity and angular drag turned off in the scene, the plane holds these velocities
        // closely until the break.
        plane->setVelocity({0, 0, 20});
        plane->setAngularVelocity({0, 2, 0});
        Engine::Get().RunFrames(3);
        GameObject* part = GameObject::Find(c.part);
        ASSERT_NE(part, nullptr) << c.how;
        // Place and speed are read while the part is still attached, since they describe the
        // motion it has to keep.
        const Vector3 at = part->transform().position();
        // The spin adds angular speed times distance from the centre of mass: at 2 rad/s, a point
        // 3 m out gains 6 m/s on top of the plane's own velocity.
        const Vector3 expected = plane->GetPointVelocity(at);
        // Without this difference, a part that merely copied the plane's linear velocity would
        // pass as well.
        ASSERT_GT(Vector3::Distance(expected, plane->velocity()), 1) << "the spin moves the part too";
        if (std::string(c.part) == "Plane/Door") {
            GameObject::Find("Plane")->GetComponent<Crash>()->Crashit();
        } else {
            GameObject::Find("Plane/Wing")->GetComponent<Breakable>()->Crash();
        }
        Rigidbody* rb = part->GetComponent<Rigidbody>();
        ASSERT_NE(rb, nullptr) << c.how;
        // Checked before another frame runs, so gravity on the new body has not yet changed the
        // velocity.
        EXPECT_LT(Vector3::Distance(rb->velocity(), expected), 1e-3f) << c.part << " " << c.how;
        EXPECT_LT(Vector3::Distance(rb->angularVelocity(), plane->angularVelocity()), 1e-3f) << c.part << " keeps turning";
        Engine::Get().RunFrames(30); // 0.5 s
        // At 20 m/s, for example, 0.5 s covers 10 m and the check asks for 8 m; the factor 0.8
        // leaves room for drag.
        EXPECT_GT(Vector3::Distance(rb->position(), at), 0.8f * 0.5f * expected.magnitude())
            << c.part << " flies on rather than stopping dead";
    }
}
