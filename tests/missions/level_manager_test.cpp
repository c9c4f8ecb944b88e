// The level manager: choosing the level, completion and failure rules, the reward and unlock, the
// countdown readouts, moving on, and reports of a scene that is going away.
#include "tests/missions/MissionTest.h"

#include "missions/TimerTask.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

using namespace tw;

// The level scenes below name "ProbeTask" as a component type in their JSON, so the type has to be
// known to the scene loader and not only to C++ code.
TW_COMPONENT(ProbeTask, LevelTask)

namespace {
// A level scene file: game manager, screens, and a level manager with `groups` groups; each group
// holds one required task "A" and one optional task "O". Group n holds its own tasks.
std::string LevelScene(int groups, int quests, const std::string& extra = "") {
    std::string levels;
    // Group numbers start at 1, so "Level 1" is the group played when GameManager::level is 1, and
    // Task builds its lookup path from the same names.
    for (int i = 1; i <= groups; ++i) {
        if (i > 1) levels += ",";
        levels += R"({ "name": "Level )" + std::to_string(i) + R"(", "active": false, "children": [
            { "name": "A", "components": [ { "type": "ProbeTask" } ] },
            { "name": "O", "components": [ { "type": "ProbeTask", "optional": true } ] } ] })";
    }
    std::string lines;
    // The number of mission-line entries is independent of the number of groups, so a case can ask
    // for 3 groups but only 2 entries and leave level 3 without lines.
    for (int i = 0; i < quests; ++i) lines += std::string(i ? "," : "") + R"({ "tasks": [] })";
    // Both end screens start inactive, so ScreenOpen turns true only when something opens them.
    // `extra` is pasted into the LevelManager component right after LevelQuests, so a non-empty
    // value must begin with a comma.
    return R"({ "name": "level", "objects": [
        { "name": "GameManager", "components": [ { "type": "GameManager" } ] },
        { "name": "Screens", "components": [ { "type": "NavigationManager" } ], "children": [
            { "name": "Game", "components": [ { "type": "NavigationObject", "key": "Game" } ] },
            { "name": "Complete", "active": false, "components": [ { "type": "NavigationObject", "key": "levelcomplete" } ] },
            { "name": "Fail", "active": false, "components": [ { "type": "NavigationObject", "key": "levelfailed" } ] } ] },
        { "name": "Levels", "components": [ { "type": "LevelManager", "LevelQuests": [)" + lines + R"(] )" + extra +
           R"( } ],
          "children": [ )" + levels + R"( ] } ] })";
}

// Works for inactive groups too, since it goes by path from the root. Returns null when the path
// leads nowhere or the object has no ProbeTask, and in a scene of its own a test must keep the
// "Levels/Level n/name" layout.
ProbeTask* Task(int level, const std::string& name) {
    GameObject* go = Engine::Get().FindByPath("Levels/Level " + std::to_string(level) + "/" + name);
    return go ? go->GetComponent<ProbeTask>() : nullptr;
}

// What a second reader of the settings file sees: what actually reached the disk.
int OnDisk(const std::filesystem::path& file, const std::string& key) {
    SettingsStore other;
    EXPECT_TRUE(other.Open(file.string()));
    // -7 is a value no test stores, so getting it back means the key is missing from the file,
    // which a default of 0 could not tell apart from a stored 0.
    int v = other.GetInt(key, -7);
    other.Close();
    return v;
}
} // namespace

class LevelManagerTest : public MissionTest {
protected:
    // Loads the level scene (build index 1) with level `number` chosen.
    void Play(int number, int groups = 3, int quests = 3, const std::string& extra = "") {
        // UseIndex puts the menu at index 0, which makes this scene index 1. The files are
        // rewritten and the index reloaded on each call, so one test can call Play repeatedly with
        // different shapes.
        UseIndex({{"level", LevelScene(groups, quests, extra)}});
        // The level has to be chosen before the load, because the manager picks its group while
        // the scene comes up.
        GameManager::level = number;
        Engine::Get().LoadSceneNow(1);
        Frames(1);
    }
    static int Money() { return Settings::GetInt("money", 0); }
};

