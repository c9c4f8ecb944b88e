// Tweens on the real frame loop: direction, real time while paused, delay, curve, reset on enable.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/tween/Tweener.h"
#include "platform/ui/CanvasGroup.h"
#include "tests/support/TestFolder.h"

using namespace tw;

namespace {
class TweenTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }

    // A one-second slide along x from 0 to 10 m, switched on and at its start.
    TweenPosition* Slide(GameObject* go = nullptr) {
        if (!go) go = GameObject::Create("Panel");
        auto* t = go->AddComponent<TweenPosition>();
        t->from = Vector3(0, 0, 0);
        t->to = Vector3(10, 0, 0);
        t->duration = 1;
        // Comes after the ends and the duration are set, so that the object already stands at x 0
        // before a frame has run.
        t->Initialise();
        return t;
    }
    static float X(const Tweener* t) { return t->transform()->localPosition().x; }
};
} // namespace

TEST_F(TweenTest, PlaysForwardThenReverseAndSwitchesItselfOffAtEachEnd) {
    TweenPosition* t = Slide();
    Engine::Get().RunFrames(30);
    EXPECT_NEAR(t->factor(), 0.5f, 1e-4f);
    EXPECT_NEAR(X(t), 5.0f, 1e-3f);
    EXPECT_TRUE(t->enabled());
    // 30 + 40 frames make 70/60 s, more than the one-second duration, so the factor has to stop at
    // 1 and x at exactly 10.
    Engine::Get().RunFrames(40);
    EXPECT_FLOAT_EQ(X(t), 10.0f);
    EXPECT_TRUE(t->finished());
    EXPECT_FALSE(t->enabled()) << "a finished tween stops";

    t->PlayReverse();
    EXPECT_TRUE(t->enabled());
    EXPECT_EQ(t->direction, Tweener::Direction::Reverse);
    // 15 frames are a quarter of a second, taken off a factor of 1. That leaves 0.75, so x is 7.5.
    Engine::Get().RunFrames(15);
    EXPECT_NEAR(X(t), 7.5f, 1e-3f) << "reverse starts from where forward ended";
    Engine::Get().RunFrames(60);
    EXPECT_FLOAT_EQ(X(t), 0.0f);
    EXPECT_FALSE(t->enabled());
}

TEST_F(TweenTest, RealTimeTweensRunWhilePausedScaledOnesWait) {
    struct Case {
        bool ignoreTimeScale;
        float factorAfterHalfSecondPaused;
    };
    for (const Case& c : std::vector<Case>{{true, 0.5f}, {false, 0.0f}}) {
        Engine::Reset();
        TweenPosition* t = Slide();
        t->ignoreTimeScale = c.ignoreTimeScale;
        // With the scale at 0, the 30 frames add half a second of real time and no scaled time,
        // hence the factors 0.5 and 0.
        Time::setTimeScale(0);
        Engine::Get().RunFrames(30);
        EXPECT_NEAR(t->factor(), c.factorAfterHalfSecondPaused, 1e-4f) << "ignoreTimeScale " << c.ignoreTimeScale;
        Time::setTimeScale(1);
        // Both kinds move at scale 1 and gain 15/60 = 0.25, ending at 0.75 and 0.25. The tween
        // that waited does not catch up on the paused time.
        Engine::Get().RunFrames(15);
        EXPECT_NEAR(t->factor(), c.factorAfterHalfSecondPaused + 0.25f, 1e-4f) << "ignoreTimeScale " << c.ignoreTimeScale;
    }
}

TEST_F(TweenTest, InitialiseSnapsToTheStartOfTheDirectionAndStepAdvancesByHand) {
    TweenPosition* t = Slide();
    t->setEnabled(false); // stepped by hand only
    t->Step(0.25f);
    EXPECT_FLOAT_EQ(t->factor(), 0.25f);
    EXPECT_FLOAT_EQ(X(t), 2.5f);

    t->PlayReverse();
    // PlayReverse switches the tween on, so it is switched off again to stay under manual control.
    t->setEnabled(false);
    t->Initialise();
    EXPECT_FLOAT_EQ(t->factor(), 1.0f) << "reverse starts at the far end";
    EXPECT_FLOAT_EQ(X(t), 10.0f);
    t->Step(0.25f);
    EXPECT_FLOAT_EQ(X(t), 7.5f);

    t->PlayForward();
    t->setEnabled(false);
    t->delay = 0.5f;
    // Initialise takes up the new delay and puts the tween back at the start of its direction,
    // which is 0 again for forward.
    t->Initialise();
    EXPECT_FLOAT_EQ(X(t), 0.0f);
    t->Step(0.25f);
    EXPECT_FLOAT_EQ(X(t), 0.0f) << "still in its delay";
    // A quarter of a second of the delay is left, so half of this step ends the wait and the other
    // 0.25 s moves the factor.
    t->Step(0.5f);
    EXPECT_FLOAT_EQ(t->factor(), 0.25f) << "the step that ends the delay moves by what is left of it";
    t->Step(-1.0f);
    EXPECT_FLOAT_EQ(t->factor(), 0.25f) << "a negative step does nothing";
}

