// The endless tile window: the weighted draw, shifts by one and by many cells, the home tile and
// the centre detail, and a long drive that never leaves the player off a tile.
#include <cmath>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "world/PartGenerator.h"

using namespace tw;

namespace {
constexpr float Size = 100; // (m)

// Fixture for the 3 by 3 window of tiles around a target. The tests move the target by hand, let
// frames pass, and then compare the window's tiles by pointer, which tells a tile that was kept
// from a fresh copy.
class PartGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }

    // A home tile at the origin with a "main" detail child, and templates of the given weights.
    PartGenerator* Generator(const std::vector<float>& weights, bool rotate = true) {
        GameObject* player = GameObject::Create("Player");
        target_ = &player->transform();
        GameObject* go = GameObject::Create("Generator");
        auto* gen = go->AddComponent<PartGenerator>();
        gen->target = target_;
        gen->PartSize = Size;
        gen->rotateparts = rotate;
        for (size_t k = 0; k < weights.size(); ++k) {
            GameObject* tile = GameObject::Create(k == 0 ? "Home" : "Tile" + std::to_string(k));
            // As wide as a cell, so neighbouring tiles meet without a gap and a ray straight down
            // has ground to hit.
            tile->AddComponent<BoxCollider>()->size = {Size, 1, Size};
            if (k == 0) {
                GameObject* main = GameObject::Create("main");
                main->transform().SetParent(&tile->transform(), false);
                main->SetActive(false);
            } else {
                tile->SetActive(false); // stands in for a template
            }
            gen->parts.push_back({tile, weights[k]});
        }
        return gen;
    }
    void MoveTo(float x, float z) { target_->setPosition({x, 0, z}); }
    static void Check() { Engine::Get().RunFrames(16); } // a little over 0.25 s
    // GetPart takes offsets from the centre cell, -1 to 1 on both axes. The set drops that order,
    // so two windows compare equal when they hold the same tiles.
    static std::set<GameObject*> Window(const PartGenerator& g) {
        std::set<GameObject*> s;
        for (int i = -1; i <= 1; ++i) {
            for (int j = -1; j <= 1; ++j) s.insert(g.GetPart(i, j));
        }
        return s;
    }
    // The prefix takes in Tile1, Tile2 and so on together. The switched-off sources are not
    // counted, and neither is the home tile unless "Home" is asked for.
    static int LiveTiles(const std::string& prefix = "Tile") {
        int n = 0;
        Engine::Get().ForEachObject([&](GameObject& g) {
            if (g.name.rfind(prefix, 0) == 0 && g.activeInHierarchy()) ++n;
        });
        return n;
    }
    Transform* target_ = nullptr;
};
} // namespace

// Weights 1, 1 and 2 split the range 0 to 4 into 0 to 1, 1 to 2 and 2 to 4. A value on a border
// goes to the upper entry, so 1 gives entry 1 and 2 gives entry 2, and the very top, 4, still
// gives the last.
TEST_F(PartGeneratorTest, WeightedDrawWalksFromTheLastEntry) {
    PartGenerator* g = Generator({1, 1, 2});
    // Set by hand, because no frame has run in this test.
    g->TotalFreq = 4;
    struct Case {
        float r;
        size_t entry;
    };
    for (Case c : std::vector<Case>{{0, 0}, {0.99f, 0}, {1, 1}, {1.99f, 1}, {2, 2}, {3.5f, 2}, {4, 2}}) {
        EXPECT_EQ(g->PartFor(c.r), &g->parts[c.entry]) << c.r;
    }
}

TEST_F(PartGeneratorTest, WeightZeroIsNeverDrawnEvenAtTheEnds) {
    // Before: r = TotalFreq took a last entry of weight 0, and a fallback took entry 0.
    PartGenerator* g = Generator({0, 2, 0});
    g->TotalFreq = 2;
    // Entry 1 holds the whole weight, so it must come out at both ends of the range and even for a
    // value just below zero.
    for (float r : {0.0f, 1.0f, 2.0f, -0.001f}) EXPECT_EQ(g->PartFor(r), &g->parts[1]) << r;
    for (int k = 0; k < 500; ++k) EXPECT_EQ(g->GetRandomPart(0, 0), &g->parts[1]);
}

