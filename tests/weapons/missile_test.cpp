// Guided missiles and the launcher control: homing, sub-missiles, the weapons fired in turn, the lock.
#include <string>
#include <vector>

#include "core/GameGUI.h"
#include "input/CrossInput.h"
#include "platform/input/Input.h"
#include "damage/Health.h"
#include "platform/engine/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/LocalizationTable.h"
#include "tests/weapons/WeaponScene.h"
#include "weapons/Explosive.h"
#include "weapons/FuzeController.h"
#include "weapons/LockMarker.h"
#include "weapons/MissileGuidance.h"
#include "weapons/Weapon.h"

using namespace tw;

namespace {
// Fixture for guided missiles and for the control that fires a vehicle's weapons. Missile tests
// place a Missile() template directly, or through a Weapon or a carrier; control tests load three
// guns, trigger them by a GameGUI call, a key or a button, and read from Shots() which ones fired.
class MissileTest : public WeaponScene {
protected:
    static constexpr const char* Camera = R"({ "name": "Eye", "tag": "MainCamera", "components": [ { "type": "Camera" } ] })";
    // A missile template that homes with the default tunables and blasts within 6 m.
    static std::string Missile(const std::string& name, const std::string& guidance = "") {
        // The guidance text lands inside the MissileGuidance component, so it has to begin with a
        // comma.
        return R"({ "name": ")" + name + R"(", "tag": "Missile", "components": [ { "type": "SphereCollider", "radius": 0.2 },
            { "type": "Rigidbody", "mass": 1, "useGravity": false },
            { "type": "Explosive", "lifeTime": 20, "blastRadius": 6, "Effect": { "ref": "Boom" } },
            { "type": "MissileGuidance" )" + guidance + " } ] }";
    }
    static constexpr const char* Boom = R"({ "name": "Boom", "tag": "Effect" })";
    // The position is JSON text such as [0, 0, 30]. Layer 9 is what the control's lock ray looks
    // for; the wall in the lock test does not set it and is seen through.
    static std::string Target(const std::string& name, const std::string& pos, const std::string& tag = "Enemy") {
        return R"({ "name": ")" + name + R"(", "tag": ")" + tag + R"(", "layer": 9, "position": )" + pos + R"(,
            "components": [ { "type": "BoxCollider", "size": [2, 2, 4] }, { "type": "Rigidbody", "mass": 1000, "useGravity": false },
                            { "type": "Health", "HP": 100 } ] })";
    }
    // A vehicle with a control and three guns in a row, each a counter of its own shots.
    void LoadThreeGuns() {
        // The guns have no BulletMold, so what a shot leaves to count is a clone of that gun's own
        // flash. Gun 2, for example, refers to Car/Gun2 and Flash2, whose tag F2 tells its shots
        // from the others.
        std::string guns;
        for (int i = 1; i <= 3; ++i) {
            guns += std::string(i > 1 ? "," : "") + R"({ "name": "Gun)" + std::to_string(i) + R"(", "components": [ { "type": "Weapon",
                "ammoType": "Projectile", "Head": { "ref": "Car/Gun)" + std::to_string(i) + R"(" }, "FireRate": 0,
                "MuzzleFlashMold": { "ref": "Flash)" + std::to_string(i) + R"(" } } ] })";
        }
        Load(R"({ "name": "Car", "components": [ { "type": "FuzeController" } ], "children": [ )" + guns + " ] }",
             R"({ "name": "Flash1", "tag": "F1" }, { "name": "Flash2", "tag": "F2" }, { "name": "Flash3", "tag": "F3" })");
    }
    // Joins one count per gun: 211 means two shots from gun 1 and one from each of the others. The
    // digits stay readable while a gun has fewer than ten flashes in the scene.
    static std::string Shots() {
        std::string s;
        for (const char* t : {"F1", "F2", "F3"}) s += std::to_string(GameObject::FindGameObjectsWithTag(t).size());
        return s;
    }
};
} // namespace

