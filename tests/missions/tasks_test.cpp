// The mission task kinds: loop, push and punch, find, rescue, speed, countdown and zone.
#include "tests/missions/MissionTest.h"

#include <memory>

#include "missions/DropTask.h"
#include "missions/FallTask.h"
#include "missions/FlipTask.h"
#include "missions/ForceObject.h"
#include "missions/ForceTask.h"
#include "missions/RescueTask.h"
#include "missions/ScreenTask.h"
#include "missions/SpeedTask.h"
#include "missions/TimerTask.h"
#include "missions/TriggerTask.h"
#include "platform/animation/Animator.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Text.h"

using namespace tw;

// Runs each kind of mission task inside a small level and checks when it reports and what it
// shows. Level builds the game manager, the player car, the end screens and one group with the
// task under test, and applies the test's setup before a frame has run. The tests then set the
// car's position, rotation or velocity, run frames and read done(). That turns true when the level
// is lost as well as when it is won, so tests that care also look at which screen is open. A test
// that wants a counter must set counter_ before it calls Level, which hands it to the manager.
class TaskTest : public MissionTest {
protected:
    // A level of one group whose tasks `fill` adds, with a car as the player.
    template <class T>
    T* Level(const std::function<void(T&)>& setup = {}, const Vector3& carAt = {0, 0, -50}) {
        gm_ = MakeGameManager();
        car_ = MakeCar(carAt);
        gm_->player = car_->gameObject();
        MakeScreens({"levelcomplete", "levelfailed"});
        GameManager::level = 1;
        T* task = nullptr;
        manager_ = MakeLevels(1, [&](LevelManager& m, std::vector<GameObject*>& g) {
            if (counter_) m.counter = counter_;
            task = AddTask<T>(g[0], "Task");
            if (setup) setup(*task);
        });
        return task;
    }
    bool done() const { return manager_ && manager_->done; }
    GameManager* gm_ = nullptr;
    Rigidbody* car_ = nullptr;
    LevelManager* manager_ = nullptr;
    Text* counter_ = nullptr;
};

TEST_F(TaskTest, FlipTaskCountsAFullLoopAndNotRepeatedClimbs) {
    FlipTask* flip = Level<FlipTask>();
    Transform& car = *car_->transform();
    // Kinematic, so that physics does not turn the car between the rotations set by hand.
    car_->isKinematic = true;
    Frames(1);
    // Nose up by 4 degrees a frame: a full loop in 90 frames.
    int reportedAt = -1;
    // The limit of 120 frames is 480 degrees, a loop and a third, so a missing report still ends
    // the search.
    for (int frame = 1; frame <= 120 && reportedAt < 0; ++frame) {
        car.setRotation(Quaternion::Euler(-4.0f * frame, 0, 0));
        Frames(1);
        if (done()) reportedAt = frame;
    }
    EXPECT_EQ(flip->loopcount, 2);
    ASSERT_GT(reportedAt, 0) << "a full loop reports";
    float y = car.forward().y;
    EXPECT_GT(y, 0.0f) << "reported on the climb back above level";
    // Frame 45 is 180 degrees, level on its back. After that the nose points below level until
    // frame 90, so with the check above the report must come at about 360 degrees or later.
    EXPECT_GT(reportedAt, 45) << "after the dive to straight down";

    Engine::Reset();
    GameGUI::Clear();
    flip = Level<FlipTask>();
    car_->isKinematic = true;
    Frames(1);
    // Five climbs of 60 degrees make 300 degrees in all, but none goes over the top. Climbing must
    // not add up from one round to the next.
    for (int round = 0; round < 5; ++round) {
        for (int step = 0; step <= 15; ++step) {
            car_->transform()->setRotation(Quaternion::Euler(-4.0f * step, 0, 0)); // up to 60 degrees
            Frames(1);
        }
        car_->transform()->setRotation(Quaternion::identity()); // level off
        Frames(1);
        EXPECT_NEAR(flip->frwtarg, 0.1f, 1e-6f) << "levelling off resets the tracker";
    }
    EXPECT_EQ(flip->loopcount, 0);
    EXPECT_FALSE(done());
}

