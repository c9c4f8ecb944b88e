// Explosives: who a blast hurts and pushes, how hard, and when a charge goes off.
#include <cmath>
#include <string>
#include <vector>

#include "damage/Health.h"
#include "platform/engine/Random.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "tests/weapons/WeaponScene.h"
#include "weapons/Explosive.h"

using namespace tw;

namespace {
// Fixture that writes its scenes as JSON text. Tests join Charge() and Crate() strings with commas
// as the scene's objects and hand the effect templates to Load as its second argument. They then
// call Detonate or let time run, and read hit points, velocities and the number of effect clones.
class ExplosiveTest : public WeaponScene {
protected:
    // A crate with hit points and a body, floating (no gravity) at x metres from the origin.
    static std::string Crate(const std::string& name, float x, int hp = 100) {
        return R"({ "name": ")" + name + R"(", "position": [)" + std::to_string(x) + R"(, 0, 0],
            "components": [ { "type": "BoxCollider" }, { "type": "Rigidbody", "mass": 10, "useGravity": false },
                            { "type": "Health", "HP": )" + std::to_string(hp) + " } ] }";
    }
    // A charge at the origin that only goes off when told.
    static std::string Charge(const std::string& extra = "") {
        // The extra text is pasted inside the Explosive component, so it has to begin with a
        // comma. A key given again there must win over the one before it: the timer test turns
        // enableTimer back on this way.
        return R"({ "name": "Charge", "components": [ { "type": "SphereCollider", "radius": 0.1 },
            { "type": "Rigidbody", "useGravity": false, "isKinematic": true },
            { "type": "Explosive", "enableTimer": false, "damage": 30, "force": 400, "blastRadius": 6,
              "Effect": { "ref": "Boom" } )" + extra + " } ] }";
    }
    static constexpr const char* Boom = R"({ "name": "Boom", "tag": "Effect" })";
    // Looks the charge up anew on each call and dereferences the result, so it may be called only
    // while the charge is still in the scene.
    Explosive* charge() { return GameObject::Find("Charge")->GetComponent<Explosive>(); }
    static int Effects() { return static_cast<int>(GameObject::FindGameObjectsWithTag("Effect").size()); }
};
} // namespace

// Damage is flat inside the radius while the push fades. With damage 30 and radius 6, the crates
// at 2 m and 4.5 m both drop from 100 to 70; the one at 8 m keeps its 100 and stays still.
TEST_F(ExplosiveTest, BlastHurtsAndPushesWithinItsRadiusWeakerFurtherOut) {
    Load(Charge() + "," + Crate("Near", 2) + "," + Crate("Far", 4.5f) + "," + Crate("Out", 8), Boom);
    charge()->Detonate();
    // The push shows as velocity only after a physics step, and the charge leaves the scene at the
    // end of a frame, so both are checked after these frames.
    Engine::Get().RunFrames(2);
    struct Case {
        const char* name;
        int hp;
        bool pushed;
    };
    std::vector<Case> cases = {{"Near", 70, true}, {"Far", 70, true}, {"Out", 100, false}};
    for (const Case& c : cases) {
        GameObject* g = GameObject::Find(c.name);
        ASSERT_TRUE(g) << c.name;
        EXPECT_EQ(g->GetComponent<Health>()->HP, c.hp) << c.name;
        const Vector3 v = g->GetComponent<Rigidbody>()->velocity();
        EXPECT_EQ(v.magnitude() > 0.1f, c.pushed) << c.name << " " << v.magnitude();
        if (c.pushed) EXPECT_GT(v.x, 0) << c.name << " is pushed away from the blast";
    }
    const float near = GameObject::Find("Near")->GetComponent<Rigidbody>()->velocity().magnitude();
    const float far = GameObject::Find("Far")->GetComponent<Rigidbody>()->velocity().magnitude();
    EXPECT_GT(near, far * 1.5f) << "the push falls off with distance";
    EXPECT_EQ(Effects(), 1);
    EXPECT_EQ(GameObject::Find("Charge"), nullptr) << "the charge is gone";
}

// Death comes at zero or below, and hit points are not clamped: 30 - 30 = 0 is dead, 31 - 30 = 1
// lives, 10 - 30 = -20 is dead and stays at -20.
TEST_F(ExplosiveTest, BlastKillsAtExactlyItsDamage) {
    struct Case {
        int hp, left;
        bool dead;
    };
    for (const Case& c : std::vector<Case>{{30, 0, true}, {31, 1, false}, {10, -20, true}}) {
        Load(Charge() + "," + Crate("Crate", 2, c.hp), Boom);
        Health* h = GameObject::Find("Crate")->GetComponent<Health>();
        charge()->Detonate();
        EXPECT_EQ(h->HP, c.left);
        EXPECT_EQ(h->dead, c.dead);
    }
}