// Entry 0 has weight 0, so the home tile can only be in the window because it was placed there;
// the other eight cells hold copies of Tile1.
TEST_F(PartGeneratorTest, StandingStillAtHomeKeepsTheWindowAndTheHomeTileAtTheCentre) {
    PartGenerator* g = Generator({0, 1});
    Engine::Get().RunFrames(1);
    GameObject* home = g->parts[0].part.get();
    EXPECT_EQ(g->GetPart(0, 0), home);
    std::set<GameObject*> first = Window(*g);
    for (int k = 0; k < 10; ++k) Check();
    EXPECT_EQ(Window(*g), first);
    EXPECT_TRUE(home->activeInHierarchy());
    EXPECT_EQ(LiveTiles(), 8);
    EXPECT_EQ(LiveTiles("Home"), 1) << "the home tile is never copied at weight 0";
}

// Remembers the window by column before the step. Moving one cell towards +X makes the old column
// 0 the new column -1 and the old column 1 the new centre, so only column 1 needs new tiles.
TEST_F(PartGeneratorTest, OneCellAlongXReplacesOneColumn) {
    PartGenerator* g = Generator({0, 1});
    Engine::Get().RunFrames(1);
    GameObject* keep[2][3];
    GameObject* gone[3];
    for (int j = -1; j <= 1; ++j) {
        gone[j + 1] = g->GetPart(-1, j);
        keep[0][j + 1] = g->GetPart(0, j);
        keep[1][j + 1] = g->GetPart(1, j);
    }
    MoveTo(Size, 0);
    Check();
    EXPECT_EQ(g->odx, 1);
    for (int j = -1; j <= 1; ++j) {
        EXPECT_EQ(g->GetPart(-1, j), keep[0][j + 1]);
        EXPECT_EQ(g->GetPart(0, j), keep[1][j + 1]);
        // The centre is now cell 1, so the column to its right is cell 2, at 200 m.
        EXPECT_EQ(g->GetPart(1, j)->transform().position().x, 2 * Size);
        // Only the pointer's value is looked up; the dropped tile may already be destroyed and
        // must not be read.
        EXPECT_EQ(Window(*g).count(gone[j + 1]), 0u);
    }
    EXPECT_TRUE(g->parts[0].part->activeSelf());
    EXPECT_EQ(LiveTiles(), 8) << "the home tile is in the middle column";
}

TEST_F(PartGeneratorTest, AJumpReplacesAllNineAndTheHomeTileComesBack) {
    PartGenerator* g = Generator({0, 1});
    Engine::Get().RunFrames(1);
    GameObject* home = g->parts[0].part.get();
    // Cell (5, -3) has a window from 4 to 6 and from -4 to -2, which shares no cell with the first
    // one from -1 to 1.
    MoveTo(5 * Size, -3 * Size);
    Check();
    EXPECT_FALSE(home->activeSelf()) << "deactivated, not destroyed";
    EXPECT_TRUE(Ref<GameObject>(home));
    EXPECT_EQ(Window(*g).count(home), 0u);
    EXPECT_EQ(LiveTiles(), 9);
    MoveTo(Size, 0);
    Check();
    EXPECT_TRUE(home->activeSelf());
    // With the centre at cell 1, the origin's cell has offset -1. The home tile itself must return
    // there and not a copy.
    EXPECT_EQ(g->GetPart(-1, 0), home);
}

TEST_F(PartGeneratorTest, CopiesOfTheHomeTileAreLiveWhileItIsSwitchedOff) {
    // Entry 0 with a weight: before, a copy drawn while the home tile was off came out off too,
    // leaving a hole in the ground.
    PartGenerator* g = Generator({1}, false);
    // Entry 0 is the only one here, so after the move to cell 10 all nine tiles are copies of a
    // source that is switched off by then.
    Engine::Get().RunFrames(1);
    MoveTo(10 * Size, 0);
    Check();
    ASSERT_FALSE(g->parts[0].part->activeSelf());
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) EXPECT_TRUE(g->GetPart(i, j)->activeInHierarchy()) << i << "," << j;
    }
}

// Steps away from the home tile, back, and away again, so the child is seen to go on and off and
// not just to stay in the state it started in.
TEST_F(PartGeneratorTest, TheCentreDetailFollowsTheCentreTile) {
    PartGenerator* g = Generator({0, 1});
    Engine::Get().RunFrames(1);
    GameObject* main = g->parts[0].part->transform().GetChild(0)->gameObject();
    MoveTo(Size, 0);
    Check();
    EXPECT_FALSE(main->activeSelf());
    MoveTo(0, 0);
    Check();
    EXPECT_TRUE(main->activeSelf()) << "on once the home tile is the centre again";
    MoveTo(Size, 0);
    Check();
    EXPECT_FALSE(main->activeSelf());
}

