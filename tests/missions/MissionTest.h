#pragma once
// Shared set-up of the mission tests: a temp data folder with its own scene index and settings file,
// a level manager with level groups built in code, a plain rigid body as the player car, and a
// task whose reports the test triggers.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/GameGUI.h"
#include "core/GameManager.h"
#include "core/NavigationManager.h"
#include "core/NavigationObject.h"
#include "missions/LevelManager.h"
#include "missions/LevelSelector.h"
#include "missions/LevelTask.h"
#include "platform/audio/AudioDevice.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/settings/Settings.h"
#include "tests/support/TestFolder.h"

// A task the test reports by hand; with `reportOnDestroy` it reports as it goes, as an enemy
// plane does when shot down.
class ProbeTask : public LevelTask {
public:
    static void Reflect(tw::FieldList<ProbeTask>& f) { f.Field("reportOnDestroy", &ProbeTask::reportOnDestroy); }
    bool reportOnDestroy = false;
    void OnDestroy() override {
        if (reportOnDestroy) TaskFinished();
    }
    std::optional<std::vector<LevelManager::TQuest>> GetTasks() const override { return std::nullopt; }
};

class MissionTest : public ::testing::Test {
protected:
    void SetUp() override {
        tw::Engine::Reset();
        GameGUI::Clear();
        NavigationManager::vals().clear();
        GameManager::level = -1;
        LevelManager::sira = 0;
        LevelSelector::lvltag.clear();
        tw::Time::setTimeScale(1);
        std::filesystem::create_directories(dir_ / "scenes");
        ASSERT_TRUE(tw::Settings::Open((dir_ / "settings.db").string()));
        tw::Log::SetQuiet(true);
    }
    void TearDown() override {
        tw::Log::SetQuiet(false);
        tw::Settings::Close();
        tw::Engine::Reset();
        tw::Time::setTimeScale(1);
        tw::AudioDevice::SetListenerPaused(false);
        tw::Assets::SetRoot(TW_SOURCE_DIR "/assets");
        tw::SceneIndex::Reload();
    }

    // Scenes of a data folder of our own: index 0 is "menu" (a bare one unless `menu` is given), the
    // others as given.
    void UseIndex(const std::vector<std::pair<std::string, std::string>>& scenes,
                  const std::string& menu = R"({ "name": "menu", "objects": [ { "name": "Menu" } ] })") {
        std::string list = "\"menu.json\"";
        dir_.Write("scenes/menu.json", menu);
        for (const auto& [name, text] : scenes) {
            dir_.Write("scenes/" + name + ".json", text);
            list += ", \"" + name + ".json\"";
        }
        dir_.Write("scenes/index.json", "{ \"scenes\": [" + list + "] }");
        tw::Assets::SetRoot(dir_.path().string());
        tw::SceneIndex::Reload();
    }

    static GameManager* MakeGameManager() {
        tw::GameObject* go = tw::GameObject::Create("GameManager");
        return go->AddComponent<GameManager>();
    }
    // The screens a level opens, registered as a level scene's screen registry would.
    static void MakeScreens(const std::vector<std::string>& keys) {
        for (const std::string& key : keys) {
            tw::GameObject* go = tw::GameObject::Create(key);
            go->SetActive(false);
            go->AddComponent<NavigationObject>()->key = key;
            NavigationManager::Set(key, go->GetComponent<NavigationObject>());
        }
    }
    static bool ScreenOpen(const std::string& key) {
        NavigationObject* s = NavigationManager::Get(key);
        return s && s->gameObject()->activeInHierarchy();
    }

    // A level manager with `groups` level groups (inactive), one mission-line entry each; `fill`
    // puts the tasks into the groups and sets fields before the manager's creation step.
    static LevelManager* MakeLevels(int groups, const std::function<void(LevelManager&, std::vector<tw::GameObject*>&)>& fill) {
        tw::GameObject* root = tw::GameObject::Create("Levels");
        root->SetActive(false);
        auto* m = root->AddComponent<LevelManager>();
        std::vector<tw::GameObject*> g;
        for (int i = 0; i < groups; ++i) {
            tw::GameObject* group = tw::GameObject::Create("Level " + std::to_string(i + 1));
            group->transform().SetParent(&root->transform());
            group->SetActive(false);
            g.push_back(group);
            m->LevelQuests.push_back({});
        }
        if (fill) fill(*m, g);
        root->SetActive(true);
        return m;
    }
    template <class T>
    static T* AddTask(tw::GameObject* group, const std::string& name) {
        tw::GameObject* go = tw::GameObject::Create(name);
        go->transform().SetParent(&group->transform());
        return go->AddComponent<T>();
    }

    // A plain rigid body as the player car: a 1 m box, no gravity, tagged "Player".
    static tw::Rigidbody* MakeCar(const tw::Vector3& at, const std::string& name = "Car") {
        tw::GameObject* go = tw::GameObject::Create(name);
        go->tag = "Player";
        go->transform().setPosition(at);
        go->AddComponent<tw::BoxCollider>();
        auto* rb = go->AddComponent<tw::Rigidbody>();
        rb->useGravity = false;
        return rb;
    }
    static tw::GameObject* MakeZone(const std::string& name, const tw::Vector3& at, const tw::Vector3& size) {
        tw::GameObject* go = tw::GameObject::Create(name);
        go->transform().setPosition(at);
        auto* box = go->AddComponent<tw::BoxCollider>();
        box->size = size;
        box->isTrigger = true;
        return go;
    }
    static void Frames(int n) { tw::Engine::Get().RunFrames(n); }
    // Runs frames for `seconds` of real time.
    static void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60 + 0.5f)); }

    TestFolder dir_{"missions"};
};
