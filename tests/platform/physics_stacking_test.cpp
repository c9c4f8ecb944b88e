// Stacks of boxes through our layer stand and fall asleep as they do in Bullet itself.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"

using namespace tw;

namespace {
constexpr float Dt = 0.02f;     // (s)
constexpr float Spacing = 1.5f; // (m) between neighbouring stacks
// Bullet's own stacks of ten creep a few centimetres before they sleep; a box that fell is metres off.
constexpr float Lean = 0.25f; // (m) sideways, of any box from its stack's bottom

class PhysicsStackingTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }

    static void Ground() {
        GameObject* g = GameObject::Create("Ground");
        g->transform().setPosition({0, -0.5f, 0});
        g->AddComponent<BoxCollider>()->size = {1000, 1, 1000};
    }
    // A unit box of 1 kg; `onChild` puts its collider on a child object, so the body is a compound.
    static Rigidbody* Box(const Vector3& p, bool onChild) {
        GameObject* go = GameObject::Create("Box");
        go->transform().setPosition(p);
        if (onChild) {
            GameObject* shape = GameObject::Create("Shape");
            shape->transform().SetParent(&go->transform(), false);
            shape->AddComponent<BoxCollider>();
        } else {
            go->AddComponent<BoxCollider>();
        }
        return go->AddComponent<Rigidbody>();
    }
    // Stacks of `height` boxes on a side × side grid; bottom to top within each stack.
    static std::vector<std::vector<Rigidbody*>> Stacks(int side, int height, bool onChild = false) {
        std::vector<std::vector<Rigidbody*>> stacks;
        for (int i = 0; i < side * side; ++i) {
            float x = static_cast<float>(i % side) * Spacing, z = static_cast<float>(i / side) * Spacing;
            std::vector<Rigidbody*>& s = stacks.emplace_back();
            for (int k = 0; k < height; ++k) s.push_back(Box({x, 0.5f + static_cast<float>(k), z}, onChild));
        }
        return stacks;
    }
};
} // namespace

TEST_F(PhysicsStackingTest, HundredStacksOfTenAllSleepWithin25Seconds) {
    Ground();
    auto stacks = Stacks(10, 10);
    int awake = 0;
    for (int step = 0; step < 1250; step += 50) {
        Engine::Get().RunFrames(50, Dt);
        awake = 0;
        for (const auto& s : stacks) awake += static_cast<int>(std::count_if(s.begin(), s.end(), [](Rigidbody* rb) { return !rb->IsSleeping(); }));
        if (awake == 0) break;
    }
    EXPECT_EQ(awake, 0) << "boxes still moving after 25 s";
    float worst = 0; // (m) sideways, of any box from where it started
    for (size_t i = 0; i < stacks.size(); ++i) {
        for (Rigidbody* rb : stacks[i]) {
            Vector3 d = rb->position() - stacks[i][0]->position();
            worst = std::max(worst, std::hypot(d.x, d.z));
        }
    }
    EXPECT_LT(worst, Lean) << "a stack fell";
}

TEST_F(PhysicsStackingTest, StackOfTenStandsStraightWithOrWithoutChildColliders) {
    for (bool onChild : {false, true}) {
        SCOPED_TRACE(onChild ? "collider on a child" : "collider on the body");
        Engine::Reset();
        Ground();
        std::vector<Rigidbody*> stack = Stacks(1, 10, onChild)[0];
        Engine::Get().RunFrames(1250, Dt);
        Vector3 top = stack.back()->position();
        EXPECT_LT(std::hypot(top.x, top.z), Lean) << "the top slid off";
        EXPECT_NEAR(top.y, 9.5f, 0.05f);
        EXPECT_TRUE(std::all_of(stack.begin(), stack.end(), [](Rigidbody* rb) { return rb->IsSleeping(); }));
    }
}
