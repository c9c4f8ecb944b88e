/*
 * Checks that the immediate pass calls its callbacks in the order they were added, lets one remove
 * its own owner during the run, and skips owners that have been destroyed.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/ui/ImmediatePass.h"

using namespace tw;

TEST(ImmediatePassTest, RunsLiveOwnersInOrderAndDropsGoneOnes) {
    Engine::Reset();
    struct Panel : Behaviour {};
    auto* a = GameObject::Create("A")->AddComponent<Panel>();
    auto* b = GameObject::Create("B")->AddComponent<Panel>();
    std::vector<std::string> drawn;
    ImmediatePass::Add(a, [&] { drawn.push_back("a"); });
    ImmediatePass::Add(b, [&] {
        drawn.push_back("b");
        ImmediatePass::Remove(b); // removing itself while the pass runs is safe
    });
    ImmediatePass::Run();
    EXPECT_EQ(drawn, (std::vector<std::string>{"a", "b"}));
    drawn.clear();
    // B already removed itself in the first run, so nothing is left to draw.
    Destroy(a->gameObject());
    ImmediatePass::Run();
    EXPECT_TRUE(drawn.empty()) << "a destroyed owner is skipped; a removed one is gone";
}