TEST_F(PartGeneratorTest, TwoKilometresNeverLeaveMoreThanNineTilesAndAlwaysATileUnderfoot) {
    PartGenerator* g = Generator({0, 2, 1});
    Engine::Get().RunFrames(1);
    int worst = 0;
    // The x of 30 m stays in cell 0 while z crosses a cell border every 40 frames. Just one frame
    // runs per step, so the window has to keep up with the drive without extra time.
    for (float z = 0; z <= 2000; z += 2.5f) { // 150 m/s at 60 frames a second
        MoveTo(0.3f * Size, z);
        Engine::Get().RunFrames(1);
        worst = std::max(worst, LiveTiles());
        RaycastHit hit;
        // An ASSERT, as one hole is enough to fail and the rest of the drive would only repeat the
        // message.
        ASSERT_TRUE(Physics::Raycast({0.3f * Size, 50, z}, Vector3::down(), hit, 100)) << "no tile under z = " << z;
    }
    EXPECT_LE(worst, 9);
    EXPECT_FALSE(g->parts[0].part->activeSelf()) << "the home tile is left behind";
    EXPECT_EQ(g->odx, 0);
    // Positions from 1950 m on already round to cell 20, which leaves about twenty frames for the
    // window to catch up before the loop ends.
    EXPECT_EQ(g->ody, 20);
}

TEST_F(PartGeneratorTest, TheWindowRoundsToTheNearestCellWithHalvesToTheEvenOne) {
    struct Case {
        float x;  // (m) of the target, after the first window
        int odx;
    };
    // Halves show the rule: 50 m is 0.5 and goes to 0, 150 m is 1.5 and goes to 2, 250 m is 2.5
    // and also goes to 2. The negative side mirrors this.
    for (Case c : std::vector<Case>{{49, 0}, {50, 0}, {51, 1}, {150, 2}, {250, 2}, {-50, 0}, {-51, -1}, {-150, -2}}) {
        // A fresh engine for each case, so that the cell reached in one does not carry over into
        // the next.
        SetUp();
        PartGenerator* g = Generator({0, 1});
        Engine::Get().RunFrames(1);
        MoveTo(c.x, 0);
        Check();
        EXPECT_EQ(g->odx, c.odx) << c.x;
    }
}

TEST_F(PartGeneratorTest, ADiagonalStepMakesFiveTilesAndAStraightOneThree) {
    PartGenerator* g = Generator({0, 1});
    // Cell (3, 3) has a window from 2 to 4, clear of the home tile, so the nine tiles are all
    // copies and LiveTiles can count them.
    MoveTo(3 * Size, 3 * Size); // away from the home tile
    Engine::Get().RunFrames(1);
    Check();
    std::set<GameObject*> before = Window(*g);
    MoveTo(4 * Size, 3 * Size);
    Check();
    std::set<GameObject*> straight = Window(*g);
    int fresh = 0;
    for (GameObject* t : straight) fresh += before.count(t) == 0;
    EXPECT_EQ(fresh, 3);
    MoveTo(5 * Size, 4 * Size);
    Check();
    fresh = 0;
    for (GameObject* t : Window(*g)) fresh += straight.count(t) == 0;
    // A diagonal step adds a column of three and a row of three that share one corner: 3 + 3 - 1 =
    // 5.
    EXPECT_EQ(fresh, 5);
    EXPECT_EQ(LiveTiles(), 9);
}

TEST_F(PartGeneratorTest, ATileSizeOfZeroIsReportedAndMakesNoTiles) {
    PartGenerator* g = Generator({0, 1});
    g->PartSize = 0;
    // Capture starts before the first frame so that a report made as the generator starts is not
    // missed.
    Log::StartCapture();
    Engine::Get().RunFrames(1);
    Check();
    std::string log = Log::StopCapture();
    EXPECT_NE(log.find("PartGenerator on \"Generator\": field \"PartSize\" is 0"), std::string::npos) << log;
    EXPECT_EQ(LiveTiles(), 0);
}