// The launch gives 30 N·s to 1 kg, so 30 m/s, which alone covers just 180 m in 6 s. The target
// starts at x = -40 and passes x = 0 after 2 s, so the missile has to gain speed and turn. Damage
// 150 exceeds the 100 hit points: one blast in range kills.
TEST_F(MissileTest, MissileFromTwoHundredMetresHitsATargetCrossingAtTwentyMetresASecond) {
    Load(R"({ "name": "Car", "components": [ { "type": "FuzeController" } ], "children": [ { "name": "Launcher",
            "position": [0, 0, 2], "components": [ { "type": "Weapon", "ammoType": "Projectile", "Head": { "ref": "Car/Launcher" },
              "BulletMold": { "ref": "Rocket" }, "Damage": 150, "Force": 500, "launchForce": 30 } ] } ] },)" +
             Target("Crosser", "[-40, 0, 200]"),
         Missile("Rocket") + "," + Boom);
    GameObject* crosser = GameObject::Find("Crosser");
    crosser->GetComponent<Rigidbody>()->setVelocity(Vector3(20, 0, 0));
    GameObject::Find("Car/Launcher")->GetComponent<Weapon>()->target = crosser;
    GameGUI::Call("firefuze");
    // Killed, the target may be gone by the end of the same frame.
    Ref<Health> h = crosser->GetComponent<Health>();
    // Stays negative until the hit, which also ends the loop; the limit of 6 * 60 frames stands
    // for the 6 s.
    float hitAt = -1;
    for (int frame = 0; frame < 6 * 60 && hitAt < 0; ++frame) {
        Engine::Get().RunFrames(1);
        if (!h || h->dead) hitAt = Time::time();
    }
    EXPECT_GT(hitAt, 0) << "the missile kills the crossing target within 6 s";
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Effect").size(), 1u);
}

TEST_F(MissileTest, MissileWithoutATargetFliesStraight) {
    // The decoy wears an enemy tag, but the missile has neither a target nor lockTarget set, so it
    // must not turn towards it. No launch push is given here either: the distance and speed below
    // come from the guidance.
    Load(R"({ "name": "Decoy", "tag": "Enemy", "position": [30, 0, 30] })", Missile("Rocket") + "," + Boom);
    GameObject* m = Instantiate(*Engine::Get().activeScene().FindTemplate("Rocket"), Vector3::zero(), Quaternion::identity());
    Seconds(1);
    const Vector3 p = m->transform().position();
    EXPECT_NEAR(p.x, 0, 1e-3f);
    EXPECT_NEAR(p.y, 0, 1e-3f);
    EXPECT_GT(p.z, 40) << "guided straight on at its growing speed";
    EXPECT_GT(m->GetComponent<MissileGuidance>()->speed, 2500);
}

TEST_F(MissileTest, SearchByTagWhenThereIsNoTarget) {
    // Nothing in the scene is tagged Enemy, so the search has to go on to the second tag, Boss, to
    // find Near.
    Load(Target("Near", "[0, 0, 30]", "Boss"), Missile("Rocket", R"(, "lockTarget": true, "enemyTags": ["Enemy", "Boss"])") + "," + Boom);
    GameObject* m = Instantiate(*Engine::Get().activeScene().FindTemplate("Rocket"), Vector3::zero(), Quaternion::identity());
    Seconds(0.5f);
    EXPECT_EQ(m->GetComponent<MissileGuidance>()->target.get(), GameObject::Find("Near"));
}

TEST_F(MissileTest, ProximityFuzeNeedsAnExplosive) {
    Load(Target("Close", "[0, 0, 3]"),
         R"({ "name": "Dud", "components": [ { "type": "Rigidbody", "useGravity": false },
              { "type": "MissileGuidance", "activateTime": 100 } ] })");
    GameObject* m = Instantiate(*Engine::Get().activeScene().FindTemplate("Dud"), Vector3::zero(), Quaternion::identity());
    m->GetComponent<MissileGuidance>()->target = GameObject::Find("Close");
    Seconds(0.2f);
    EXPECT_TRUE(m->alive());
    EXPECT_EQ(GameObject::Find("Close")->GetComponent<Health>()->HP, 100);
}