TEST_F(TaskTest, ForceTaskCountsDownAndNeverShowsZero) {
    GameObject* c = GameObject::Create("Counter");
    c->SetActive(false);
    counter_ = c->AddComponent<Text>();
    ForceTask* force = Level<ForceTask>([](ForceTask& t) { t.forcecount = 3; });
    Frames(1);
    EXPECT_TRUE(c->activeSelf());
    EXPECT_EQ(ForceTask::instance.get(), force);
    EXPECT_EQ(counter_->text, "03");
    force->addforce();
    EXPECT_EQ(counter_->text, "02");
    // The method is called by its name as text, so renaming it would break such events without a
    // compile error.
    force->gameObject()->SendMessage("addforce"); // as a scene event calls it
    EXPECT_EQ(counter_->text, "01");
    EXPECT_FALSE(done());
    // The third call brings the count from 1 to 0 and completes the level; the readout keeps 01.
    force->addforce();
    EXPECT_TRUE(done());
    EXPECT_EQ(counter_->text, "01");
    force->addforce();
    EXPECT_EQ(force->forcecount, -1) << "calls after the goal keep counting";
}

TEST_F(TaskTest, ForceTaskWithBothCountsWaitsForBoth) {
    GameObject* c = GameObject::Create("Counter");
    counter_ = c->AddComponent<Text>();
    ForceTask* force = Level<ForceTask>([](ForceTask& t) {
        t.forcecount = 1;
        t.punchcount = 2;
    });
    Frames(1);
    EXPECT_EQ(counter_->text, "02") << "the punch count wins the readout";
    force->addforce();
    EXPECT_FALSE(done());
    force->addpucnh();
    EXPECT_EQ(counter_->text, "01");
    EXPECT_FALSE(done());
    // The name is spelled this way in the method as well; the text has to match it letter by
    // letter.
    force->gameObject()->SendMessage("addpucnh");
    EXPECT_TRUE(done());
    // Short numbers are padded to two digits, longer ones are not cut.
    EXPECT_EQ(ForceTask::CountText(12), "12");
    EXPECT_EQ(ForceTask::CountText(123), "123");
}

TEST_F(TaskTest, DropTaskIsCollectedByTouching) {
    DropTask* drop = Level<DropTask>([](DropTask& t) {
        t.dropname = "bag";
        auto* box = t.gameObject()->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = {2, 2, 2};
    });
    auto lines = drop->GetTasks();
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 1u);
    EXPECT_EQ((*lines)[0].key, "bag");
    EXPECT_EQ((*lines)[0].Text(), "Find 1x");
    Frames(2);
    EXPECT_FALSE(done());
    // The box ends at z = -1, so at 10 units a second the car touches it within about 0.2 s.
    car_->transform()->setPosition({0, 0, -3});
    car_->setVelocity({0, 0, 10});
    Seconds(1);
    EXPECT_TRUE(done());
    EXPECT_EQ(GameObject::Find("Levels/Level 1/Task"), nullptr) << "the object is collected";
}

TEST_F(TaskTest, RescueTaskRidesTheCarrierAndCompletesAtTheDrop) {
    RescueTask* rescue = Level<RescueTask>([](RescueTask& t) {
        t.gameObject()->AddComponent<BoxCollider>()->isTrigger = true;
        t.gameObject()->AddComponent<Animator>()->parameters.push_back({"Hold", AnimatorParameterType::Trigger});
        GameObject* quad = GameObject::Create("Quad");
        quad->transform().SetParent(t.transform());
    });
    Rigidbody* other = MakeCar({30, 0, 0}, "Rescue");
    Frames(2);
    // Not a carrier: the player car is not named "Rescue".
    car_->transform()->setPosition({0, 0, 0});
    Frames(2);
    EXPECT_FALSE(rescue->targ);

    car_->transform()->setPosition({0, 0, -50});
    Frames(2);
    // The car has left first and is renamed outside, so the next contact is a new entry under the
    // carrier's name.
    car_->gameObject()->name = "Rescue";
    // Turned, so the rider must line up with the car's own axes and not with the world's.
    car_->transform()->setRotation(Quaternion::Euler(0, 90, 0));
    car_->transform()->setPosition({0, 0, 0.5f});
    Frames(2);
    ASSERT_EQ(rescue->targ.get(), car_->transform());
    EXPECT_EQ(rescue->transform()->parent(), car_->transform());
    EXPECT_LT(Vector3::Distance(rescue->transform()->position(), car_->transform()->position()), 1e-3f);
    EXPECT_LT(Vector3::Distance(rescue->transform()->up(), -car_->transform()->forward()), 1e-3f);
    EXPECT_FALSE(rescue->transform()->Find("Quad")->gameObject()->activeSelf()) << "hidden when an animator holds it";

    other->transform()->setPosition(car_->transform()->position());
    Frames(2);
    EXPECT_EQ(rescue->targ.get(), car_->transform()) << "a second carrier is ignored once attached";
    EXPECT_FALSE(done());

    // Two triggers never meet: the drop point is a solid pad.
    GameObject* drop = MakeZone("Drop", {0, 0, 20}, {4, 1, 4});
    drop->GetComponent<BoxCollider>()->isTrigger = false;
    // The second carrier leaves again, so only the first can bring the rider to the pad.
    other->transform()->setPosition({30, 0, 0});
    car_->transform()->setPosition({0, 0, 20.5f});
    Frames(2);
    EXPECT_TRUE(done());
    EXPECT_EQ(rescue->transform()->parent(), &drop->transform());
}

