// The mission panel: which lines it shows, and the three real seconds of pause at the start.
#include "tests/missions/MissionTest.h"

#include "missions/QU_Text.h"
#include "missions/QuestUI.h"
#include "missions/TimerTask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/support/UIBuild.h"

using namespace tw;

// Checks the mission panel in three settings: on a panel built in code with a level behind it, on
// bare children filled in by set, and on the shipped scene for levels 1 to 10. Level makes the
// hidden panel first, then a level that points to it, and the panel opens in the first frame a
// test runs. From then on the tests follow item visibility, item text, the time scale and the
// pause state together, because opening QuestUI flips the pause and closing it flips it back. The
// panel type is a template argument so that QU_Text runs through the same setup.
class QuestUITest : public MissionTest {
protected:
    // A level whose panel has items "time", "find" and "push"; level 1's lines are given.
    template <class Panel>
    Panel* Level(const std::vector<LevelManager::TQuest>& lines, const std::function<void(std::vector<GameObject*>&)>& fill = {}) {
        gm_ = MakeGameManager();
        MakeScreens({"levelcomplete", "levelfailed"});
        GameObject* root = GameObject::Create("Panel");
        // Hidden at first, so a panel seen active later was opened by the level.
        root->SetActive(false);
        auto* panel = root->AddComponent<Panel>();
        for (const char* key : {"time", "find", "push"}) {
            GameObject* item = GameObject::Create(std::string("Item ") + key);
            item->transform().SetParent(&root->transform());
            QuestUI::uiitem it;
            it.key = key;
            it.obj = item;
            it.text = item->AddComponent<Text>();
            panel->items.push_back(it);
        }
        GameManager::level = 1;
        manager_ = MakeLevels(1, [&](LevelManager& m, std::vector<GameObject*>& g) {
            m.ui = panel;
            // Level numbers start at 1 and this list at 0, so entry 0 holds level 1's lines.
            m.LevelQuests[0].tasks = lines;
            if (fill) fill(g);
        });
        return panel;
    }
    // FindByPath reaches inactive items too, which the check on the hidden push item depends on.
    static GameObject* Item(const std::string& key) { return Engine::Get().FindByPath("Panel/Item " + key); }
    static std::string ItemText(const std::string& key) { return Item(key)->GetComponent<Text>()->text; }
    GameManager* gm_ = nullptr;
    LevelManager* manager_ = nullptr;
};

TEST_F(QuestUITest, ShowsTheLinesWhoseKeysItKnows) {
    // No item has the key nokey, so that line must be skipped without upsetting the find line
    // after it. The find line uses {0} twice, and both places must become 2.
    Level<QuestUI>({{"time", "in {0} seconds", 60}, {"nokey", "Nothing {0}", 3}, {"find", "Find {0}x, then {0} more", 2}});
    Frames(1);
    ASSERT_NE(GameObject::Find("Panel"), nullptr);
    EXPECT_TRUE(GameObject::Find("Panel")->activeSelf());
    EXPECT_TRUE(Item("time")->activeSelf());
    EXPECT_EQ(ItemText("time"), "in 60 seconds");
    EXPECT_TRUE(Item("find")->activeSelf());
    EXPECT_EQ(ItemText("find"), "Find 2x, then 2 more");
    EXPECT_FALSE(Item("push")->activeSelf()) << "an item without a line stays hidden";
}

TEST_F(QuestUITest, PausesForThreeRealSecondsThenResumesAndGoes) {
    TimerTask* timer = nullptr;
    ProbeTask* task = nullptr;
    Level<QuestUI>({{"time", "in {0} seconds", 30}}, [&](std::vector<GameObject*>& g) {
        timer = AddTask<TimerTask>(g[0], "Clock");
        timer->time = 30;
        task = AddTask<ProbeTask>(g[0], "Goal");
    });
    Frames(1);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(gm_->paused);
    float left = timer->time;
    Seconds(1);
    // The goal reports while the game stands still. The report must be kept and take effect after
    // the panel closes, not be lost.
    task->TaskFinished();
    Frames(112); // 2.9 s of real time since the panel came up
    EXPECT_EQ(Time::timeScale(), 0.0f) << "still up just before three seconds";
    EXPECT_EQ(timer->time, left) << "scaled countdowns do not run behind the panel";
    EXPECT_FALSE(manager_->done) << "no completion behind the panel";
    ASSERT_NE(GameObject::Find("Panel"), nullptr);
    // Ten more frames make 1 s + 122 / 60 s = 3.03 s, just past the limit.
    Frames(10);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(gm_->paused);
    EXPECT_EQ(GameObject::Find("Panel"), nullptr) << "the panel removed itself";
    Frames(1);
    EXPECT_TRUE(manager_->done) << "the report made behind the panel completes on resume";
    EXPECT_LT(timer->time, left);
}