TEST_F(MissileTest, SubMissilesAreDealtTheCollectedTargetsInTurn) {
    struct Case {
        const char* what;
        int amount;
        std::vector<const char*> targets; // per sub-missile, "" for none
    };
    // The amount caps how many targets are collected, while missilePositions sets how many
    // sub-missiles leave. With A and B collected, the third sub wraps round to A; with an amount
    // of 1 all three get A; with 0 they leave without a target. C is tagged Friend and must not
    // turn up.
    std::vector<Case> cases = {
        {"two targets for three", 2, {"A", "B", "A"}},
        {"amount 0", 0, {"", "", ""}},
        {"more targets than wanted", 1, {"A", "A", "A"}},
    };
    for (const Case& c : cases) {
        Load(Target("A", "[-50, 0, 300]") + "," + Target("B", "[50, 0, 300]") + "," + Target("C", "[0, 0, 300]", "Friend") +
                 R"(, { "name": "Carrier", "position": [0, 0, 10], "components": [ { "type": "Rigidbody", "useGravity": false },
                   { "type": "Explosive", "enableTimer": false, "damage": 77, "force": 123 },
                   { "type": "MissileGuidance", "MIRV": true, "retargetTime": 0.5, "subMissile": { "ref": "Sub" },
                     "amount": )" + std::to_string(c.amount) + R"(, "launchForce": 5, "enemyTags": ["Enemy"],
                     "detachEffect": { "ref": "Boom" }, "activateTime": 100,
                     "missilePositions": [ { "ref": "Carrier/P0" }, { "ref": "Carrier/P1" }, { "ref": "Carrier/P2" } ] } ],
                   "children": [ { "name": "P0", "position": [-1, 0, 0] }, { "name": "P1", "position": [0, 1, 0] },
                                 { "name": "P2", "position": [1, 0, 0] } ] })",
             Missile("Sub", R"(, "activateTime": 100)") + "," + Boom);
        Seconds(0.6f);
        EXPECT_EQ(GameObject::Find("Carrier"), nullptr) << c.what << ": the carrier splits away";
        EXPECT_EQ(GameObject::FindGameObjectsWithTag("Effect").size(), 1u) << c.what;
        // The carrier has no Missile tag, so these are the subs alone. The checks by index rely on
        // finding them in order of release, P0 to P2.
        std::vector<GameObject*> subs = GameObject::FindGameObjectsWithTag("Missile");
        ASSERT_EQ(subs.size(), 3u) << c.what;
        for (size_t k = 0; k < subs.size(); ++k) {
            MissileGuidance* m = subs[k]->GetComponent<MissileGuidance>();
            EXPECT_EQ(m->target ? m->target->name : std::string(), c.targets[k]) << c.what << " sub " << k;
            EXPECT_EQ(m->enemyTags, std::vector<std::string>{"Enemy"});
            // The sub template sets neither value; 77 and 123 come from the carrier's own
            // Explosive.
            EXPECT_EQ(subs[k]->GetComponent<Explosive>()->damage, 77);
            EXPECT_EQ(subs[k]->GetComponent<Explosive>()->force, 123);
        }
        // Blown apart from the carrier's centre as well as along their own forward.
        EXPECT_LT(subs[0]->GetComponent<Rigidbody>()->velocity().x, -1);
        // P0 sits 1 m to one side of the carrier's centre and P2 1 m to the other. P1 is straight
        // above it, so its sideways speed would tell nothing.
        EXPECT_GT(subs[2]->GetComponent<Rigidbody>()->velocity().x, 1);
    }
}

TEST_F(MissileTest, ControlFiresItsWeaponsInTurn) {
    LoadThreeGuns();
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        Engine::Get().RunFrames(1); // each gun's rate limit is strict even at a rate of 0
        GameGUI::Call("firefuze");
        seen.push_back(Shots());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"100", "110", "111", "211"}));
}

