/*
 * Plays one level of a pack inside the scene that holds them all. Awake takes the level from
 * GameManager, switches on its group and collects the required tasks; tasks then report through
 * the static TaskFinished and LevelFailed, which find the manager through the shared instance. The
 * first outcome sets `done`, and later reports bring no second one. Moving on or restarting writes
 * GameManager::level and reloads the scene, so that a new manager goes through Awake.
 */
#include "missions/LevelManager.h"

#include <cmath>

#include "ads/game/adcontrol.h"
#include "core/GameGUI.h"
#include "core/GameManager.h"
#include "core/Money.h"
#include "core/NavigationManager.h"
#include "core/Utility.h"
#include "missions/LevelSelector.h"
#include "missions/LevelTask.h"
#include "missions/QuestUI.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

using namespace tw;

Ref<LevelManager> LevelManager::instance;
int LevelManager::refusedLevel = 0;
int LevelManager::sira = 0;

// After the game manager and the screens, which empty the registries this one fills.
void LevelManager::Reflect(FieldList<LevelManager>& f) {
    f.Field("Timer", &LevelManager::Timer)
        .Field("stimer", &LevelManager::stimer)
        .Field("ui", &LevelManager::ui)
        .Field("Complete", &LevelManager::Complete)
        .Field("Failed", &LevelManager::Failed)
        .Field("wayarrow", &LevelManager::wayarrow)
        .Field("LevelQuests", &LevelManager::LevelQuests)
        .Field("counter", &LevelManager::counter)
        .Field("level", &LevelManager::level)
        .Field("debug", &LevelManager::debug)
        .Message("ClearPrefs", &LevelManager::ClearPrefs)
        .Priority(-800);
}

TW_COMPONENT(LevelManager, Behaviour)

std::string LevelManager::TQuest::Text() const {
    const std::string number = std::to_string(count);
    std::string out = format;
    // The search resumes behind the inserted digits: "{0} of {0}" with count 12 is replaced at 0,
    // searched again from 2, and becomes "12 of 12".
    for (size_t at = out.find("{0}"); at != std::string::npos; at = out.find("{0}", at + number.size())) {
        out.replace(at, 3, number);
    }
    return out;
}

std::string LevelManager::TimerText(float seconds) {
    // llround has no defined result for infinity or NaN, so these show zeros. Halves round away
    // from zero: 7.5 gives "008".
    if (!std::isfinite(seconds)) return "000";
    return Utility::Padded(std::llround(seconds), 3);
}

std::string LevelManager::UnlockKey(int number) { return LevelSelector::lvltag + "lvl" + std::to_string(number); }

// Both lists must reach the number: with 10 groups and 8 quest entries, level 9 is refused. Start
// relies on this when it indexes LevelQuests with level - 1.
bool LevelManager::HasLevel(int number) const {
    return number >= 1 && number <= transform()->childCount() &&
           number <= static_cast<int>(LevelQuests.size());
}

void LevelManager::Awake() {
    Settings::SetInt("lvl1", 1);
    if (!debug) level = GameManager::level;
    if (level == -1) {
        Log::Info("LevelManager: no level was chosen; the level manager removes itself");
        Destroy(gameObject());
        return;
    }
    if (!HasLevel(level)) {
        Log::Error("LevelManager \"" + gameObject()->path() + "\": level " + std::to_string(level) +
                   " is not one of its " + std::to_string(transform()->childCount()) + " level groups with " +
                   std::to_string(LevelQuests.size()) + " \"LevelQuests\" entries; no level is played");
        refusedLevel = level;
        Destroy(gameObject());
        return;
    }
    Log::Info("level " + std::to_string(level));
    // Set only after both checks, so a manager that removes itself never becomes the one that
    // tasks report to.
    instance = this;
    GameObject* group = transform()->GetChild(level - 1)->gameObject();
    group->SetActive(true);
    for (LevelTask* task : group->GetComponentsInChildren<LevelTask>()) {
        // Optional tasks stay off the list, so their reports remove nothing from it. A level with
        // only optional tasks has an empty list and completes on the first report.
        if (!task->optional) tasks.emplace_back(task);
    }
    GameGUI::RegisterP("nextlevel", [this](const Args& a) { NextLevel(a); }, this);
    GameGUI::RegisterP("restartlevel", [this](const Args& a) { Restart(a); }, this);
}

void LevelManager::Start() {
    if (ui) ui->setitems(LevelQuests[static_cast<size_t>(level - 1)].tasks);
}

