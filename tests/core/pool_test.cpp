// The object pool and the transform resets it uses.
#include <algorithm>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/PoolData.h"
#include "core/TransformExtensions.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"
#include "tests/support/TestFolder.h"

using namespace tw;

namespace {

// Counts its enables, to see when a pooled object comes alive; may take another object
// down with it when parked.
class PoolProbe : public Behaviour {
public:
    void OnEnable() override { ++enables; }
    void OnDisable() override {
        // The reference is tested first, so a probe with no victim set, or whose victim is already
        // gone, is parked without further effect.
        if (destroyOnDisable) Destroy(destroyOnDisable.get());
    }
    int enables = 0;
    Ref<GameObject> destroyOnDisable;
};

} // namespace

// The template in SetUp names the probe as text in its "type" entry, so the class has to be
// registered under that name.
TW_COMPONENT(PoolProbe, Behaviour)

class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture has no TearDown, so this reset is what keeps the objects of one test out of
        // the next.
        Engine::Reset();
        {
            // The folder lives just for this block: the file is needed while the scene loads and
            // not afterwards.
            TestFolder dir("pool");
            // The template stands at (5, 5, 5) so that a pooled object found at zero must have
            // been reset, not merely copied.
            Engine::Get().LoadSceneNow(dir.Write("s.json", R"({ "name": "s", "objects": [],
                "templates": [ { "name": "Bullet", "position": [5, 5, 5], "components": [ { "type": "PoolProbe" } ] } ] })"));
        }
        mold_ = Engine::Get().activeScene().FindTemplate("Bullet");
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use mold_ without
        // checking it again.
        ASSERT_NE(mold_, nullptr);
    }
    // Parked: inactive, under the holder, in freeObjects and not handed out.
    static void ExpectParked(const PoolData& pool, GameObject* go) {
        EXPECT_FALSE(go->activeInHierarchy());
        EXPECT_EQ(go->transform().parent(), &pool.holder->transform());
        // A count of exactly 1 fails for a duplicate entry as well as for a missing one.
        EXPECT_EQ(std::count(pool.freeObjects.begin(), pool.freeObjects.end(), go), 1);
        EXPECT_EQ(std::count(pool.inUseObjects.begin(), pool.inUseObjects.end(), go), 0);
    }
    static void ExpectHandedOut(const PoolData& pool, GameObject* go) {
        EXPECT_TRUE(go->activeInHierarchy());
        EXPECT_EQ(go->transform().parent(), nullptr);
        EXPECT_EQ(std::count(pool.inUseObjects.begin(), pool.inUseObjects.end(), go), 1);
        EXPECT_EQ(std::count(pool.freeObjects.begin(), pool.freeObjects.end(), go), 0);
    }
    GameObject* mold_ = nullptr;
};

TEST_F(PoolTest, InitializeParksTheAmountUnderAnInactiveHolder) {
    PoolData pool;
    pool.Initialize(mold_, 3);
    ASSERT_TRUE(pool.holder);
    EXPECT_EQ(pool.holder->name, "Bullet_Pool");
    EXPECT_FALSE(pool.holder->activeSelf());
    ASSERT_EQ(pool.freeObjects.size(), 3u);
    // The amount includes the source: with 3, the source sits at index 0 and two clones follow it.
    EXPECT_EQ(pool.freeObjects[0], pool.source.get());
    EXPECT_EQ(pool.freeObjects[2], pool.lastClone.get());
    for (auto& r : pool.freeObjects) {
        ExpectParked(pool, r.get());
        EXPECT_EQ(r->name, "Bullet");
        EXPECT_EQ(r->transform().localPosition(), Vector3::zero()) << "reset under the holder";
    }
    EXPECT_TRUE(mold_->isTemplate()) << "the template itself stays out of the pool";
}

