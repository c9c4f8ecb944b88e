#pragma once
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Value.h"

namespace tw {
class Text;
class Slider;
}
class LevelTask;
class QuestUI;

// Runs one numbered level of a level pack: child n-1 of this object is level n. It activates the
// chosen level's group, waits for every required task of it to finish, then unlocks the next level
// and pays the first time; any task may fail the level instead.
class LevelManager : public tw::Behaviour {
public:
    // One mission line: `format` with "{0}" replaced by `count`, shown by the panel item `key`.
    struct TQuest {
        std::string key;
        std::string format;
        int count = 0;
        static void Reflect(tw::FieldList<TQuest>& f) {
            f.Field("key", &TQuest::key).Field("format", &TQuest::format).Field("count", &TQuest::count);
        }
        // The line as shown: every "{0}" replaced by the count.
        std::string Text() const;
    };
    // The mission lines of one level.
    struct LQuest {
        std::vector<TQuest> tasks;
        static void Reflect(tw::FieldList<LQuest>& f) { f.Field("tasks", &LQuest::tasks); }
    };

    static void Reflect(tw::FieldList<LevelManager>& f);

    std::vector<tw::Ref<LevelTask>> tasks; // required tasks of the running level not finished yet
    static tw::Ref<LevelManager> instance;
    tw::Ref<tw::Text> Timer;
    tw::Ref<tw::Slider> stimer;
    tw::Ref<QuestUI> ui;
    tw::Ref<tw::GameObject> Complete;
    tw::Ref<tw::GameObject> Failed;
    tw::Ref<tw::Transform> wayarrow;
    std::vector<LQuest> LevelQuests; // entry n-1 holds the lines of level n
    tw::Ref<tw::Text> counter;
    bool done = false; // the level has completed or failed
    int level = 1;     // the running level, from 1
    bool debug = false; // play `level` as stored in the scene
    static int sira;    // level failures since the program started
    static int refusedLevel; // the last level asked for that this manager does not have, 0 before any

    static void TaskFinished(LevelTask* task);
    static void LevelFailed();
    void EnableTimer(float seconds); // seconds (s)
    void SetTimer(float seconds);    // seconds (s) left
    void NextLevel(const tw::Args& o = {});
    void LoadNextLevel();
    void Restart(const tw::Args& o = {});
    void RestartLevel();
    void ClearPrefs();

    // Whether `number` names a level group that has its mission lines.
    bool HasLevel(int number) const;
    // The unlock key of level `number` of the chosen pack.
    static std::string UnlockKey(int number);
    // The countdown readout text: the nearest whole number, at least three digits.
    static std::string TimerText(float seconds);

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void ShowCompletion();
    void ReloadScene();
    // A report emptied the list while the game was paused: complete on resume.
    bool completeOnResume_ = false;
};