TEST_F(TaskTest, SpeedTaskNeedsTheHighSpeedFirstThenTheLowOne) {
    GameObject* trap = GameObject::Create("Trap");
    trap->SetActive(false);
    SpeedTask* speed = Level<SpeedTask>([&](SpeedTask& t) { t.enable = trap; });
    Frames(1);
    EXPECT_TRUE(trap->activeSelf());
    EXPECT_EQ(speed->targ.get(), car_);

    // The steps share one car and one task, so their order matters: sec stays set after the high
    // speed, and only then does the low speed finish the task. Speeds are compared in km/h, m/s
    // times 3.6.
    struct Step {
        float speed; // (m/s) along the car's forward direction
        bool sec, done;
    } steps[] = {
        {1, false, false},      // slowing down first does nothing
        {27.7f, false, false},  // 99.7 km/h: not above 100
        {-30, false, false},    // reversing fast is not fast
        {27.8f, true, false},   // 100.1 km/h
        {2.8f, true, false},    // 10.08 km/h: not below 10
        {2.7f, true, true},     // 9.72 km/h
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.speed);
        car_->setVelocity(car_->transform()->forward() * s.speed);
        Frames(1);
        EXPECT_NEAR(SpeedTask::ForwardSpeed(*car_), s.speed * 3.6f, 0.01f);
        EXPECT_EQ(speed->sec, s.sec);
        EXPECT_EQ(done(), s.done);
    }
}

TEST_F(TaskTest, SpeedTaskReadsTheForwardSpeedOnly) {
    Level<SpeedTask>();
    car_->transform()->setRotation(Quaternion::Euler(0, 90, 0));
    // The car now faces +x, so motion along z has no forward part, and (-10, 0, 0) below gives -10
    // * 3.6 = -36.
    car_->setVelocity({0, 0, 40});
    Frames(1);
    EXPECT_NEAR(SpeedTask::ForwardSpeed(*car_), 0, 0.01f) << "sideways motion is not speed";
    car_->setVelocity({-10, 0, 0});
    Frames(1);
    EXPECT_NEAR(SpeedTask::ForwardSpeed(*car_), -36, 0.01f) << "reversing reads negative";
}

TEST_F(TaskTest, TimerTaskBoundsTheLevelAndFailsItWhenItRunsOut) {
    TimerTask* timer = nullptr;
    ProbeTask* other = nullptr;
    // Built here and not with Level, because a second task has to keep the level open after the
    // countdown reports.
    gm_ = MakeGameManager();
    MakeScreens({"levelcomplete", "levelfailed"});
    GameManager::level = 1;
    manager_ = MakeLevels(1, [&](LevelManager&, std::vector<GameObject*>& g) {
        timer = AddTask<TimerTask>(g[0], "Clock");
        other = AddTask<ProbeTask>(g[0], "Other");
    });
    auto line = timer->GetTasks();
    ASSERT_TRUE(line);
    EXPECT_EQ((*line)[0].key, "time");
    EXPECT_EQ((*line)[0].Text(), "in 5 seconds");
    Frames(1);
    EXPECT_EQ(manager_->tasks.size(), 1u) << "the countdown reported at once";
    Seconds(0.2f);
    // About 4.8 s left is cut to 4, not rounded to 5.
    EXPECT_EQ((*timer->GetTasks())[0].count, 4) << "the line is built from the time left";

    GameGUI::Call("pause");
    float left = timer->time;
    Seconds(10);
    EXPECT_EQ(timer->time, left) << "the countdown stands still while paused";
    GameGUI::Call("pause");
    // Clears the unsaved mark, so the check below speaks only for what the failure does.
    Settings::Save();
    Seconds(5);
    EXPECT_TRUE(done());
    EXPECT_TRUE(ScreenOpen("levelfailed"));
    EXPECT_FALSE(ScreenOpen("levelcomplete"));
    // The object is still there; only the component has gone.
    EXPECT_EQ(GameObject::Find("Levels/Level 1/Clock")->GetComponent<TimerTask>(), nullptr)
        << "the countdown removed itself";
    EXPECT_FALSE(Settings::HasKey("lvl2"));
    EXPECT_FALSE(Settings::HasKey("money"));
    EXPECT_FALSE(Settings::Store().HasUnsavedChanges()) << "failure writes nothing";
    // A goal met after the failure must not turn it into a success.
    other->TaskFinished();
    EXPECT_FALSE(ScreenOpen("levelcomplete"));
}

