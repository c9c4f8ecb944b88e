// Guns and launchers: what a shot hits, how often it may fire, and how the moving parts kick.
#include <string>
#include <vector>

#include "damage/Health.h"
#include "platform/engine/Time.h"
#include "platform/physics/Rigidbody.h"
#include "tests/weapons/WeaponScene.h"
#include "weapons/Explosive.h"
#include "weapons/GenericBullet.h"
#include "weapons/MissileGuidance.h"
#include "weapons/Weapon.h"

using namespace tw;

namespace {
// Fixture around one gun with a target 10 m ahead. The flash, tracer and hole templates carry tags
// of their own, so tests can tell from the scene what a shot left behind, besides reading the
// target's hit points and the weapon's fields.
class WeaponTest : public WeaponScene {
protected:
    // A gun at the origin aiming along +Z, and a floating target 10 m ahead.
    void LoadGun(const std::string& weapon, int targetHp = 1000, const std::string& targetTag = "Enemy") {
        // The weapon text goes in after the other Weapon fields, so it has to begin with a comma
        // and may repeat a key, the later one winning: tests set FireRate to 0 or BulletMold to
        // null this way. The target is 1 m deep and centred on z = 10, so shots meet its face at
        // 9.5.
        Load(R"({ "name": "Car", "children": [ { "name": "Gun", "components": [ { "type": "Weapon", "Head": { "ref": "Car/Gun/Head" },
                   "BulletMold": { "ref": "Tracer" }, "MuzzleFlashMold": { "ref": "Flash" }, "FireRate": 0.5 )" + weapon + R"( } ],
                 "children": [ { "name": "Head" }, { "name": "Slide", "children": [ { "name": "Bolt" } ] } ] } ] },
            { "name": "Target", "tag": ")" + targetTag + R"(", "position": [0, 0, 10], "components": [ { "type": "BoxCollider", "size": [4, 4, 1] },
                { "type": "Rigidbody", "mass": 1, "useGravity": false }, { "type": "Health", "HP": )" +
                 std::to_string(targetHp) + " } ] }",
             R"({ "name": "Tracer", "tag": "Tracer", "components": [ { "type": "GenericBullet", "bulletHoleDecal": { "ref": "Hole" },
                   "dieTime": 2, "decalLife": 4 } ] },
               { "name": "Hole", "tag": "Hole" }, { "name": "Flash", "tag": "Flash" })");
    }
    Weapon* gun() { return GameObject::Find("Car/Gun")->GetComponent<Weapon>(); }
    Health* target() { return GameObject::Find("Target")->GetComponent<Health>(); }
    static size_t Tagged(const char* tag) { return GameObject::FindGameObjectsWithTag(tag).size(); }
};
} // namespace

TEST_F(WeaponTest, ShotDamagesPushesAndLeavesAHoleThatGoesLater) {
    LoadGun("");
    gun()->Fire();
    // The hit lands inside Fire, before any frame runs: 1000 less the default damage of 50. The
    // hole is laid later by the tracer, which is why frames run before it is looked for.
    EXPECT_EQ(target()->HP, 950);
    EXPECT_EQ(Tagged("Tracer"), 1u);
    EXPECT_EQ(Tagged("Flash"), 1u);
    Engine::Get().RunFrames(2);
    std::vector<GameObject*> holes = GameObject::FindGameObjectsWithTag("Hole");
    ASSERT_EQ(holes.size(), 1u);
    EXPECT_EQ(holes[0]->transform().parent(), &GameObject::Find("Target")->transform()) << "the hole rides on what was hit";
    EXPECT_NEAR(holes[0]->transform().position().z, 9.4f, 0.05f) << "0.1 m off the face at 9.5 m";
    const Vector3 v = GameObject::Find("Target")->GetComponent<Rigidbody>()->velocity();
    EXPECT_GT(v.z, 0.05f) << "pushed along the gun's forward";
    // 2.1 s is past the tracer's dieTime of 2 but short of the decalLife of 4; the further 2 s
    // below pass that too. The hole has to outlive the tracer that laid it.
    Seconds(2.1f);
    EXPECT_EQ(Tagged("Tracer"), 0u) << "the tracer goes after its dieTime";
    EXPECT_EQ(Tagged("Hole"), 1u);
    Seconds(2.0f);
    EXPECT_EQ(Tagged("Hole"), 0u) << "holes do not stay for ever";
}