TEST_F(LevelManagerTest, CompletesOnceWhenTheLastRequiredTaskReports) {
    Play(1);
    ASSERT_TRUE(LevelManager::instance);
    LevelManager& m = *LevelManager::instance;
    ASSERT_EQ(m.tasks.size(), 1u) << "the optional task is not waited for";
    EXPECT_TRUE(Engine::Get().FindByPath("Levels/Level 1")->activeSelf());
    EXPECT_FALSE(Engine::Get().FindByPath("Levels/Level 2")->activeSelf());
    // Nothing in the test stored this key: starting level 1 is enough to leave it unlocked.
    EXPECT_EQ(Settings::GetInt("lvl1"), 1);

    Task(1, "O")->TaskFinished();
    EXPECT_FALSE(m.done) << "an optional report does not end the level while a required task is open";
    Task(1, "A")->TaskFinished();
    EXPECT_TRUE(m.done);
    EXPECT_TRUE(ScreenOpen("levelcomplete"));
    // Completing level n unlocks n + 1, so level 1 sets "lvl2". That key was not set before, which
    // is why one unit of money is paid as well.
    EXPECT_EQ(Settings::GetInt("lvl2"), 1);
    EXPECT_EQ(Money(), 1);

    Task(1, "A")->TaskFinished();
    Task(1, "O")->TaskFinished();
    EXPECT_EQ(Money(), 1) << "a second completion pays nothing";
    // SetUp zeroed `sira`, so the 0 checked below shows that the ignored failure was not counted
    // either.
    LevelManager::LevelFailed();
    EXPECT_FALSE(ScreenOpen("levelfailed")) << "a failure after completion is ignored";
    EXPECT_EQ(LevelManager::sira, 0);
}

TEST_F(LevelManagerTest, FailureWinsOverLaterReportsAndStoresNothing) {
    Play(2);
    LevelManager& m = *LevelManager::instance;
    LevelManager::LevelFailed();
    EXPECT_TRUE(m.done);
    EXPECT_TRUE(ScreenOpen("levelfailed"));
    EXPECT_EQ(LevelManager::sira, 1);
    // This is the last required task, so without the earlier failure the report would complete the
    // level, unlock "lvl3" and pay.
    Task(2, "A")->TaskFinished();
    EXPECT_FALSE(ScreenOpen("levelcomplete")) << "a completion after failure is ignored";
    EXPECT_FALSE(Settings::HasKey("lvl3"));
    EXPECT_EQ(Money(), 0);
    LevelManager::LevelFailed();
    EXPECT_EQ(LevelManager::sira, 1) << "the level fails once";
}

// With only an optional task the list of awaited tasks is empty from the start. An empty list must
// therefore not count as completion by itself; a report has to arrive. The scene has no end
// screens, so the test looks at `done` and the stored key.
TEST_F(LevelManagerTest, AGroupWithoutRequiredTasksCompletesAtTheFirstReport) {
    UseIndex({{"level", R"({ "name": "level", "objects": [
        { "name": "GameManager", "components": [ { "type": "GameManager" } ] },
        { "name": "Levels", "components": [ { "type": "LevelManager", "LevelQuests": [ { "tasks": [] } ] } ],
          "children": [ { "name": "Level 1", "active": false, "children": [
            { "name": "O", "components": [ { "type": "ProbeTask", "optional": true } ] } ] } ] } ] })"}});
    GameManager::level = 1;
    Engine::Get().LoadSceneNow(1);
    // Several frames pass so that a completion triggered by a per-frame check would show up before
    // the report is made.
    Frames(5);
    ASSERT_TRUE(LevelManager::instance);
    EXPECT_FALSE(LevelManager::instance->done) << "nothing completes without a report";
    Task(1, "O")->TaskFinished();
    EXPECT_TRUE(LevelManager::instance->done);
    EXPECT_EQ(Settings::GetInt("lvl2"), 1);
}