TEST_F(TaskTest, AFallOutOfTheWorldFailsTheLevelOnlyWhereALevelSaysSo) {
    struct Case {
        const char* level;
        bool fallRule;
    };
    for (const Case& c : std::vector<Case>{{"with the fall rule", true}, {"without it", false}}) {
        SCOPED_TRACE(c.level);
        Engine::Reset();
        // Drops the screens registered in the first round before MakeScreens adds them anew.
        NavigationManager::vals().clear();
        ProbeTask* other = nullptr;
        gm_ = MakeGameManager();
        gm_->fallLimit = -50;
        car_ = MakeCar({0, 0, 0});
        gm_->player = car_->gameObject();
        MakeScreens({"levelcomplete", "levelfailed"});
        GameManager::level = 1;
        manager_ = MakeLevels(1, [&](LevelManager&, std::vector<GameObject*>& g) {
            if (c.fallRule) AddTask<FallTask>(g[0], "Fall");
            other = AddTask<ProbeTask>(g[0], "Other");
        });
        Frames(2);
        EXPECT_FALSE(done()) << "the rule alone holds nothing open and fails nothing";
        // This is 10 below the limit set above, so the next frame treats the car as fallen.
        car_->transform()->setPosition({0, -60, 0});
        Frames(1);
        EXPECT_EQ(done(), c.fallRule);
        EXPECT_EQ(ScreenOpen("levelfailed"), c.fallRule);
        EXPECT_GT(car_->transform()->position().y, -50) << "put back either way";
        // With the rule the level is already lost and this changes nothing; without it the last
        // open task is done and the level completes.
        other->TaskFinished();
        EXPECT_EQ(ScreenOpen("levelcomplete"), !c.fallRule);
    }
}

TEST_F(TaskTest, ALevelWithOnlyACountdownCompletesAtTheStart) {
    // The countdown reports as soon as it starts, and no other task holds the level open.
    Level<TimerTask>();
    Frames(1);
    EXPECT_TRUE(done());
    EXPECT_TRUE(ScreenOpen("levelcomplete"));
}

TEST_F(TaskTest, TriggerTaskReachCompletesOnEntry) {
    Level<TriggerTask>([](TriggerTask& t) {
        auto* box = t.gameObject()->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = {4, 4, 4};
    });
    Frames(2);
    EXPECT_FALSE(done());
    car_->transform()->setPosition({0, 0, 0});
    Frames(2);
    EXPECT_TRUE(done());
}

TEST_F(TaskTest, TriggerTaskStayNeedsTheFullTimeInsideAndShowsItInAlpha) {
    auto mat = std::make_shared<Material>("Zone");
    TriggerTask* zone = Level<TriggerTask>([&](TriggerTask& t) {
        auto* box = t.gameObject()->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = {4, 4, 4};
        t.gameObject()->AddComponent<MeshRenderer>()->setSharedMaterial(mat);
        t.stay = true;
        t.staytime = 2;
        t.matalpha = true;
    });
    Frames(1);
    ASSERT_TRUE(zone->mat);
    // An own instance keeps the fade away from other objects that share the material.
    EXPECT_NE(zone->mat, mat) << "the zone's own instance";
    car_->transform()->setPosition({0, 0, 0});
    Seconds(1.5f);
    EXPECT_FALSE(done());
    // After 1.5 s the alpha should be 0.6 + 0.3 = 0.9; an empty zone has 0.3.
    EXPECT_NEAR(zone->mat->color.a, 1.5f / 2.5f + 0.3f, 0.05f);
    car_->transform()->setPosition({0, 0, -50});
    Frames(3);
    EXPECT_FLOAT_EQ(zone->mat->color.a, 0.3f) << "leaving shows the empty zone";
    car_->transform()->setPosition({0, 0, 0});
    // If the earlier 1.5 s still counted, the zone would report after 0.5 s of this span.
    Seconds(1.9f);
    EXPECT_FALSE(done()) << "re-entering restarts the stay clock";
    Seconds(0.3f);
    EXPECT_TRUE(done());
    EXPECT_FALSE(zone->stay) << "the zone reports once";
    // The car is still inside, yet the alpha must stand still once the zone has reported.
    float alpha = zone->mat->color.a;
    Seconds(0.5f);
    EXPECT_EQ(zone->mat->color.a, alpha);
}