TEST_F(MissileTest, ControlPassesOverADestroyedWeapon) {
    LoadThreeGuns();
    FuzeController* fc = GameObject::Find("Car")->GetComponent<FuzeController>();
    GameGUI::Call("firefuze");
    // No frame runs between the two calls, so the control meets the gap itself and collects Gun1
    // and Gun3. Index 1 is now Gun3, which has not fired yet and so is not held back by its rate
    // limit.
    Destroy(GameObject::Find("Car/Gun2"));
    GameGUI::Call("firefuze");
    EXPECT_EQ(Shots(), "101") << "collected again: the third gun is now second";
    EXPECT_EQ(fc->weapones.size(), 2u);
    // The index rests one past the end of the two-entry list; going back to the first weapon is
    // left to the next call.
    EXPECT_EQ(fc->currfuze, 2);
}

TEST_F(MissileTest, ControlStopsWhenCollectingAgainFindsTheSameGap) {
    // A weapon component removed in this frame is still listed until the frame ends: collecting
    // again gives the same hole, and the call must end instead of collecting for ever.
    LoadThreeGuns();
    for (const char* g : {"Car/Gun1", "Car/Gun2", "Car/Gun3"}) Destroy(GameObject::Find(g)->GetComponent<Weapon>());
    GameGUI::Call("firefuze");
    EXPECT_EQ(Shots(), "000");
    // Once the frame has ended the components are really gone, so the next call collects an empty
    // list and has to return without firing.
    Engine::Get().RunFrames(1);
    GameGUI::Call("firefuze");
    EXPECT_TRUE(GameObject::Find("Car")->GetComponent<FuzeController>()->weapones.empty());
}

TEST_F(MissileTest, CarriedVehicleAnswersFireAfterASceneLoad) {
    LoadThreeGuns();
    GameObject* car = GameObject::Find("Car");
    DontDestroyOnLoad(car);
    // The flash templates belong to the old scene and next.json brings none. They have to be kept,
    // or the guns would have no flash to clone and Shots() nothing to count.
    for (const char* f : {"Flash1", "Flash2", "Flash3"}) Engine::Get().KeepTemplate(Engine::Get().activeScene().FindTemplate(f));
    const std::string next = dir_.Write("next.json", R"({ "name": "next", "objects": [
        { "name": "Manager", "components": [ { "type": "GameManager" } ] } ] })");
    Engine::Get().LoadScene(next);
    Engine::Get().RunFrames(2);
    ASSERT_EQ(Engine::Get().activeScene().name(), "next");
    GameGUI::Call("firefuze");
    EXPECT_EQ(Shots(), "100");
}

TEST_F(MissileTest, CarriedVehicleKeepsFireFromTheLevelsOwnArmedCar) {
    // The level holds an armed car of its own for playing it directly; the carried one takes its place.
    LoadThreeGuns();
    GameObject* car = GameObject::Find("Car");
    car->tag = "Player";
    DontDestroyOnLoad(car);
    for (const char* f : {"Flash1", "Flash2", "Flash3"}) Engine::Get().KeepTemplate(Engine::Get().activeScene().FindTemplate(f));
    // The level's own gun flashes with the tag F9, which Shots() does not count, so a call taken
    // by LevelCar instead of the carried car would read 000.
    const std::string next = dir_.Write("level.json", R"({ "name": "level", "objects": [
        { "name": "Manager", "components": [ { "type": "GameManager" } ] }, { "name": "baspos", "position": [0, 0, 50] },
        { "name": "LevelCar", "tag": "Player", "components": [ { "type": "FuzeController" } ], "children": [ { "name": "Gun",
          "components": [ { "type": "Weapon", "ammoType": "Projectile", "Head": { "ref": "LevelCar/Gun" }, "FireRate": 0,
            "MuzzleFlashMold": { "ref": "Flash9" } } ] } ] } ],
      "templates": [ { "name": "Flash9", "tag": "F9" } ] })");
    Engine::Get().LoadScene(next);
    Engine::Get().RunFrames(2);
    ASSERT_EQ(Engine::Get().activeScene().name(), "level");
    ASSERT_EQ(GameObject::Find("LevelCar"), nullptr) << "the level's car gave way";
    GameGUI::Call("firefuze");
    EXPECT_EQ(Shots(), "100");
    Engine::Get().inputEvents = [] { Input::SetButton("Fire3", true); };
    car->GetComponent<FuzeController>()->fireKey = "Fire3";
    Engine::Get().RunFrames(1);
    Engine::Get().inputEvents = nullptr;
    // Button state is kept outside the scene, so the key is let go here or it would still be down
    // in later tests.
    Input::SetButton("Fire3", false);
    EXPECT_EQ(Shots(), "110") << "and its key";
}