TEST_F(LevelManagerTest, TheLastReportWhilePausedCompletesOnResume) {
    Play(1);
    LevelManager& m = *LevelManager::instance;
    GameGUI::Call("pause");
    ASSERT_EQ(Time::timeScale(), 0.0f);
    Task(1, "A")->TaskFinished();
    // The report is taken in at once, even at time scale 0; only the completion waits. The task
    // need not report again after the pause.
    EXPECT_TRUE(m.tasks.empty());
    Frames(30);
    EXPECT_FALSE(m.done) << "no completion while paused";
    EXPECT_FALSE(ScreenOpen("levelcomplete"));
    EXPECT_EQ(Money(), 0);
    // The same call toggles, so this second one resumes play, and the held completion goes through
    // in the next frame.
    GameGUI::Call("pause");
    Frames(1);
    EXPECT_TRUE(m.done) << "the level is not left unfinishable";
    EXPECT_TRUE(ScreenOpen("levelcomplete"));
    EXPECT_EQ(Money(), 1);
}

TEST_F(LevelManagerTest, DebugPlaysTheScenesLevelAndLeavesTheChosenOne) {
    // The chosen level 3 and the scene's level 2 differ on purpose, so each check below shows
    // which of the two was used.
    Play(3, 3, 3, R"(, "debug": true, "level": 2)");
    ASSERT_TRUE(LevelManager::instance);
    EXPECT_EQ(LevelManager::instance->level, 2);
    EXPECT_TRUE(Engine::Get().FindByPath("Levels/Level 2")->activeSelf());
    EXPECT_FALSE(Engine::Get().FindByPath("Levels/Level 3")->activeSelf());
    EXPECT_EQ(GameManager::level, 3);
    Task(2, "A")->TaskFinished();
    // The unlock follows the level actually played: 2 + 1 gives "lvl3", where the chosen level 3
    // would have given "lvl4".
    EXPECT_EQ(Settings::GetInt("lvl3"), 1);
}