TEST_F(TaskTest, ForceObjectsCountTheCarsRamsAndShovesOncePerObject) {
    struct Case {
        const char* what;
        bool push, punch; // what the object counts
        float speed;      // (m/s) the car's speed toward it
        float drive;      // (s) how long the car keeps driving
        bool player;      // the car is the player
        int pushes, punches;
        bool gone;
    };
    // The two crates differ only in the time driven: 2.5 s of driving counts as a push, 0.5 s does
    // not. The last case counts both kinds, but a ram must add only a punch.
    const std::vector<Case> cases = {
        {"ram a barrel", false, true, 12, 0.5f, true, 0, 1, true},
        {"nudge a barrel", false, true, 3, 2, true, 0, 0, false},
        {"shove a crate along", true, false, 3, 2.5f, true, 1, 0, false},
        {"touch a crate briefly", true, false, 3, 0.5f, true, 0, 0, false},
        {"ram a barrel with another car", false, true, 12, 0.5f, false, 0, 0, false},
        {"ram an object that counts both", true, true, 12, 0.5f, true, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::Reset();
        ForceTask* task = Level<ForceTask>([](ForceTask& t) {
            // 5 is more than a case uses up, so the task stays open and 5 minus the rest gives the
            // number of calls.
            t.forcecount = 5;
            t.punchcount = 5;
        }, {0, 0, -3});
        // The player becomes another car, while car_ still does the ramming.
        if (!c.player) gm_->player = MakeCar({50, 0, 0}, "Other")->gameObject();
        GameObject* object = GameObject::Create("Object");
        object->transform().setPosition({0, 0, 0});
        object->AddComponent<BoxCollider>();
        auto* body = object->AddComponent<Rigidbody>();
        body->useGravity = false;
        body->mass = 40;
        auto* force = object->AddComponent<ForceObject>();
        force->push = c.push;
        force->punch = c.punch;
        // A counted punch removes the object, which is what gone expects.
        force->breakonpunch = true;
        Frames(1);
        const int steps = static_cast<int>(c.drive * 60);
        for (int i = 0; i < steps && car_; ++i) {
            // Pushing keeps the object at the car's speed, so it stays in touch while driven.
            car_->setVelocity({0, 0, c.speed});
            // alive() is asked before body is read, because a broken object is gone with its body.
            // The speed limit keeps this to the 3 m/s cases.
            if (c.speed < 5 && object->alive() && body->velocity().z > c.speed) body->setVelocity({0, 0, c.speed});
            Frames(1);
        }
        car_->setVelocity({0, 0, 0});
        Frames(30);
        EXPECT_EQ(5 - task->forcecount, c.pushes);
        EXPECT_EQ(5 - task->punchcount, c.punches);
        EXPECT_EQ(GameObject::Find("Object") == nullptr, c.gone);
    }
}

TEST_F(TaskTest, ScreenTaskFinishesOnceItsScreenHasBeenShownAndClosed) {
    Level<ScreenTask>([](ScreenTask& t) { t.screen = "taxicomplete"; });
    MakeScreens({"taxicomplete"});
    Frames(2);
    // A screen that is closed from the start is not enough; the task must see it open first.
    EXPECT_FALSE(done()) << "never shown";
    NavigationManager::SetActive("taxicomplete", true);
    Frames(2);
    EXPECT_FALSE(done()) << "still on show";
    NavigationManager::SetActive("taxicomplete", false);
    Frames(2);
    EXPECT_TRUE(done());
    EXPECT_TRUE(ScreenOpen("levelcomplete"));
}