TEST_F(MissileTest, LockRaySeesOnlyTheBotLayerAndHandsTheTargetToEveryWeapon) {
    Load(std::string(Camera) + R"(, { "name": "Car", "components": [ { "type": "FuzeController", "lockedTexture": "lock" } ],
            "children": [ { "name": "Gun", "components": [ { "type": "Weapon", "Head": { "ref": "Car/Gun" } } ] } ] },
          { "name": "Wall", "position": [0, 0, 20], "components": [ { "type": "BoxCollider", "size": [20, 20, 1] } ] },)" +
         Target("Far", "[0, 0, 700]") + "," + Target("Beyond", "[0, 0, 900]"));
    Engine::Get().RunFrames(2);
    FuzeController* fc = GameObject::Find("Car")->GetComponent<FuzeController>();
    ASSERT_TRUE(fc->target());
    EXPECT_EQ(fc->target()->gameObject()->name, "Far") << "locked through the wall";
    EXPECT_EQ(GameObject::Find("Car/Gun")->GetComponent<Weapon>()->target.get(), GameObject::Find("Far"));
    LockMarker m;
    ASSERT_TRUE(fc->LockPass(m));
    // Far is 700 m away with a lock range of 1000: 300 / 2000 * 0.9 + 0.1 = 0.235, and 0.235 * 128
    // is about 30 pixels.
    EXPECT_NEAR(m.width, ((1000 - 700) / 2000.0f * 0.9f + 0.1f) * 128, 0.1f);
    // Behind the car: the lock is dropped in the marker pass, the weapons keep their last target.
    GameObject::Find("Far")->transform().setPosition(Vector3(0, 0, -50));
    // Beyond is moved off the ray as well, or it would be locked in Far's place.
    GameObject::Find("Beyond")->transform().setPosition(Vector3(0, 50, 900));
    EXPECT_FALSE(fc->LockPass(m));
    EXPECT_EQ(fc->target(), nullptr);
    EXPECT_EQ(GameObject::Find("Car/Gun")->GetComponent<Weapon>()->target.get(), GameObject::Find("Far"));
}

TEST_F(MissileTest, MarkerShrinksWithDistance) {
    struct Case {
        float distance, range, scale;
    };
    // The scale is (range - distance) / (2 * range) * 0.9 + 0.1, so 500 of 1000 gives 0.25 * 0.9 +
    // 0.1 = 0.325. Past the range it stays at 0.1, and a range of zero or less, which the formula
    // cannot use, gives 0.
    std::vector<Case> cases = {{0, 1000, 0.55f}, {500, 1000, 0.325f}, {1000, 1000, 0.1f}, {4000, 1000, 0.1f},
                               {0, 400, 0.55f}, {400, 400, 0.1f}, {10, 0, 0}, {10, -5, 0}};
    for (const Case& c : cases) {
        EXPECT_NEAR(LockMarker::Scale(c.distance, c.range), c.scale, 1e-5f) << c.distance << " of " << c.range;
    }
}