TEST_F(PoolTest, ForceReturnTakesBackTheOldestWhenNoneIsFree) {
    PoolData pool;
    pool.Initialize(mold_, 3);
    GameObject* a = pool.GetObject();
    GameObject* b = pool.GetObject();
    GameObject* c = pool.GetObject();
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(a != b && b != c && a != c);
    for (GameObject* go : {a, b, c}) ExpectHandedOut(pool, go);
    // Read while a is still out, so a later rise shows that it was disabled and enabled again, not
    // just passed on while active.
    int enables = a->GetComponent<PoolProbe>()->enables;

    // The free list is empty and growth is off, so the front of [a, b, c] is taken back and
    // rejoins at the end: [b, c, a].
    GameObject* d = pool.GetObject();
    EXPECT_EQ(d, a) << "the first handed out is taken back and handed out again";
    ExpectHandedOut(pool, a);
    EXPECT_GT(a->GetComponent<PoolProbe>()->enables, enables) << "handed out afresh";
    ASSERT_EQ(pool.inUseObjects.size(), 3u);
    EXPECT_EQ(pool.inUseObjects[0], b);
    EXPECT_EQ(pool.inUseObjects[2], a);
    EXPECT_TRUE(pool.freeObjects.empty());

    // Force return is on by default, which the takeover above relies on. With it off as well, a
    // caller has to expect null.
    pool.forceReturn = false;
    EXPECT_EQ(pool.GetObject(), nullptr) << "nothing free, nothing new, no force";
}

TEST_F(PoolTest, AllowNewGrowsThePool) {
    PoolData pool;
    pool.allowNew = true;
    pool.Initialize(mold_, 2);
    GameObject* a = pool.GetObject();
    GameObject* b = pool.GetObject();
    GameObject* c = pool.GetObject();
    ASSERT_NE(c, nullptr);
    // Force return is still on here, so a third distinct object shows that growth comes before
    // taking back one in use.
    EXPECT_TRUE(c != a && c != b);
    EXPECT_EQ(c, pool.lastClone.get());
    EXPECT_EQ(c->name, "Bullet");
    for (GameObject* go : {a, b, c}) ExpectHandedOut(pool, go);
    EXPECT_EQ(pool.inUseObjects.size(), 3u);
}

TEST_F(PoolTest, ReturnOfAnObjectNotHandedOutIsIgnored) {
    PoolData pool;
    pool.Initialize(mold_, 3);
    GameObject* a = pool.GetObject();
    // Moved away first, so the zero position checked below can come only from the return.
    a->transform().setPosition(Vector3(9, 9, 9));
    pool.ReturnObject(a);
    ExpectParked(pool, a);
    EXPECT_EQ(a->transform().localPosition(), Vector3::zero());

    // A second entry for the same object would let the pool hand it to two users at once; the
    // count of 1 and the size of 3 rule that out.
    pool.ReturnObject(a); // twice
    ExpectParked(pool, a);
    EXPECT_EQ(pool.freeObjects.size(), 3u);

    GameObject* stranger = GameObject::Create("Stranger");
    pool.ReturnObject(stranger); // never taken
    EXPECT_TRUE(stranger->activeInHierarchy());
    EXPECT_EQ(stranger->transform().parent(), nullptr);
    EXPECT_EQ(pool.freeObjects.size(), 3u);
    pool.ReturnObject(nullptr);

    // A set drops repeats, so three takes leave three entries only if they gave three different
    // pointers.
    std::set<GameObject*> handed;
    for (int i = 0; i < 3; ++i) handed.insert(pool.GetObject());
    EXPECT_EQ(handed.size(), 3u) << "no object is handed out twice";
}

TEST_F(PoolTest, PooledObjectsDestroyedElsewhereAreSkipped) {
    PoolData pool;
    pool.Initialize(mold_, 3);
    // Index 0 is the source, so the pool loses the object its clones were made from.
    Ref<GameObject> first = pool.freeObjects[0];
    GameObject* second = pool.freeObjects[1].get();
    Destroy(first.get());
    EXPECT_EQ(pool.GetObject(), second) << "a destroyed parked object is passed over";

    GameObject* third = pool.GetObject();
    Destroy(second); // handed out, then destroyed by the game
    Engine::Get().RunFrames(1);
    // The in-use list starts with the dead second, so the oldest live entry is third, which is
    // taken back and handed out again.
    EXPECT_EQ(pool.GetObject(), third) << "force return skips the destroyed one";
    EXPECT_EQ(pool.GetObject(), third);
    // Dead entries are dropped from the list on the way, not just stepped over.
    ASSERT_EQ(pool.inUseObjects.size(), 1u);

    pool.allowNew = true;
    Destroy(pool.source.get());
    // The one live member is third, and it is in use. Growth therefore has to copy an object that
    // is handed out, and the copy must be a separate one.
    GameObject* grown = pool.GetObject();
    ASSERT_NE(grown, nullptr) << "grows from a live member once the source is gone";
    EXPECT_NE(grown, third);
}

