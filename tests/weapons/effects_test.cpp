// Small effects: timers that remove their object and the shake that jolts one and settles.
#include <string>
#include <vector>

#include "platform/engine/Time.h"
#include "tests/weapons/WeaponScene.h"
#include "weapons/GenericBullet.h"
#include "weapons/Shake.h"

using namespace tw;

namespace {
// Scenes written as JSON are loaded and stepped to check removal timers, a bullet's creation and a
// shake. Load already runs one frame and Seconds counts 60 frames to the second, so the waits
// bracket a time limit instead of hitting it exactly.
class EffectsTest : public WeaponScene {};
} // namespace

TEST_F(EffectsTest, DieTimerRemovesItsObjectAfterItsTime) {
    Load(R"({ "name": "Smoke", "components": [ { "type": "DieTimer", "dieTime": 0.5 } ] },
            { "name": "Ash", "components": [ { "type": "DieTimer" } ] })");
    // Load's frame plus 27 makes 0.47 s; six more make 0.57 s, past the 0.5 s limit.
    Seconds(0.45f);
    EXPECT_NE(GameObject::Find("Smoke"), nullptr);
    Seconds(0.1f);
    EXPECT_EQ(GameObject::Find("Smoke"), nullptr);
    Seconds(9);
    EXPECT_NE(GameObject::Find("Ash"), nullptr) << "10 s by default";
    Seconds(1);
    EXPECT_EQ(GameObject::Find("Ash"), nullptr);
}

TEST_F(EffectsTest, BulletWithoutAHitLeavesNoHole) {
    Load("", R"({ "name": "Tracer", "components": [ { "type": "GenericBullet", "bulletHoleDecal": { "ref": "Hole" } } ] },
                { "name": "Hole", "tag": "Hole" })");
    // Both objects are templates, so the scene holds no hole unless the bullet makes one.
    GameObject* b = Instantiate(*Engine::Get().activeScene().FindTemplate("Tracer"), Vector3::zero(), Quaternion::identity());
    Engine::Get().RunFrames(1);
    EXPECT_TRUE(GameObject::FindGameObjectsWithTag("Hole").empty());
    // Load's single frame had passed at creation, and the later frame must not change the value.
    EXPECT_NEAR(b->GetComponent<GenericBullet>()->t, 1.0f / 60, 1e-4f) << "game time at creation";
}

TEST_F(EffectsTest, ShakeJoltsWithinItsRadiusAndSettlesBackAtRest) {
    Load(R"({ "name": "Cam", "position": [1, 2, 3], "components": [ { "type": "Shake", "shakeDistance": 0.5, "duration": 0.5 } ] })");
    Shake* s = GameObject::Find("Cam")->GetComponent<Shake>();
    EXPECT_EQ(Shake::Instance.get(), s);
    s->StartShaking();
    Transform& t = GameObject::Find("Cam")->transform();
    float most = 0;
    // Twenty frames are a third of a second, within the 0.5 s duration.
    for (int i = 0; i < 20; ++i) {
        Engine::Get().RunFrames(1);
        const float off = Vector3::Distance(t.localPosition(), Vector3(1, 2, 3));
        EXPECT_LE(off, 0.5f + 1e-4f);
        most = std::max(most, off);
    }
    EXPECT_GT(most, 0.01f) << "it jolts";
    Seconds(0.5f);
    EXPECT_FALSE(s->shaking);
    // Compared exactly: the rest position is restored, not merely approached.
    EXPECT_EQ(t.localPosition(), Vector3(1, 2, 3)) << "back at rest";
}