TEST_F(MissileTest, MissileMarkerWithoutOwnerOrLockDistanceIsSkipped) {
    Load(std::string(Camera) + R"(, { "name": "Launcher" }, )" + Target("T", "[0, 0, 100]"),
         Missile("Rocket", R"(, "lockedTexture": "lock", "activateTime": 100)") + "," + Boom);
    GameObject* r = Instantiate(*Engine::Get().activeScene().FindTemplate("Rocket"), Vector3::zero(), Quaternion::identity());
    MissileGuidance* mg = r->GetComponent<MissileGuidance>();
    mg->target = GameObject::Find("T");
    struct Case {
        const char* what;
        bool owner;
        float lockDistance;
        bool drawn;
    };
    std::vector<Case> cases = {{"no owner", false, 400, false}, {"lock distance 0", true, 0, false},
                               {"both set", true, 400, true}};
    for (const Case& c : cases) {
        mg->owner = c.owner ? &GameObject::Find("Launcher")->transform() : nullptr;
        mg->lockDistance = c.lockDistance;
        LockMarker m;
        EXPECT_EQ(mg->Marker(m), c.drawn) << c.what;
        if (c.drawn) {
            // Launcher, missile and camera all sit at the origin, 100 m from the target, with a
            // lock distance of 400: 300 / 800 * 0.9 + 0.1 = 0.4375, times 128 is 56 pixels. A
            // target straight ahead lands on the screen's centre, 640 by 360.
            EXPECT_NEAR(m.width, (300 / 800.0f * 0.9f + 0.1f) * 128, 0.1f);
            EXPECT_NEAR(m.left + m.width / 2, 640, 0.5f) << "centred on the target";
            EXPECT_NEAR(m.top + m.height / 2, 360, 0.5f);
        }
    }
}

TEST_F(MissileTest, ControlFiresFromItsKeyAndItsOnScreenButton) {
    LoadThreeGuns();
    FuzeController* fc = GameObject::Find("Car")->GetComponent<FuzeController>();
    fc->fireKey = "Fire3";
    fc->fireButton = "Fire";
    // The key goes down among the frame's input events and stays held.
    Engine::Get().inputEvents = [] { Input::SetButton("Fire3", true); };
    Engine::Get().RunFrames(1);
    Engine::Get().inputEvents = nullptr;
    // The key is now down for three frames, one press and two held. FireRate is 0, so a key that
    // repeated would read 111 instead of 100.
    Engine::Get().RunFrames(2);
    EXPECT_EQ(Shots(), "100") << "a held key fires once, on its press";
    // The key is let go first, so that the second shot can come from the on-screen button alone.
    Input::SetButton("Fire3", false);
    CrossInput::SetButtonDown("Fire");
    Engine::Get().RunFrames(1);
    EXPECT_EQ(Shots(), "110");
    CrossInput::SetButtonUp("Fire");
}

TEST_F(MissileTest, TheReloadReadsUpToTheNextTenthAndReadyOnlyWhenReady) {
    struct Case {
        float seconds;
        const char* text;
    };
    // Rounding goes up to the next tenth: 0.04 reads 0.1, so the text does not show 0.0 while time
    // is left, and 1.41 reads 1.5 while an exact 1.5 stays. Zero and negative times both read as
    // ready.
    for (const Case& c : std::vector<Case>{{0, "READY"}, {-1, "READY"}, {0.04f, "RELOAD 0.1"}, {1.5f, "RELOAD 1.5"},
                                           {1.41f, "RELOAD 1.5"}}) {
        EXPECT_EQ(FuzeController::CoolText(c.seconds), c.text) << c.seconds << " s";
    }
    // The words follow the player's language.
    ASSERT_TRUE(LocalizationTable::SetLanguage("Turkish"));
    EXPECT_EQ(FuzeController::CoolText(0), "HAZIR");
    EXPECT_EQ(FuzeController::CoolText(1.41f), "DOLUM 1.5");
    // The language holds for the whole program, not for one scene; left as it is, later tests
    // would read Turkish words.
    LocalizationTable::SetLanguage("English");
}