void LevelManager::Update() {
    if (completeOnResume_ && !done && Time::timeScale() > 0) ShowCompletion();
}

void LevelManager::TaskFinished(LevelTask* task) {
    LevelManager* m = instance.get();
    // Reports of a scene going away or of a quitting program never end a level.
    if (!m || Engine::Get().quitRequested() || !task) return;
    if (task->gameObject() && task->gameObject()->scene() != m->gameObject()->scene()) return;
    // The task may already be destroyed (an enemy plane reports as it goes): match the raw pointer.
    std::erase_if(m->tasks, [task](const Ref<LevelTask>& t) { return t.rawPointer() == task; });
    if (!m->tasks.empty() || m->done) return;
    // While time is stopped the completion is only noted; Update shows it once time runs again,
    // unless the level has failed by then.
    if (Time::timeScale() == 0) {
        m->completeOnResume_ = true;
        return;
    }
    m->ShowCompletion();
}

void LevelManager::ShowCompletion() {
    completeOnResume_ = false;
    if (Complete) {
        Complete->SetActive(true);
    } else {
        NavigationManager::SetActive("levelcomplete", true);
    }
    done = true;
    const std::string key = UnlockKey(level + 1);
    // Read before the key is written, since afterwards it would hold 1 and no reward would be
    // paid. Completing level 3 sets the key ending in "lvl4"; playing level 3 again finds it set
    // and pays nothing.
    bool firstTime = Settings::GetInt(key, 0) == 0;
    Settings::SetInt(key, 1);
    // The unlock rides on the reward's save; without a reward it is saved on its own.
    if (firstTime) {
        Money::AddMoney(1);
    } else if (!Settings::Save()) {
        Log::Error("LevelManager: the unlock of \"" + key + "\" could not be saved");
    }
    game::adcontrol::showlevelad();
}

void LevelManager::LevelFailed() {
    LevelManager* m = instance.get();
    if (!m || Engine::Get().quitRequested() || m->done) return;
    if (m->Failed) {
        m->Failed->SetActive(true);
    } else {
        NavigationManager::SetActive("levelfailed", true);
    }
    m->done = true;
    m->completeOnResume_ = false;
    ++sira;
    game::adcontrol::showlevelad();
}

void LevelManager::EnableTimer(float seconds) {
    if (Timer) {
        Timer->gameObject()->SetActive(true);
        Timer->text = TimerText(seconds);
    }
    // Only the slider's range is set here; its position comes with SetTimer.
    if (stimer) {
        stimer->gameObject()->SetActive(true);
        stimer->maxValue = seconds;
    }
}

void LevelManager::SetTimer(float seconds) {
    // Freezes the readout at its last value once the level has ended.
    if (done) return;
    if (Timer) Timer->text = TimerText(seconds);
    if (stimer) stimer->setValue(seconds);
}

void LevelManager::NextLevel(const Args&) { LoadNextLevel(); }

void LevelManager::Restart(const Args&) { RestartLevel(); }

void LevelManager::LoadNextLevel() {
    if (!HasLevel(level + 1)) {
        // The pack is finished: back to the menu, with no level chosen.
        int menu = GameManager::instance ? GameManager::instance->starter : 0;
        GameManager::level = -1;
        try {
            Engine::Get().LoadScene(menu);
        } catch (const LoadError& e) {
            Log::Error(std::string("LevelManager: cannot load the menu scene: ") + e.what());
        }
        return;
    }
    // Must be set before the reload: the new scene's manager reads it in Awake, unless `debug`
    // makes it keep its own level.
    GameManager::level = level + 1;
    ReloadScene();
}

void LevelManager::RestartLevel() {
    GameManager::level = level;
    ReloadScene();
}

void LevelManager::ReloadScene() {
    Scene& scene = Engine::Get().activeScene();
    // Scenes are loaded by build index, so one with a negative index has nothing to be reloaded
    // by.
    if (scene.buildIndex() < 0) {
        Log::Error("LevelManager: the scene \"" + scene.name() + "\" is not in the scene index and cannot be reloaded");
        return;
    }
    try {
        Engine::Get().LoadScene(scene.buildIndex());
    } catch (const LoadError& e) {
        Log::Error(std::string("LevelManager: cannot reload the level scene: ") + e.what());
    }
}

// Wipes every stored setting, so the level unlocks of all packs go too.
void LevelManager::ClearPrefs() {
    Settings::DeleteAll();
    if (!Settings::Save()) Log::Error("LevelManager: the cleared settings could not be saved");
    Money::RefreshAll();
}