TEST_F(PoolTest, ForcedReturnWhoseHookDestroysAnotherPooledObject) {
    PoolData pool;
    pool.Initialize(mold_, 3);
    GameObject* a = pool.GetObject();
    GameObject* b = pool.GetObject();
    GameObject* c = pool.GetObject();
    a->GetComponent<PoolProbe>()->destroyOnDisable = b;
    // Taking a back disables it, and its hook destroys b while GetObject is still at work. The
    // in-use list goes from [a, b, c] to [c, a], so c is next.
    EXPECT_EQ(pool.GetObject(), a);
    EXPECT_EQ(pool.GetObject(), c) << "the destroyed one is passed over";
    EXPECT_EQ(pool.inUseObjects.size(), 2u);
}

TEST_F(PoolTest, DestroyTakesEverythingBackAndRemovesTheHolder) {
    PoolData pool;
    pool.Initialize(mold_, 3);
    // Held as Ref and not as raw pointers, because they are tested after the objects are gone.
    Ref<GameObject> out = pool.GetObject();
    Ref<GameObject> parked = pool.freeObjects[0];
    Ref<GameObject> holder = pool.holder;
    pool.Destroy();
    EXPECT_FALSE(out);
    EXPECT_FALSE(parked);
    EXPECT_FALSE(holder);
    EXPECT_EQ(pool.GetObject(), nullptr);
    Engine::Get().RunFrames(1);
    EXPECT_EQ(GameObject::Find("Bullet"), nullptr);
}

TEST_F(PoolTest, TransformResets) {
    GameObject* parent = GameObject::Create("Parent");
    // The parent is moved, turned and scaled so that local and world values differ and a reset in
    // the wrong space shows up.
    parent->transform().setPosition(Vector3(1, 2, 3));
    parent->transform().setEulerAngles(Vector3(0, 90, 0));
    parent->transform().setLocalScale(Vector3(2, 2, 2));
    GameObject* go = GameObject::Create("T");
    go->transform().setPosition(Vector3(7, 8, 9));
    go->transform().setEulerAngles(Vector3(10, 20, 30));
    go->transform().setLocalScale(Vector3(3, 3, 3));

    TransformExtensions::ResetToParent(go->transform(), *parent);
    EXPECT_EQ(go->transform().parent(), &parent->transform());
    EXPECT_EQ(go->transform().localPosition(), Vector3::zero());
    EXPECT_EQ(go->transform().localScale(), Vector3::one());
    EXPECT_TRUE(go->transform().position().ApproxEqual(Vector3(1, 2, 3)));

    go->transform().setLocalPosition(Vector3(1, 1, 1));
    go->transform().setLocalScale(Vector3(4, 4, 4));
    // This reset mixes spaces: the position becomes zero in the world, although the parent stands
    // at (1, 2, 3), while the rotation becomes identity relative to the parent.
    TransformExtensions::ResetExcludeScale(go->transform());
    EXPECT_TRUE(go->transform().position().ApproxEqual(Vector3::zero())) << "world position zero";
    EXPECT_EQ(go->transform().localScale(), Vector3(4, 4, 4));
    EXPECT_TRUE(go->transform().localRotation().ApproxEqual(Quaternion::identity()));

    // Here the position is zeroed relative to the parent, so the object returns to the parent's
    // origin and stays its child.
    TransformExtensions::Reset(go->transform());
    EXPECT_EQ(go->transform().parent(), &parent->transform());
    EXPECT_EQ(go->transform().localPosition(), Vector3::zero());
    EXPECT_EQ(go->transform().localScale(), Vector3::one());
}