TEST_F(ExplosiveTest, TwoDetonationsInOneFrameBlastOnce) {
    // Contact and the proximity fuze can both fire in one step.
    Load(Charge() + "," + Crate("Crate", 2), Boom);
    Explosive* x = charge();
    x->Detonate();
    x->Detonate();
    // One blast leaves 100 - 30 = 70, two would leave 40. The -1 turns a missing crate into a
    // failed check instead of a null dereference.
    EXPECT_EQ(GameObject::Find("Crate") ? GameObject::Find("Crate")->GetComponent<Health>()->HP : -1, 70);
    EXPECT_EQ(Effects(), 1);
}

TEST_F(ExplosiveTest, ABodyOfSeveralCollidersIsHitOnce) {
    // The three child colliders share the parent's one body and Health. At 3 m along x and 1 m off
    // to a side or above, they are about 3.2 m from the charge, inside its radius of 6. Twin
    // stands 3 m away on the other side with the same mass, as the yardstick for the push.
    Load(Charge() + R"(, { "name": "Truck", "position": [3, 0, 0], "components": [
            { "type": "Rigidbody", "mass": 10, "useGravity": false }, { "type": "Health", "HP": 50 } ],
          "children": [
            { "name": "Cab", "position": [0, 0, -1], "components": [ { "type": "BoxCollider" } ] },
            { "name": "Bed", "position": [0, 0, 1], "components": [ { "type": "BoxCollider" } ] },
            { "name": "Roof", "position": [0, 1, 0], "components": [ { "type": "BoxCollider" } ] } ] },)" +
         Crate("Twin", -3, 50), Boom);
    Health* truck = GameObject::Find("Truck")->GetComponent<Health>();
    charge()->Detonate();
    // 50 - 30 = 20 for one hit; a hit per collider would give 50 - 90 = -40 and kill the truck.
    EXPECT_EQ(truck->HP, 20) << "three colliders in range, one hit";
    EXPECT_FALSE(truck->dead);
    Engine::Get().RunFrames(2);
    // One push each: the three-collider truck moves like the one-collider crate of the same mass.
    const float v3 = GameObject::Find("Truck")->GetComponent<Rigidbody>()->velocity().magnitude();
    const float v1 = GameObject::Find("Twin")->GetComponent<Rigidbody>()->velocity().magnitude();
    EXPECT_GT(v1, 0.1f);
    // A push per collider would give about three times the crate's speed; 1.5 leaves room for the
    // difference in shape.
    EXPECT_LT(v3, v1 * 1.5f);
}

TEST_F(ExplosiveTest, VisualChargeOnlyShowsItsEffect) {
    Load(Charge(R"(, "isvisual": true)") + "," + Crate("Crate", 2), Boom);
    charge()->Detonate();
    Engine::Get().RunFrames(2);
    EXPECT_EQ(GameObject::Find("Crate")->GetComponent<Health>()->HP, 100);
    EXPECT_LT(GameObject::Find("Crate")->GetComponent<Rigidbody>()->velocity().magnitude(), 1e-3f);
    EXPECT_EQ(Effects(), 1);
    EXPECT_EQ(GameObject::Find("Charge"), nullptr);
}