// A level is playable when it is at least 1 and has both a group and a LevelQuests entry. The last
// case has group 3 but only two entries, so it is refused as well.
TEST_F(LevelManagerTest, ALevelOutsideTheGroupsOrQuestsIsNoLevel) {
    struct Case {
        const char* what;
        int level, groups, quests;
    } cases[] = {
        {"none chosen", -1, 3, 3},
        {"zero", 0, 3, 3},
        {"past the last group", 4, 3, 3},
        {"far past", 1000, 3, 3},
        {"no mission lines for it", 3, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops entries left from the previous case, so the GetVal checks see only what this load
        // registered.
        GameGUI::Clear();
        Play(c.level, c.groups, c.quests);
        EXPECT_FALSE(LevelManager::instance);
        EXPECT_EQ(GameObject::Find("Levels"), nullptr) << "the manager removed itself";
        EXPECT_FALSE(GameGUI::GetVal("nextlevel"));
        EXPECT_FALSE(GameGUI::GetVal("restartlevel"));
        // The call is static and can come when no manager exists; it must then open no screen and
        // pay nothing.
        LevelManager::LevelFailed();
        EXPECT_FALSE(ScreenOpen("levelfailed"));
        EXPECT_EQ(Money(), 0);
    }
}

// The key is the pack's tag, then "lvl", then the level plus one: level 3 gives "lvl4", or
// "citylvl4" with the tag "city". Money is paid only if that key was not set before.
TEST_F(LevelManagerTest, TheRewardFollowsTheNextLevelsKeyAndThePacksTag) {
    struct Case {
        const char* tag;
        bool alreadyUnlocked;
        const char* key;
        int money;
    } cases[] = {
        {"", false, "lvl4", 1},
        {"", true, "lvl4", 0},
        {"city", false, "citylvl4", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + (c.alreadyUnlocked ? " unlocked" : " locked"));
        // Each case starts from empty settings, since the first one leaves "lvl4" and money
        // behind. The wipe must come before the key is preset below.
        Settings::DeleteAll();
        LevelSelector::lvltag = c.tag;
        if (c.alreadyUnlocked) Settings::SetInt(c.key, 1);
        Play(3);
        Task(3, "A")->TaskFinished();
        EXPECT_EQ(Settings::GetInt(c.key), 1);
        EXPECT_EQ(Money(), c.money);
        EXPECT_FALSE(Settings::Store().HasUnsavedChanges()) << "the completion is saved";
        EXPECT_EQ(OnDisk(dir_ / "settings.db", c.key), 1);
        // Both sides use -7 as the default, so in the already unlocked case, a money key that was
        // never written still compares equal.
        EXPECT_EQ(OnDisk(dir_ / "settings.db", "money"), Settings::GetInt("money", -7));
    }
}

TEST_F(LevelManagerTest, RestartingPaysNothingTheSecondTime) {
    Play(1);
    Task(1, "A")->TaskFinished();
    ASSERT_EQ(Money(), 1);
    // The restart takes effect in the following frame, so `instance` is looked up again afterwards
    // instead of keeping a pointer to the old manager. "lvl2" stays stored across the reload, and
    // that is what stops a second payment.
    GameGUI::Call("restartlevel");
    Frames(1);
    ASSERT_TRUE(LevelManager::instance);
    EXPECT_FALSE(LevelManager::instance->done) << "a fresh run";
    EXPECT_EQ(LevelManager::instance->level, 1);
    Task(1, "A")->TaskFinished();
    EXPECT_TRUE(LevelManager::instance->done);
    EXPECT_EQ(Money(), 1);
}

TEST_F(LevelManagerTest, NextLevelPlaysTheNextGroupAndTheLastReturnsToTheMenu) {
    Play(2);
    // No task has reported, so moving on does not depend on completing the level. From level 2 of
    // 3 the same scene loads again with level 3 chosen.
    GameGUI::Call("nextlevel", {true});
    Frames(1);
    ASSERT_TRUE(LevelManager::instance);
    EXPECT_EQ(GameManager::level, 3);
    EXPECT_EQ(LevelManager::instance->level, 3);
    EXPECT_TRUE(Engine::Get().FindByPath("Levels/Level 3")->activeSelf());

    // Level 3 is the last of the three groups, so there is no next one and scene 0 is loaded
    // instead.
    GameGUI::Call("nextlevel");
    Frames(1);
    EXPECT_EQ(Engine::Get().activeScene().name(), "menu");
    EXPECT_EQ(GameManager::level, -1) << "back in the menu, no level is chosen";
}

TEST_F(LevelManagerTest, ReportsOfALevelThatIsUnloadingAreIgnored) {
    // The only required task reports when destroyed, as an enemy plane does.
    struct Case {
        const char* what;
        std::function<void()> leave;
    } cases[] = {
        {"restart", [] { GameGUI::Call("restartlevel"); }},
        {"back to the menu", [] { Engine::Get().LoadScene(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings::DeleteAll();
        Play(1);
        // Both tasks report from OnDestroy while the old scene is torn down. If those reports
        // counted, leaving an unfinished level would unlock the next and pay for it.
        Task(1, "A")->reportOnDestroy = true;
        Task(1, "O")->reportOnDestroy = true;
        c.leave();
        Frames(1);
        EXPECT_FALSE(Settings::HasKey("lvl2"));
        EXPECT_EQ(Money(), 0);
        // After a restart a new manager is present and must not have received the old scene's
        // reports; the menu scene contains no manager.
        if (LevelManager::instance) {
            EXPECT_FALSE(LevelManager::instance->done);
        }
    }
}

TEST_F(LevelManagerTest, ATaskDestroyedInPlayStillReportsButNotOnceTheProgramQuits) {
    Play(1);
    Task(1, "A")->reportOnDestroy = true;
    Destroy(Task(1, "A")->gameObject());
    Frames(1);
    EXPECT_TRUE(LevelManager::instance->done) << "a plane shot down finishes its task";

    // The first half completed the level and stored "lvl2", so the settings are cleared for the
    // last check to mean anything.
    Settings::DeleteAll();
    Play(1);
    Task(1, "A")->reportOnDestroy = true;
    // Quit comes before the destroy, so the task's OnDestroy report arrives when the program is
    // already ending and must be dropped.
    Engine::Get().Quit();
    Destroy(Task(1, "A")->gameObject());
    Engine::Get().Frame(1.0 / 60);
    EXPECT_FALSE(LevelManager::instance->done);
    EXPECT_FALSE(Settings::HasKey("lvl2"));
}

TEST_F(LevelManagerTest, CountdownReadoutsFormatAndFreezeWhenTheLevelEnds) {
    struct Case {
        float seconds;
        const char* text;
    } cases[] = {{5, "005"}, {90.4f, "090"}, {0.4f, "000"}, {0.5f, "001"}, {999.6f, "1000"}, {-0.3f, "000"}, {-2, "-002"}};
    for (const Case& c : cases) EXPECT_EQ(LevelManager::TimerText(c.seconds), c.text) << c.seconds;

    MakeGameManager();
    GameObject* timerGo = GameObject::Create("Timer");
    timerGo->SetActive(false);
    auto* timer = timerGo->AddComponent<Text>();
    GameObject* barGo = GameObject::Create("Bar");
    barGo->SetActive(false);
    auto* bar = barGo->AddComponent<Slider>();
    GameManager::level = 1;
    // The lambda runs while the root is still inactive, so the readouts and tasks are in place
    // before the manager's creation step. Both readouts start hidden, and the checks below show
    // that the manager turns them on.
    LevelManager* m = MakeLevels(1, [&](LevelManager& lm, std::vector<GameObject*>& g) {
        lm.Timer = timer;
        lm.stimer = bar;
        AddTask<ProbeTask>(g[0], "A");
        AddTask<TimerTask>(g[0], "Clock")->time = 60;
    });
    Frames(1);
    EXPECT_TRUE(timerGo->activeSelf());
    EXPECT_TRUE(barGo->activeSelf());
    EXPECT_EQ(bar->maxValue, 60.0f);
    // 600 frames at 60 per second take the 60 s clock to about 50. The frame already run may shift
    // it by about 0.017 s, which the rounding of the text and the 0.05 tolerance absorb.
    Seconds(10);
    EXPECT_EQ(timer->text, "050");
    EXPECT_NEAR(bar->value(), 50, 0.05f);
    // The clock is still running here, yet the level completes, so a TimerTask is not among the
    // tasks waited for.
    GameObject::Find("Levels/Level 1/A")->GetComponent<ProbeTask>()->TaskFinished();
    ASSERT_TRUE(m->done);
    // A countdown still running would read "045" after these five seconds.
    Seconds(5);
    EXPECT_EQ(timer->text, "050") << "the readout stops at the moment of completion";
    EXPECT_NEAR(bar->value(), 50, 0.05f);
}

TEST_F(LevelManagerTest, ClearPrefsRemovesEverythingAndTheNextManagerUnlocksLevelOne) {
    Play(1);
    Task(1, "A")->TaskFinished();
    // A key unrelated to levels, to show that the wipe covers the whole store and not just
    // progress and money.
    Settings::SetString("paint", "1.00,0.00,0.00");
    LevelManager::instance->gameObject()->SendMessage("ClearPrefs");
    EXPECT_FALSE(Settings::HasKey("money"));
    EXPECT_FALSE(Settings::HasKey("lvl2"));
    EXPECT_FALSE(Settings::HasKey("paint"));
    // -7 is OnDisk's mark for a missing key, so the removal has reached the file and not only the
    // values in memory.
    EXPECT_EQ(OnDisk(dir_ / "settings.db", "money"), -7);
    // The wipe removed "lvl1" too; the manager created by this restart writes it again, so the
    // first level stays open.
    GameGUI::Call("restartlevel");
    Frames(1);
    EXPECT_EQ(Settings::GetInt("lvl1"), 1);
}
