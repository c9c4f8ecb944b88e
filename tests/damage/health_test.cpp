// Hit points: one-time deaths, wrecks that replace an object and bodies that fall and go.
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "damage/Destroyable.h"
#include "damage/Health.h"
#include "damage/Hitable.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/TestFolder.h"

using namespace tw;

namespace {
// Counts the deaths a Hitable reports.
class Target : public Hitable {
public:
    int deaths = 0;
    void OnDead() override { ++deaths; }
};

// Scene objects live in the engine's shared state, so it is reset both before and after each test.
// Objects left by one test then cannot turn up in the tag and name searches of the next.
class HealthTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    void TearDown() override { Engine::Reset(); }
    // Writes the JSON to a file, loads that file as the scene and runs one frame, so callers look
    // up objects that have already lived through a frame. The file name is the same each time, so
    // a later case overwrites the scene of the one before.
    void Load(const std::string& text) {
        Engine::Get().LoadSceneNow(dir_.Write("scene.json", text));
        Engine::Get().RunFrames(1);
    }
    TestFolder dir_{"health"};
};
} // namespace

TEST_F(HealthTest, DiesOnceWhenItsHitPointsRunOut) {
    struct Case {
        std::vector<int> hits;
        int hp;
        bool dead;
    };
    // Health starts at 100 and dies on reaching 0, not only below it: 50 + 50 kills. Hits after
    // death still subtract, so four hits of 50 end at -100. A negative hit heals: 100 + 20 - 110 =
    // 10. In the last row the first hit leaves 100 - INT_MAX, and the second would pass INT_MIN,
    // so the result has to stop there instead of wrapping round to a positive value.
    std::vector<Case> cases = {
        {{50}, 50, false},
        {{50, 50}, 0, true},
        {{50, 50, 50, 50}, -100, true},
        {{150}, -50, true},
        {{-20, 110}, 10, false},
        {{INT_MAX, INT_MAX}, INT_MIN, true},
    };
    for (const Case& c : cases) {
        Load(R"({ "name": "range", "objects": [
            { "name": "Tank", "position": [1, 2, 3], "rotation": [0, 90, 0],
              "components": [ { "type": "Health", "destroyEffect": { "ref": "Boom" } } ] } ],
          "templates": [ { "name": "Boom", "tag": "Effect" } ] })");
        // Held raw: the component stays readable until the end of the frame that destroys it.
        Health* h = GameObject::Find("Tank")->GetComponent<Health>();
        ASSERT_EQ(h->HP, 100);
        for (int hit : c.hits) h->ReduceHealth(hit);
        EXPECT_EQ(h->HP, c.hp);
        EXPECT_EQ(h->dead, c.dead);
        // Searched before another frame runs, so the effect must appear within the ReduceHealth
        // call that kills, not at the end of the frame.
        std::vector<GameObject*> effects = GameObject::FindGameObjectsWithTag("Effect");
        ASSERT_EQ(effects.size(), c.dead ? 1u : 0u) << "one effect per death, however many hits follow";
        if (c.dead) {
            // The template gives no position or rotation, so these values can only come from the
            // Tank.
            EXPECT_EQ(effects[0]->transform().position(), Vector3(1, 2, 3));
            EXPECT_NEAR(effects[0]->transform().eulerAngles().y, 90, 1e-3);
            h->Die();
            EXPECT_EQ(GameObject::FindGameObjectsWithTag("Effect").size(), 1u) << "a second Die is no second death";
        }
        // Destruction takes hold at the end of a frame, so the name search only tells the dead
        // from the living after this one.
        Engine::Get().RunFrames(1);
        EXPECT_EQ(GameObject::Find("Tank") == nullptr, c.dead);
    }
}

TEST_F(HealthTest, HitableSurvivesAtExactlyZero) {
    struct Case {
        std::vector<float> hits;
        float hp;
        int deaths;
    };
    // Unlike Health, a Hitable dies only below zero: 100 leaves it alive at 0, a further 0.001
    // kills it. Hits after death are ignored, so 101, 5, 5 stays at -1. A NaN hit is dropped,
    // because subtracting it would make HP NaN for good: 100 - 50 - 30 = 20. A negative hit heals
    // here too: 100 + 50 - 140 = 10.
    std::vector<Case> cases = {
        {{100}, 0, 0},
        {{100, 0}, 0, 0},
        {{100, 0.001f}, -0.001f, 1},
        {{101, 5, 5}, -1, 1},
        {{50, NAN, 30}, 20, 0},
        {{-50, 140}, 10, 0},
    };
    for (const Case& c : cases) {
        Engine::Reset();
        Target* t = GameObject::Create("Target")->AddComponent<Target>();
        for (float hit : c.hits) t->Hit(hit);
        EXPECT_NEAR(t->HP, c.hp, 1e-4);
        EXPECT_EQ(t->deaths, c.deaths);
        EXPECT_EQ(t->Dead, c.deaths > 0);
    }
}