TEST_F(ExplosiveTest, ContactFuzeSparesBombsAndTheShooter) {
    struct Case {
        const char* what;
        const char* tag;
        bool shooter;
        bool timer;
        bool blasts; // within half a second
    };
    std::vector<Case> cases = {
        {"a wall", "Untagged", false, false, true},
        {"a bomb", "Bomb", false, false, false},
        {"the shooter's own car", "Untagged", true, false, false},
        {"a wall, timer on", "Untagged", false, true, true},
    };
    for (const Case& c : cases) {
        // A grenade falling onto a block; the timer, when on, is far off.
        Load(std::string(R"({ "name": "Block", "tag": ")") + c.tag + R"(", "position": [0, 0, 0],
                "components": [ { "type": "BoxCollider", "size": [4, 1, 4] } ] },
              { "name": "Charge", "position": [0, 1.5, 0], "components": [ { "type": "SphereCollider", "radius": 0.2 },
                { "type": "Rigidbody", "mass": 1 },
                { "type": "Explosive", "detonation": "CollisionBased", "enableTimer": )" +
                 (c.timer ? "true" : "false") + R"(, "lifeTime": 30, "blastRadius": 1, "Effect": { "ref": "Boom" } } ] })",
             Boom);
        if (c.shooter) charge()->shooter = GameObject::Find("Block");
        Seconds(0.5f);
        EXPECT_EQ(Effects() == 1, c.blasts) << c.what;
    }
}

TEST_F(ExplosiveTest, TimerBlastsAfterItsLifeTime) {
    Load(Charge(R"(, "enableTimer": true, "lifeTime": 1)"), Boom);
    Seconds(0.9f);
    EXPECT_EQ(Effects(), 0);
    Seconds(0.2f);
    EXPECT_EQ(Effects(), 1);
}

// Loading a charge is enough to make layer 8 ignore the charge's layer, unless that is 0 or 8.
// Ignoring layer 0 would drop the player through the ground.
TEST_F(ExplosiveTest, LayerSwitchNeverLetsThePlayerThroughTheWorld) {
    struct Case {
        const char* where;
        int layer;
        bool ignored; // Player against that layer, afterwards
    };
    std::vector<Case> cases = {{"the world's layer", 0, false}, {"the player's own layer", 8, false},
                               {"a projectile layer", 10, true}};
    for (const Case& c : cases) {
        Load(R"({ "name": "Charge", "layer": )" + std::to_string(c.layer) +
             R"(, "components": [ { "type": "Explosive", "enableTimer": false } ] })");
        EXPECT_EQ(Physics::GetIgnoreLayerCollision(8, c.layer), c.ignored) << c.where;
        // The layer table belongs to Physics and not to the scene, so a pair left ignored would
        // carry over into later tests.
        Physics::IgnoreLayerCollision(8, c.layer, false);
    }
}

TEST_F(ExplosiveTest, EffectThrowsPiecesInWholeMetresAndHandsThemItsDamage) {
    Load(R"({ "name": "Charge", "position": [10, 20, 30], "components": [ { "type": "Rigidbody", "useGravity": false },
            { "type": "Explosive", "enableTimer": false, "damage": 7, "Effect": { "ref": "Blast" } } ] })",
         R"({ "name": "Blast", "components": [ { "type": "Explode", "BlastPiece": { "ref": "Piece" }, "amount": 60,
                "scale": 0.9, "force": 0, "lifetime": 2 } ] },
            { "name": "Piece", "tag": "Piece", "components": [ { "type": "Rigidbody", "useGravity": false },
                { "type": "Explosive", "enableTimer": false } ] })");
    GameObject::Find("Charge")->GetComponent<Rigidbody>()->setVelocity(Vector3(8, 0, 0));
    GameObject::Find("Charge")->GetComponent<Explosive>()->Detonate();
    Engine::Get().RunFrames(1);
    std::vector<GameObject*> pieces = GameObject::FindGameObjectsWithTag("Piece");
    ASSERT_EQ(pieces.size(), 60u);
    // Offsets are whole metres from -2 to 1. If the four values are equally likely, 120 samples of
    // y and z miss -2 with a chance of (3/4)^120, about 1e-15, so demanding one does not make the
    // test flaky.
    bool sawMinus2 = false;
    for (GameObject* p : pieces) {
        const Vector3 off = p->transform().position() - Vector3(10, 20, 30);
        // Across the motion: the pieces have flown on x for a step since they were placed.
        for (float o : {off.y, off.z}) {
            EXPECT_NEAR(o, std::round(o), 0.05f);
            EXPECT_GE(o, -2.05f);
            EXPECT_LE(o, 1.05f) << "never +2";
            sawMinus2 = sawMinus2 || o < -1.5f;
        }
        const float s = p->transform().localScale().x;
        EXPECT_GE(s, 0.3f - 1e-4f);
        EXPECT_LE(s, 0.9f + 1e-4f);
        EXPECT_NEAR(p->GetComponent<Rigidbody>()->velocity().x, 4, 0.01f) << "half the charge's speed";
        // The piece template sets no damage, so the 7 has come down from the charge by way of the
        // effect.
        EXPECT_EQ(p->GetComponent<Explosive>()->damage, 7);
    }
    EXPECT_TRUE(sawMinus2);
    Seconds(5.1f);
    EXPECT_TRUE(GameObject::FindGameObjectsWithTag("Piece").empty()) << "pieces go after 5 s";
    EXPECT_EQ(GameObject::Find("Blast(Clone)"), nullptr);
}