TEST_F(QuestUITest, AnAlreadyPausedGameRunsWhileThePanelIsUpThenPausesAgain) {
    Level<QuestUI>({});
    // Paused before the first frame, so the panel opens on a stopped game. Opening and closing
    // each flip the pause, which gives the time scales 0, 1, 0.
    gm_->pause();
    ASSERT_EQ(Time::timeScale(), 0.0f);
    Frames(1);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    Seconds(3.1f);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_EQ(GameObject::Find("Panel"), nullptr);
}

TEST_F(QuestUITest, TheTextVariantNeitherPausesNorCloses) {
    Level<QU_Text>({{"push", "Push {0} times", 5}});
    Frames(1);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(ItemText("push"), "Push 5 times");
    // Well past the three seconds after which QuestUI would have gone.
    Seconds(5);
    EXPECT_NE(GameObject::Find("Panel"), nullptr);
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(QuestUITest, SetFillsItemsFromTheChildren) {
    GameObject* root = GameObject::Create("Panel");
    auto* panel = root->AddComponent<QuestUI>();
    for (const char* key : {"time", "find"}) {
        GameObject* item = GameObject::Create(key);
        item->transform().SetParent(&root->transform());
        GameObject* label = GameObject::Create("Label");
        label->transform().SetParent(&item->transform());
        label->AddComponent<Text>();
        label->AddComponent<Image>();
    }
    // No frame runs in this test, so the items come from this call alone: the key from the child's
    // name, the text and image from the Label below it.
    panel->set();
    ASSERT_EQ(panel->items.size(), 2u);
    EXPECT_EQ(panel->items[1].key, "find");
    EXPECT_EQ(panel->items[1].obj.get(), GameObject::Find("Panel/find"));
    EXPECT_EQ(panel->items[1].text.get(), GameObject::Find("Panel/find/Label")->GetComponent<Text>());
    EXPECT_EQ(panel->items[1].image.get(), GameObject::Find("Panel/find/Label")->GetComponent<Image>());
}

// The briefing of the shipped pack over its driving screen, on a 1280 x 720 screen.
TEST_F(QuestUITest, TheBriefingOfEveryPackLevelKeepsClearOfTheSpeedReadout) {
    AudioDevice::Open(true);
    auto rectOf = [](const std::string& path) {
        GameObject* go = Engine::Get().FindByPath(path);
        return go ? go->GetComponent<RectTransform>()->screenRect() : tw::Rect{};
    };
    // Strict comparisons let rectangles touch: spans 0 to 10 and 10 to 20 share an edge, 10 < 10
    // is false, and they do not overlap.
    auto overlap = [](const tw::Rect& a, const tw::Rect& b) {
        return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
    };
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        // Set before the scene loads, since the panel picks its lines by this number.
        GameManager::level = level;
        LoadUIScene("pack1");
        GameObject* panel = Engine::Get().FindByPath("Canvas/Panel");
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->activeInHierarchy());
        const tw::Rect speed = rectOf("Canvas/carinput/Speed");
        std::vector<std::string> shown;
        for (Transform* c : panel->transform().children()) {
            if (c->gameObject()->activeSelf()) shown.push_back(c->gameObject()->name);
        }
        ASSERT_GE(shown.size(), 2u) << "the title and at least one line";
        for (size_t i = 0; i < shown.size(); ++i) {
            const tw::Rect r = rectOf("Canvas/Panel/" + shown[i]);
            EXPECT_FALSE(overlap(r, speed)) << shown[i];
            EXPECT_GE(r.yMin(), 0) << shown[i] << " on screen";
            // Starting at i + 1 tests each pair once and does not compare a line with itself.
            for (size_t j = i + 1; j < shown.size(); ++j) {
                EXPECT_FALSE(overlap(r, rectOf("Canvas/Panel/" + shown[j]))) << shown[i] << " and " << shown[j];
            }
        }
    }
    Engine::Reset();
    AudioDevice::Close();
}