TEST_F(WeaponTest, RateLimitRefusesShotsUntilAfterTheStamp) {
    LoadGun("");
    Weapon* w = gun();
    w->Fire();
    w->Fire();
    EXPECT_EQ(target()->HP, 950) << "a second call within FireRate is refused";
    // Moves the stamp back from half a second ahead to this very moment. A shot needs a clock that
    // is past the stamp, not level with it.
    w->FireTimeStamp = Time::time();
    w->Fire();
    EXPECT_EQ(target()->HP, 950) << "exactly at the stamp is still refused";
    Seconds(0.6f);
    w->Fire();
    EXPECT_EQ(target()->HP, 900);
}

TEST_F(WeaponTest, ShotgunFiresTenPelletsAtFullSpread) {
    // The shotgun type overrides two of these values: 3 pellets become 10 once loaded, and firing
    // lifts disperse from 0 to the errorLimit of 0.5. Ten hits of 50 then take the target from
    // 1000 to 500.
    LoadGun(R"(, "weaponType": "Shotgun", "bulletsIn1Shot": 3, "disperse": 0, "errorLimit": 0.5)");
    Weapon* w = gun();
    EXPECT_EQ(w->bulletsIn1Shot, 10);
    w->Fire();
    EXPECT_EQ(w->disperse, 0.5f);
    EXPECT_EQ(target()->HP, 500) << "each of the ten pellets hits on its own";
    EXPECT_EQ(Tagged("Tracer"), 10u);
}

TEST_F(WeaponTest, AutomaticSpreadGrowsPerShotAndStaysAtItsLimit) {
    LoadGun(R"(, "weaponType": "Rifle", "FireRate": 0)");
    Weapon* w = gun();
    EXPECT_TRUE(w->automatic);
    std::vector<float> seen;
    for (int i = 0; i < 4; ++i) {
        Engine::Get().RunFrames(1);
        w->Fire();
        seen.push_back(w->disperse);
    }
    // A shot adds 25 times the frame time, 25 / 60 = 0.417. The second would bring it to 0.83 and
    // is held at the limit of 0.5.
    EXPECT_NEAR(seen[0], 25.0f / 60, 1e-4f);
    EXPECT_NEAR(seen[1], 0.5f, 1e-4f);
    EXPECT_NEAR(seen[3], 0.5f, 1e-4f);
}

TEST_F(WeaponTest, ProjectileIsLaunchedArmedWithTheWeaponsValues) {
    Load(R"({ "name": "Car", "components": [ { "type": "BoxCollider" } ], "children": [ { "name": "Launcher", "position": [0, 0, -3],
              "components": [ { "type": "Weapon", "ammoType": "Projectile", "Head": { "ref": "Car/Launcher" },
                "BulletMold": { "ref": "Rocket" }, "Damage": 80, "Force": 900, "launchForce": 20, "lockTarget": true,
                "lockDistance": 300, "enemyTags": ["Enemy", "Boss"] } ] } ] },
            { "name": "Far", "tag": "Enemy", "position": [50, 0, 0] })",
         R"({ "name": "Rocket", "tag": "Rocket", "components": [ { "type": "Rigidbody", "mass": 2, "useGravity": false },
              { "type": "Explosive", "enableTimer": false }, { "type": "MissileGuidance", "activateTime": 100 } ] })");
    Weapon* w = GameObject::Find("Car/Launcher")->GetComponent<Weapon>();
    w->target = GameObject::Find("Far");
    w->Fire();
    std::vector<GameObject*> r = GameObject::FindGameObjectsWithTag("Rocket");
    ASSERT_EQ(r.size(), 1u);
    Explosive* x = r[0]->GetComponent<Explosive>();
    EXPECT_EQ(x->damage, 80);
    EXPECT_EQ(x->force, 900);
    // The shooter is the whole car, not the Launcher child that holds the weapon.
    EXPECT_EQ(x->shooter.get(), GameObject::Find("Car")) << "its own car never sets the contact fuze off";
    MissileGuidance* m = r[0]->GetComponent<MissileGuidance>();
    EXPECT_EQ(m->target.get(), GameObject::Find("Far"));
    EXPECT_EQ(m->owner.get(), &GameObject::Find("Car/Launcher")->transform());
    EXPECT_EQ(m->enemyTags, (std::vector<std::string>{"Enemy", "Boss"}));
    EXPECT_TRUE(m->lockTarget);
    EXPECT_EQ(m->lockDistance, 300);
    Engine::Get().RunFrames(1);
    // The launch push shows as velocity after one physics step. The long activateTime matters
    // here: guidance at work would change the speed before it is read.
    EXPECT_NEAR(r[0]->GetComponent<Rigidbody>()->velocity().z, 10, 0.01f) << "20 N·s on 2 kg";
}