TEST_F(TweenTest, CurveShapesTheMotionAndMayOvershoot) {
    TweenPosition* t = Slide();
    t->setEnabled(false);
    // The curve maps factor 0.75 to 1.5, and 10 * 1.5 = 15 lies past the far end, so the curve's
    // output must not be clamped to 0..1.
    t->curve = AnimationCurve::Linear(0, 0, 1, 2);
    t->Step(0.75f);
    EXPECT_FLOAT_EQ(X(t), 15.0f);
    t->curve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    t->Initialise();
    t->Step(0.1f);
    EXPECT_LT(X(t), 1.0f) << "ease-in starts slower than linear";
}

TEST_F(TweenTest, EnablingResetsAndReplaysOnlyWithTheFlag) {
    struct Case {
        bool resetOnEnable;
        float factorAfterReenable;
    };
    for (const Case& c : std::vector<Case>{{true, 0.0f}, {false, 0.5f}}) {
        Engine::Reset();
        TweenPosition* t = Slide();
        t->resetOnEnable = c.resetOnEnable;
        Engine::Get().RunFrames(30);
        t->gameObject()->SetActive(false);
        Engine::Get().RunFrames(10);
        EXPECT_NEAR(t->factor(), 0.5f, 1e-4f) << "an inactive tween stands still";
        t->gameObject()->SetActive(true);
        // No frame runs between the activation and this check, so the reset has to happen inside
        // SetActive itself.
        EXPECT_NEAR(t->factor(), c.factorAfterReenable, 1e-4f) << "resetOnEnable " << c.resetOnEnable;
        Engine::Get().RunFrames(6);
        EXPECT_NEAR(t->factor(), c.factorAfterReenable + 0.1f, 1e-4f) << "resetOnEnable " << c.resetOnEnable;
    }
}

TEST_F(TweenTest, ScaleAndAlphaFollowTheirEnds) {
    GameObject* go = GameObject::Create("Badge");
    auto* group = go->AddComponent<CanvasGroup>();
    auto* scale = go->AddComponent<TweenScale>();
    scale->from = Vector3(1, 1, 1);
    scale->to = Vector3(3, 2, 1);
    scale->duration = 0.5f;
    auto* alpha = go->AddComponent<TweenAlpha>();
    alpha->from = 0;
    alpha->to = 0.8f;
    alpha->duration = 0.5f;
    scale->Initialise();
    alpha->Initialise();
    EXPECT_FLOAT_EQ(alpha->value(), 0.0f);
    // 15 frames are half of the 0.5 s duration, so the x scale is midway between 1 and 3 and alpha
    // midway between 0 and 0.8.
    Engine::Get().RunFrames(15);
    EXPECT_NEAR(go->transform().localScale().x, 2.0f, 1e-3f);
    EXPECT_NEAR(alpha->value(), 0.4f, 1e-4f);
    EXPECT_FLOAT_EQ(group->alpha, alpha->value()) << "the canvas group shows what the tween applies";
    Engine::Get().RunFrames(20);
    EXPECT_EQ(go->transform().localScale(), Vector3(3, 2, 1));
    EXPECT_FLOAT_EQ(alpha->value(), 0.8f);
    EXPECT_FLOAT_EQ(group->alpha, 0.8f);

    GameObject* bare = GameObject::Create("Bare");
    auto* lone = bare->AddComponent<TweenAlpha>();
    lone->setEnabled(false);
    lone->to = 0.6f;
    lone->Step(1.0f);
    EXPECT_FLOAT_EQ(lone->value(), 0.6f) << "without a canvas group it keeps the value";
}

TEST_F(TweenTest, UnusableTimesFromASceneAreReportedAndReadAsZero) {
    TestFolder dir("tween");
    std::string path = dir.Write("bad.json", R"({ "name": "bad", "objects": [ { "name": "Popup", "components": [
        { "type": "TweenPosition", "duration": -2, "delay": -1, "to": [4, 0, 0] } ] } ] })");
    Log::SetQuiet(true);
    Log::StartCapture();
    Engine::Get().LoadSceneNow(path);
    std::string logged = Log::StopCapture();
    EXPECT_NE(logged.find("Popup"), std::string::npos) << logged;
    EXPECT_NE(logged.find("\"duration\""), std::string::npos) << logged;
    EXPECT_NE(logged.find("\"delay\""), std::string::npos) << logged;
    // One frame is enough: with the delay read as zero nothing holds the tween back, and with a
    // zero duration there is no way to travel.
    Engine::Get().RunFrames(1);
    GameObject* popup = GameObject::Find("Popup");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->transform().localPosition(), Vector3(4, 0, 0)) << "a zero duration jumps to the end";
}