TEST_F(HealthTest, DestroyableBecomesOneWreckWhereItStood) {
    struct Case {
        const char* what;
        int destroyitCalls;
        std::vector<float> hits;
    };
    // Each row tries to cause more than one death by a different route: repeated calls, a shot of
    // 50 after 60 + 40 + 1 has passed 100, and a call that follows a fatal shot. All of them must
    // end with a single wreck.
    std::vector<Case> cases = {
        {"destroyed twice in one frame", 2, {}},
        {"shot to death", 0, {60, 40, 1, 50}},
        {"shot and rammed", 1, {200}},
    };
    for (const Case& c : cases) {
        Load(R"({ "name": "street", "objects": [
            { "name": "Yard", "position": [10, 0, 0], "rotation": [0, 45, 0], "children": [
              { "name": "Kiosk", "position": [2, 1, 0], "rotation": [0, 30, 0], "scale": [2, 1, 3],
                "components": [ { "type": "Destroyable", "destroyed": { "ref": "Wreck" } } ] } ] } ],
          "templates": [ { "name": "Wreck", "tag": "Wreck", "scale": [1, 1, 1] } ] })");
        GameObject* kiosk = GameObject::Find("Yard/Kiosk");
        // Taken in world space before the damage, since the kiosk is gone later. The yard is moved
        // and turned, so world and local values differ: the heading is 45 + 30 = 75 degrees and x
        // is about 10 + 1.41. A wreck placed by mistaking one for the other would miss.
        Vector3 pos = kiosk->transform().position();
        Quaternion rot = kiosk->transform().rotation();
        auto* d = kiosk->GetComponent<Destroyable>();
        for (float hit : c.hits) d->Hit(hit);
        for (int i = 0; i < c.destroyitCalls; ++i) d->Destroyit();
        std::vector<GameObject*> wrecks = GameObject::FindGameObjectsWithTag("Wreck");
        ASSERT_EQ(wrecks.size(), 1u) << c.what;
        Transform& w = wrecks[0]->transform();
        EXPECT_EQ(w.parent(), &GameObject::Find("Yard")->transform()) << c.what;
        EXPECT_LT(Vector3::Distance(w.position(), pos), 1e-4) << c.what;
        // A quaternion and its negative are the same rotation, hence the absolute value. The limit
        // allows about half a degree of error.
        EXPECT_GT(std::abs(Quaternion::Dot(w.rotation(), rot)), 0.99999f) << c.what;
        // The local scale comes from the kiosk and replaces the template's own 1, 1, 1.
        EXPECT_EQ(w.localScale(), Vector3(2, 1, 3)) << c.what;
        Engine::Get().RunFrames(1);
        EXPECT_EQ(GameObject::Find("Yard/Kiosk"), nullptr) << c.what;
    }
}

TEST_F(HealthTest, DestroyableWithoutWreckFallsForSixSeconds) {
    struct Case {
        bool hasBody;
        int destroyitCalls;
    };
    // The rows cover an object without a body, which must be given one, an object whose own body
    // must be reused with its mass raised from 3 to 80, and a repeated call that must not add a
    // second body.
    for (Case c : std::vector<Case>{{false, 1}, {true, 1}, {false, 2}}) {
        std::string body = c.hasBody ? R"(, { "type": "Rigidbody", "mass": 3, "isKinematic": false })" : "";
        Load(R"({ "name": "street", "objects": [
            { "name": "Sign", "position": [0, 20, 0], "components": [ { "type": "BoxCollider" },
              { "type": "Destroyable", "mass": 80 })" + body + " ] } ] }");
        GameObject* sign = GameObject::Find("Sign");
        Destroyable* d = sign->GetComponent<Destroyable>();
        for (int i = 0; i < c.destroyitCalls; ++i) d->Destroyit();
        ASSERT_EQ(sign->GetComponents<Rigidbody>().size(), 1u);
        EXPECT_FLOAT_EQ(sign->GetComponent<Rigidbody>()->mass, 80);
        EXPECT_EQ(sign->GetComponent<Destroyable>(), nullptr) << "later contacts find no Destroyable";
        // A Ref turns false once its object is destroyed, so it can be tested after the removal,
        // when the raw pointer must no longer be used.
        Ref<GameObject> ref = sign;
        Engine::Get().RunFrames(60 * 5 + 50); // 5.83 s
        ASSERT_TRUE(ref) << "still falling";
        // Free fall at 9.81 m/s² would reach about 57 m/s by now; the looser limit only shows that
        // the body really has been falling all along.
        EXPECT_LT(ref->GetComponent<Rigidbody>()->velocity().y, -40);
        // 350 + 20 frames make 6.17 s, just past the limit, so the two checks enclose the removal
        // between 5.83 s and 6.17 s.
        Engine::Get().RunFrames(20);
        EXPECT_FALSE(ref) << "gone after 6 s";
    }
}