TEST_F(WeaponTest, LauncherWithoutAProjectileStillFlashesAndKicks) {
    // The null takes back the BulletMold that the fixture sets. The checks below run before any
    // frame, so they see the kick values as Fire leaves them, not as the return motion changes
    // them.
    LoadGun(R"(, "ammoType": "Projectile", "BulletMold": null, "MovableModel": { "ref": "Car/Gun/Slide/Bolt" }, "sliderTorque": 30)");
    Weapon* w = gun();
    w->Fire();
    EXPECT_EQ(Tagged("Flash"), 1u);
    EXPECT_EQ(Tagged("Tracer"), 0u);
    EXPECT_EQ(target()->HP, 1000);
    EXPECT_EQ(w->currentTorque, 30);
    EXPECT_EQ(w->initSliderSpeed, 0.2f);
    EXPECT_EQ(w->initRecoilSpeed, 0.2f);
}

TEST_F(WeaponTest, MovingPartKicksBackAndReturnsOrStaysWhenSwitchedOff) {
    struct Case {
        const char* what;
        const char* fields;
        bool moves;
    };
    std::vector<Case> cases = {
        {"slide on", R"(, "sliderDis": 0.2)", true},
        {"spin on", R"(, "sliderDis": 0, "sliderTorque": 20)", true},
        {"both off", R"(, "sliderDis": 0, "sliderTorque": 0)", false},
    };
    for (const Case& c : cases) {
        LoadGun(std::string(R"(, "MovableModel": { "ref": "Car/Gun/Slide/Bolt" })") + c.fields);
        Transform& bolt = GameObject::Find("Car/Gun/Slide/Bolt")->transform();
        Seconds(1); // the start-up animations end
        const Vector3 p0 = bolt.position();
        const Quaternion r0 = bolt.rotation();
        gun()->Fire();
        // The part kicks out and comes back within these 30 frames, so the largest shift and turn
        // are kept; a look at the end alone could miss the motion. Either one counts as moving.
        float most = 0, turned = 0;
        for (int i = 0; i < 30; ++i) {
            Engine::Get().RunFrames(1);
            most = std::max(most, Vector3::Distance(bolt.position(), p0));
            turned = std::max(turned, Quaternion::Angle(bolt.rotation(), r0));
        }
        EXPECT_EQ(most > 0.01f || turned > 0.5f, c.moves) << c.what;
        Seconds(1);
        EXPECT_LT(Vector3::Distance(bolt.position(), p0), 1e-3f) << c.what << ": back at rest";
    }
}

TEST_F(WeaponTest, RecoilKicksTheHeadUpAndSwingsItBack) {
    LoadGun("");
    Transform& head = GameObject::Find("Car/Gun/Head")->transform();
    // Start-up motion has to settle first, so that the upward tilt measured below comes from the
    // shot.
    Seconds(1);
    gun()->Fire();
    Engine::Get().RunFrames(1);
    EXPECT_GT(head.forward().y, 0.01f) << "kicked up";
    Seconds(1);
    EXPECT_LT(std::abs(head.forward().y), 0.01f) << "back on the car's heading";
}

TEST_F(WeaponTest, TargetSearchTakesOnlyEnemyTags) {
    struct Case {
        const char* tag;
        bool locked;
    };
    for (const Case& c : std::vector<Case>{{"Enemy", true}, {"Friend", false}}) {
        LoadGun(R"(, "lockTarget": true, "enemyTags": ["Boss", "Enemy"])", 1000, c.tag);
        EXPECT_EQ(gun()->target.get() == GameObject::Find("Target"), c.locked) << c.tag;
        // The check above would also pass for Friend if some other object were locked; this one
        // makes sure that the target is empty.
        EXPECT_EQ(static_cast<bool>(gun()->target), c.locked) << c.tag;
    }
}

TEST_F(WeaponTest, PelletSpreadStaysWithinItsBound) {
    struct Case {
        float disperse;
        float most; // largest sideways offset of a pellet per metre
    };
    for (const Case& c : std::vector<Case>{{0, 0}, {0.5f, 0.005f}}) {
        // Every pellet hits the wide target 10 m out; its hole shows where.
        LoadGun(R"(, "FireRate": 0, "recoil": false, "disperse": )" + std::to_string(c.disperse));
        for (int i = 0; i < 20; ++i) {
            Engine::Get().RunFrames(1);
            gun()->Fire();
            const Vector3 p = gun()->hit.point;
            // The bound per metre is disperse / 100: 0.5 gives 0.005, which over the 9.5 m to the
            // target's face is 0.0475 m. The 1% and the 1e-5 are slack for rounding. Recoil is off
            // so that kicks cannot add to the offset.
            EXPECT_LE(std::abs(p.x), c.most * 9.5f * 1.01f + 1e-5f) << c.disperse;
            EXPECT_LE(std::abs(p.y), c.most * 9.5f * 1.01f + 1e-5f) << c.disperse;
        }
    }
}

TEST_F(WeaponTest, HeadNeverRecoversWhenTheRecoilEndsAtTheKick) {
    // A shot starts initRecoilSpeed at 0.2, as the launcher test checks. With recoilSpeed at the
    // same 0.2 there is no stretch left over which the head could swing back, so a tilted head has
    // to keep its tilt for the whole second.
    LoadGun(R"(, "recoilSpeed": 0.2)");
    Transform& head = GameObject::Find("Car/Gun/Head")->transform();
    head.setForward(Vector3(0, 0.2f, 1));
    const Vector3 before = head.forward();
    Seconds(1);
    EXPECT_LT(Vector3::Distance(head.forward(), before), 1e-5f);
}

TEST_F(WeaponTest, AProjectileLeavesItsOwnCarUntouchedButStillMeetsTheWorld) {
    // A launcher behind the car fires forward, through the car's own box; a wall stands 10 m ahead.
    Load(R"({ "name": "Car", "components": [ { "type": "BoxCollider", "size": [2, 1, 4] },
              { "type": "Rigidbody", "mass": 1000, "useGravity": false } ],
            "children": [ { "name": "Launcher", "position": [0, 0, -3], "components": [ { "type": "Weapon",
              "ammoType": "Projectile", "Head": { "ref": "Car/Launcher" }, "BulletMold": { "ref": "Shell" }, "launchForce": 40, "recoil": false } ] } ] },
            { "name": "Wall", "position": [0, 0, 10], "components": [ { "type": "BoxCollider", "size": [10, 10, 1] } ] })",
         R"({ "name": "Shell", "tag": "Rocket", "components": [ { "type": "SphereCollider", "radius": 0.3 },
              { "type": "Rigidbody", "mass": 2, "useGravity": false } ] })");
    // From z = -3 at 40 / 2 = 20 m/s the shell is near z = 1 after 0.2 s, inside the car's box,
    // which spans -2 to 2. A contact with the car would by then show in the velocity of either
    // body.
    GameObject::Find("Car/Launcher")->GetComponent<Weapon>()->Fire();
    Seconds(0.2f);
    std::vector<GameObject*> shells = GameObject::FindGameObjectsWithTag("Rocket");
    ASSERT_EQ(shells.size(), 1u);
    Rigidbody* shell = shells[0]->GetComponent<Rigidbody>();
    Rigidbody* car = GameObject::Find("Car")->GetComponent<Rigidbody>();
    const Vector3 v = shell->velocity();
    EXPECT_NEAR(v.x, 0, 1e-3f) << "straight on through";
    EXPECT_NEAR(v.y, 0, 1e-3f) << "straight on through";
    EXPECT_GT(v.z, 19) << "40 N·s on 2 kg, less a little drag";
    EXPECT_NEAR(car->velocity().magnitude(), 0, 1e-4f) << "the car is not shoved by its own shot";
    // The shell has about 12 m to go from the launcher to the wall's face at 9.5, roughly 0.6 s,
    // so it has surely met the wall by the end of this second.
    Seconds(1);
    EXPECT_LT(shells[0]->transform().position().z, 9.5f) << "the wall still stops it";
    EXPECT_LT(shell->velocity().z, 19) << "the wall still stops it";
}
