// The engine's rules, each pinned by a small scene.
#include <climits>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "core/AssetManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FrameTimes.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Random.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/particles/ParticleSystem.h"
#include "tests/support/Locale.h"
#include "tests/support/TestFolder.h"

using namespace tw;

namespace {
// Shared log of the hooks, in call order, that the tests compare with exact lists. SetUp empties
// it, and tests clear it again once their scene has settled, so a list holds just the calls under
// test.
std::vector<std::string> events;

void Note(const std::string& e) { events.push_back(e); }

// Records every hook it receives under its object's name.
class Recorder : public Behaviour {
public:
    // The name is read at call time, so a copy that keeps its original's name logs under that name
    // too.
    std::string label() const { return gameObject()->name; }
    void Awake() override { Note(label() + ".Awake"); }
    void OnEnable() override { Note(label() + ".OnEnable"); }
    void Start() override { Note(label() + ".Start"); }
    // Opt-in, because tests that run dozens of frames would otherwise bury the lifecycle hooks
    // under updates.
    void Update() override {
        if (recordUpdates) Note(label() + ".Update");
    }
    // Counted instead of noted: the fixed rate differs from the frame rate, so steps in the log
    // would make the expected lists depend on the ratio between the two.
    void FixedUpdate() override { ++fixedSteps; }
    void OnDisable() override { Note(label() + ".OnDisable"); }
    void OnDestroy() override { Note(label() + ".OnDestroy"); }
    void OnSceneLoaded(const Scene& s) override { Note(label() + ".Loaded:" + s.name()); }
    void OnHit(const Value& v) { Note(label() + ".hit:" + v.AsString()); }

    // The strings are the keys scene files use for these fields, and "hit" is the name SendMessage
    // looks up. Renaming one breaks the JSON texts and error messages expected below.
    static void Reflect(FieldList<Recorder>& f) {
        f.Field("speed", &Recorder::speed).Field("target", &Recorder::target).Field("tags", &Recorder::tags);
        f.Message("hit", &Recorder::OnHit);
    }
    bool recordUpdates = false;
    int fixedSteps = 0;
    float speed = 1;                 // (m/s)
    Ref<GameObject> target;
    std::vector<std::string> tags;
};

// Runs before everything else, like the game manager.
class First : public Recorder {
public:
    // A lower priority runs earlier: with -1000 this component's hooks come before those of the
    // plain recorders, wherever its object stands in the scene.
    static void Reflect(FieldList<First>& f) { f.Priority(-1000); }
};

// Differs from Idler by case alone. Both are registered below, so the registry has to tell type
// names apart by case.
class idler : public Behaviour {};

// A component with a field whose name is also the entry's "type" key.
class Shaped : public Behaviour {
public:
    // In a component entry the key "type" already picks the class, so a scene file has to set this
    // field inside a nested "fields" object.
    int type = 0;
    static void Reflect(FieldList<Shaped>& f) { f.Field("type", &Shaped::type); }
};
class Idler : public Behaviour {};

// A plain record, not a component. Its own Reflect lets a list of them be read as a field, and
// lets an error name the exact element, as in "Quests.tasks[0].count".
struct TaskRecord {
    std::string key;
    int count = 0;
    static void Reflect(FieldList<TaskRecord>& f) { f.Field("key", &TaskRecord::key).Field("count", &TaskRecord::count); }
};

class Quests : public Behaviour {
public:
    std::vector<TaskRecord> tasks;
    Color tint = Color::white();
    AnimationCurve curve;
    static void Reflect(FieldList<Quests>& f) {
        f.Field("tasks", &Quests::tasks).Field("tint", &Quests::tint).Field("curve", &Quests::curve);
    }
};

// Mono at 22050 Hz, so 2205 samples last 2205 / 22050 = 0.1 s, which is six frames at the sixty
// frames per second RunFrames steps by. The one-shot checks count on that length.
std::shared_ptr<AudioClip> Beep() {
    return AudioClip::FromSamples("beep", std::vector<int16_t>(2205, 1000), 1, 22050); // 0.1 s
}

// Plays the game's one-shot sound whenever it is enabled, like a car's horn.
class Horn : public Behaviour {
public:
    // The sound comes from OnEnable, so re-activating the object from another object's OnDestroy
    // makes a new sound object in the middle of an unload.
    void OnEnable() override { AssetManager::PlayClip(Beep(), transform()->position(), 1); }
};

// Makes something from one of its hooks as its scene goes.
class Farewell : public Behaviour {
public:
    // Each value names what is done and the hook it is done from. OnDisable handles one of them
    // and OnDestroy the other four.
    enum class Deed { OneShotOnDestroy, InstantiateOnDisable, ReactivateOnDestroy, ChildOnDestroy, KeepOnDestroy };
    Deed deed = Deed::OneShotOnDestroy;
    // Must be set before the hooks run for every deed except OneShotOnDestroy, because the others
    // dereference it without a check.
    Ref<GameObject> other;
    void OnDisable() override {
        if (deed == Deed::InstantiateOnDisable) Instantiate(*other);
    }
    void OnDestroy() override {
        switch (deed) {
        case Deed::OneShotOnDestroy: AssetManager::PlayClip(Beep(), Vector3(1, 2, 3), 1); break;
        case Deed::ReactivateOnDestroy: other->SetActive(true); break;
        // The new copy hangs under an object that is itself being destroyed, so it has to get its
        // closing hooks in the same unload.
        case Deed::ChildOnDestroy: Instantiate(*other, transform()); break;
        case Deed::KeepOnDestroy: DontDestroyOnLoad(Instantiate(*other)); break;
        // Already done in OnDisable; listed so that the switch covers every enumerator.
        case Deed::InstantiateOnDisable: break;
        }
    }
};
} // namespace

// Registration lets a scene file name the class in "type". Horn and the structs local to the tests
// are added through AddComponent alone and get by without it.
TW_COMPONENT(Recorder, Behaviour)
TW_COMPONENT(First, Recorder)
TW_COMPONENT(idler, Behaviour)
TW_COMPONENT(Idler, Behaviour)
TW_COMPONENT(Quests, Behaviour)
TW_COMPONENT(Shaped, Behaviour)
TW_COMPONENT(Farewell, Behaviour)

class EngineTest : public ::testing::Test {
protected:
    // The engine is one instance shared by the whole process, so each test starts from a reset
    // one. The log is cleared second, which also drops anything the reset itself might note.
    void SetUp() override {
        Engine::Reset();
        events.clear();
    }

    // Returns the path of the written file. The tests pass it to the loader and also expect load
    // errors to begin with it.
    std::string WriteScene(const std::string& name, const std::string& text) { return dir_.Write(name + ".json", text); }
    // Keeps the events that contain the text anywhere, in their original order. ".Start" therefore
    // picks one hook across objects, and "Spare." picks all hooks of one object.
    static std::vector<std::string> Only(const std::string& suffix) {
        std::vector<std::string> out;
        for (auto& e : events) {
            if (e.find(suffix) != std::string::npos) out.push_back(e);
        }
        return out;
    }
    Engine& engine() { return Engine::Get(); }
    TestFolder dir_{"engine"};
};

TEST_F(EngineTest, PriorityRunsFirstThenSceneOrderDepthFirst) {
    // Manager stands last in the file, so finding it first in the lists can come only from its
    // priority. The rest show depth-first order: A1, a child of A, comes before the next root B.
    std::string path = WriteScene("order", R"({ "name": "order", "objects": [
        { "name": "A", "components": [ { "type": "Recorder" } ],
          "children": [ { "name": "A1", "components": [ { "type": "Recorder" } ] } ] },
        { "name": "B", "components": [ { "type": "Recorder" } ] },
        { "name": "Manager", "components": [ { "type": "First" } ] } ] })");
    engine().LoadSceneNow(path);
    engine().RunFrames(1);
    EXPECT_EQ(Only(".Awake"), (std::vector<std::string>{"Manager.Awake", "A.Awake", "A1.Awake", "B.Awake"}));
    EXPECT_EQ(Only(".Start"), (std::vector<std::string>{"Manager.Start", "A.Start", "A1.Start", "B.Start"}));
}

TEST_F(EngineTest, ActivatingRunsCreationHooksAtOnceAndStartBeforeFirstUpdate) {
    GameObject* a = GameObject::Create("A");
    // Switched off before the component is added, so that adding it sets off no hooks and
    // activation is what triggers them.
    a->SetActive(false);
    auto* ra = a->AddComponent<Recorder>();
    ra->recordUpdates = true;
    GameObject* b = GameObject::Create("B");
    b->SetActive(false);
    b->AddComponent<Recorder>()->recordUpdates = true;
    EXPECT_TRUE(events.empty()) << "an inactive object gets no hooks";
    // Activated in the reverse of creation order. Otherwise enable order and creation order would
    // be the same and the last check could not tell them apart.
    b->SetActive(true);
    a->SetActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"B.Awake", "B.OnEnable", "A.Awake", "A.OnEnable"}));
    events.clear();
    engine().RunFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"B.Start", "A.Start", "A.Update", "B.Update"}))
        << "first-frame steps in enable order, updates in creation order";
}

TEST_F(EngineTest, SceneLoadHappensAtFrameEndThenLoadedNotificationThenStart) {
    std::string next = WriteScene("next", R"({ "name": "next", "objects": [
        { "name": "N", "components": [ { "type": "Recorder" } ] } ] })");
    GameObject* keep = GameObject::Create("Keep");
    keep->AddComponent<Recorder>();
    // Moves Keep out of the scene about to be unloaded. It must get the loaded notification but no
    // OnDisable or OnDestroy.
    DontDestroyOnLoad(keep);
    GameObject* old = GameObject::Create("Old");
    auto* loader = old->AddComponent<Recorder>();
    loader->recordUpdates = true;
    // Uses up the first-frame hooks of Keep and Old, so that the log cleared next holds nothing
    // but the load.
    engine().RunFrames(1);
    events.clear();
    // Asks for the load from inside Update. "requested" is noted after the call returns, so its
    // place before "Old.OnDisable" proves that LoadScene merely queues the change.
    struct LoadInUpdate : Behaviour {
        std::string path;
        void Update() override {
            Engine::Get().LoadScene(path);
            Note("requested");
        }
    };
    old->AddComponent<LoadInUpdate>()->path = next;
    // The first frame ends with the scene change; the second gives N its Start. Old.Update appears
    // once because Old is gone before the second frame.
    engine().RunFrames(2);
    // The notification goes to kept and new objects alike, after the new scene's Awake and
    // OnEnable and before its Start.
    EXPECT_EQ(events, (std::vector<std::string>{"Old.Update", "requested", "Old.OnDisable", "Old.OnDestroy",
                                                "N.Awake", "N.OnEnable", "Keep.Loaded:next", "N.Loaded:next",
                                                "N.Start"}));
    EXPECT_EQ(engine().activeScene().name(), "next");
    EXPECT_NE(GameObject::Find("Keep"), nullptr);
    EXPECT_EQ(GameObject::Find("Old"), nullptr);

    // A destroy still pending when a scene is loaded outside the frame is done by the unload.
    Destroy(GameObject::Find("N"));
    // No frame has run since Destroy, so N is still waiting to go when the unload reaches it. The
    // N found afterwards is the one built from the file again.
    engine().LoadSceneNow(next);
    engine().RunFrames(1);
    EXPECT_NE(GameObject::Find("N"), nullptr);

    // So is one done at once, whose object has already left the scene's roots.
    GameObject::Find("N")->GetComponent<Recorder>()->recordUpdates = true;
    // The N built by the next load has recordUpdates off, so an "N.Update" in the list below could
    // only come from this old one.
    DestroyImmediate(GameObject::Find("N"));
    // Cleared after the immediate destroy, whose own hooks are thereby dropped. The "N.OnDestroy"
    // expected next thus belongs to the load.
    events.clear();
    engine().LoadSceneNow(next);
    engine().RunFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"N.OnDestroy", "N.Awake", "N.OnEnable", "Keep.Loaded:next",
                                                "N.Loaded:next", "N.Start"}))
        << "the freed one is never called again";
}

TEST_F(EngineTest, WhatAGoingScenesHooksMakeJoinsTheNextSceneOrGoesWithItsParent) {
    using Deed = Farewell::Deed;
    // What a surviving copy should see: it wakes while the old scene is going, then is told of the
    // new scene and started along with it.
    const std::vector<std::string> woken = {"Spare.Awake", "Spare.OnEnable", "Spare.Loaded:next", "Spare.Start"};
    struct Case {
        const char* what;
        Deed deed;
        const char* made;  // the object left after the load, or nullptr when it went with its parent
        bool persistent;   // in the scene that survives loads, else in the loaded one
        std::vector<std::string> spare; // the hooks the copy of the template got
    };
    // "One Shoot" is the name of the object that PlayClip makes. The two sound cases expect no
    // Spare hooks because they copy no template.
    const std::vector<Case> cases = {
        {"one-shot sound", Deed::OneShotOnDestroy, "One Shoot", false, {}},
        {"copy of a template", Deed::InstantiateOnDisable, "Spare", false, woken},
        {"kept car re-activated, playing its horn", Deed::ReactivateOnDestroy, "One Shoot", false, {}},
        {"copy under the going object", Deed::ChildOnDestroy, nullptr, false,
         {"Spare.Awake", "Spare.OnEnable", "Spare.OnDisable", "Spare.OnDestroy"}},
        {"copy kept across loads", Deed::KeepOnDestroy, "Spare", true, woken},
    };
    // Spare is a template of the scene being left, so the copying deeds read from a scene that is
    // already on its way out.
    std::string leaving = WriteScene("leaving", R"({ "name": "leaving",
        "objects": [ { "name": "Leaving", "components": [ { "type": "Farewell" } ] } ],
        "templates": [ { "name": "Spare", "components": [ { "type": "Recorder" } ] } ] })");
    std::string next = WriteScene("next", R"({ "name": "next", "objects": [
        { "name": "N", "components": [ { "type": "Recorder" } ] } ] })");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::Reset();
        GameObject* car = GameObject::Create("Car");
        // Inactive while Horn is added, so the car stays silent until the deed re-activates it.
        // Being kept across loads, it is still there when the old scene's OnDestroy runs.
        car->SetActive(false);
        car->AddComponent<Horn>();
        DontDestroyOnLoad(car);
        engine().LoadSceneNow(leaving);
        auto* farewell = engine().FindObjectOfType<Farewell>();
        farewell->deed = c.deed;
        // The template has to come from FindTemplate, because GameObject::Find does not see
        // templates. The one-shot deed ignores this reference.
        farewell->other = c.deed == Deed::ReactivateOnDestroy ? car : engine().activeScene().FindTemplate("Spare");
        // Lets the leaving scene finish its first frame before the log is cleared, so that what
        // remains comes from the load.
        engine().RunFrames(1);
        events.clear();

        engine().LoadScene(next);
        // The scene changes at the end of the first of these frames. The two after it take about
        // 0.033 s of the 0.1 s clip, so a sound that joined the new scene must still be playing at
        // the checks.
        engine().RunFrames(3);
        EXPECT_EQ(Only("Spare."), c.spare);
        // The copy went with its parent: it woke and was torn down within the unload, without a
        // loaded notification or a Start.
        if (!c.made) {
            EXPECT_EQ(GameObject::Find("Spare"), nullptr);
            continue;
        }
        GameObject* made = GameObject::Find(c.made);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->scene(), c.persistent ? &engine().persistentScene() : &engine().activeScene());
        // True for the sound cases alone, since copies of Spare carry no AudioSource.
        if (auto* sound = made->GetComponent<AudioSource>()) {
            EXPECT_TRUE(sound->isPlaying()) << "it starts with the scene it joined";
            // Together with the two frames before, this makes eight frames or 0.133 s, past the
            // clip's 0.1 s.
            engine().RunFrames(6);
            EXPECT_EQ(GameObject::Find(c.made), nullptr) << "and is gone after its clip";
        }
    }
}

TEST_F(EngineTest, InstantiateCopiesTreeRemapsInnerReferencesAndDefersStart) {
    GameObject* outside = GameObject::Create("Outside");
    GameObject* mold = GameObject::Create("Mold");
    GameObject* child = GameObject::Create("Child");
    child->transform().SetParent(&mold->transform());
    child->transform().setLocalPosition({0, 2, 0});
    auto* r = mold->AddComponent<Recorder>();
    // Mold points at its own child, and the child below points at an object outside the tree.
    // Copying must treat the two kinds of reference differently.
    r->target = child;
    r->speed = 7;
    auto* rc = child->AddComponent<Recorder>();
    rc->target = outside;
    GameObject* hidden = GameObject::Create("Hidden");
    hidden->SetActive(false);
    // The originals get their first-frame hooks here. They share names with the copies, so
    // leftovers in the log would be mistaken for the copies' hooks.
    engine().RunFrames(1);
    events.clear();

    struct Spawner : Behaviour {
        Ref<GameObject> mold, hidden, made, madeHidden;
        void Update() override {
            // Two frames are run, and without this guard the second would make another copy and
            // replace the references checked below.
            if (made) return;
            made = Instantiate(*mold, Vector3(5, 0, 0), Quaternion::identity());
            // Marks the point where Instantiate has returned, to show which hooks ran inside the
            // call.
            Note("instantiated");
            made->GetComponent<Recorder>()->speed = 42; // before its Start
            madeHidden = Instantiate(*hidden);
        }
    };
    auto* s = GameObject::Create("S")->AddComponent<Spawner>();
    s->mold = mold;
    s->hidden = hidden;
    engine().RunFrames(2);
    GameObject* copy = s->made.get();
    ASSERT_NE(copy, nullptr);
    // The log runs Mold.Awake, Mold.OnEnable, Child.Awake, Child.OnEnable, "instantiated", and
    // then the Starts. The indexes 0, 2 and 4 used here follow from that.
    EXPECT_EQ(Only("Awake")[0], "Mold.Awake");
    EXPECT_EQ(events[2], "Child.Awake") << "the whole tree exists before creation hooks";
    EXPECT_EQ(events[4], "instantiated") << "Start waits until after the caller's hook";
    auto* cr = copy->GetComponent<Recorder>();
    // The original's speed is 7, so 42 shows that a value set right after Instantiate is still
    // there once Start has run.
    EXPECT_EQ(cr->speed, 42);
    ASSERT_EQ(copy->transform().childCount(), 1);
    GameObject* copyChild = copy->transform().GetChild(0)->gameObject();
    EXPECT_EQ(cr->target.get(), copyChild) << "a reference inside the tree points into the copy";
    EXPECT_EQ(copyChild->GetComponent<Recorder>()->target.get(), outside) << "one outside is kept";
    // The copy stands unrotated at (5, 0, 0) and the child keeps its local (0, 2, 0), which gives
    // (5, 2, 0).
    EXPECT_TRUE(copyChild->transform().position().ApproxEqual({5, 2, 0}));
    EXPECT_FALSE(s->madeHidden->activeSelf()) << "a copy keeps the original's own active flag";
}

TEST_F(EngineTest, DestroyIsDeferredButAbsentAtOnceAndDelayedInScaledTime) {
    GameObject* a = GameObject::Create("A");
    a->AddComponent<Recorder>();
    GameObject* kid = GameObject::Create("Kid");
    kid->transform().SetParent(&a->transform());
    // Taken while both objects live, to show that a Ref turns empty when Destroy is called, before
    // the object is actually removed.
    Ref<GameObject> ra = a, rk = kid;
    engine().RunFrames(1);
    events.clear();
    Destroy(a);
    EXPECT_FALSE(ra) << "a Ref reads empty at once";
    EXPECT_FALSE(rk) << "children go with their parent";
    EXPECT_EQ(GameObject::Find("A"), nullptr);
    EXPECT_TRUE(events.empty()) << "hooks wait for the end of the frame";
    // The hooks and the removal happen at the end of this frame. Kid has no Recorder, so A's two
    // hooks are all there is to see.
    engine().RunFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"A.OnDisable", "A.OnDestroy"}));

    GameObject* b = GameObject::Create("B");
    Ref<GameObject> rb = b;
    // Half a second of scaled time is 30 frames at full speed.
    Destroy(b, 0.5f);
    Time::setTimeScale(0);
    // A full real second, twice the delay, so a countdown running on real time would have removed
    // B by now.
    engine().RunFrames(60);
    EXPECT_TRUE(rb) << "a delayed destroy stands still while paused";
    Time::setTimeScale(1);
    // 29 frames are 0.483 s, just short of the delay. The two further frames below reach 0.517 s,
    // so the test holds whether rounding puts the end in frame 30 or 31.
    engine().RunFrames(29);
    EXPECT_TRUE(rb);
    engine().RunFrames(2);
    EXPECT_FALSE(rb);
}

namespace {
// The counter shows how far the routine got: 1 on starting, 2 after the wait, 3 one frame later.
// It is a pointer to a local of the test, which must outlive the routine.
Routine Steps(int* counter, float wait) {
    ++*counter; // before the first wait: runs synchronously
    co_await Wait{wait};
    ++*counter;
    co_await NextFrame{};
    ++*counter;
}
// Adds 10 and Parent adds 100, so the total tells which of the two has finished.
Routine Child(int* c) {
    co_await NextFrame{};
    *c += 10;
}
Routine Parent(int* c) {
    co_await Child(c);
    *c += 100;
}
} // namespace

TEST_F(EngineTest, RoutinesWaitAndStopWithTheirObject) {
    GameObject* go = GameObject::Create("R");
    auto* r = go->AddComponent<Recorder>();
    int zero = 0;
    r->StartRoutine(Steps(&zero, 0));
    EXPECT_EQ(zero, 1) << "runs up to its first wait at once";
    engine().RunFrames(1);
    EXPECT_EQ(zero, 2) << "a wait of zero still yields one frame";
    engine().RunFrames(1);
    EXPECT_EQ(zero, 3);

    int timed = 0;
    r->StartRoutine(Steps(&timed, 0.5f));
    // The wait of 0.5 s equals 30 frames, so after 29 the counter still stands at 1 and the next
    // frame resumes the routine.
    engine().RunFrames(29);
    EXPECT_EQ(timed, 1);
    engine().RunFrames(1);
    EXPECT_EQ(timed, 2) << "resumes in the frame whose game time reaches the wait";

    int nested = 0;
    r->StartRoutine(Parent(&nested));
    // One frame ends Child's wait and carries on into Parent: 10 + 100 = 110. Had Parent needed a
    // frame of its own, the count would be 10 here.
    engine().RunFrames(1);
    EXPECT_EQ(nested, 110) << "a finished child resumes its parent in the same step";

    int stopped = 0;
    r->StartRoutine(Steps(&stopped, 0.1f));
    // Switched off and on again while the routine is inside its wait. Coming back must not revive
    // it: the 30 frames below are 0.5 s, five times the wait, and the counter stays at 1.
    go->SetActive(false);
    go->SetActive(true);
    engine().RunFrames(30);
    EXPECT_EQ(stopped, 1) << "deactivation stops the routine";

    int disabledOnly = 0;
    r->StartRoutine(Steps(&disabledOnly, 0.1f));
    // The object stays active here, so the routine runs through all three stages although its
    // component is disabled.
    r->setEnabled(false);
    engine().RunFrames(30);
    EXPECT_EQ(disabledOnly, 3) << "disabling the component alone does not";
}

TEST_F(EngineTest, TimeScaleZeroStopsFixedStepsAndScaledTimeOnly) {
    auto* r = GameObject::Create("R")->AddComponent<Recorder>();
    // Sixty frames of 1/60 s make one second of game time, which also sets the unscaled clock to 1
    // s for the sum checked below.
    engine().RunFrames(60);
    EXPECT_EQ(r->fixedSteps, 50) << "one second is fifty fixed steps";
    int scaled = 0, real = 0, invoked = 0;
    struct Probe : Behaviour {
        // Starts at -1, a value no frame delivers, so reading 0 later proves that Update did run
        // while time stood still.
        float lastDelta = -1;
        void Update() override { lastDelta = Time::deltaTime(); }
    };
    auto* probe = r->gameObject()->AddComponent<Probe>();
    // Captures nothing and takes the counter as a parameter. Parameters are copied into the
    // coroutine's frame, while captures live in the lambda object and would be lost if that went
    // first.
    auto realWait = [](int* c) -> Routine {
        co_await WaitRealtime{0.25f};
        ++*c;
    };
    // Set before the waits begin, so all three start in stopped time and just the real-time one
    // can finish.
    Time::setTimeScale(0);
    r->StartRoutine(Steps(&scaled, 0.25f));
    r->StartRoutine(realWait(&real));
    r->Invoke([&] { ++invoked; }, 0.1f);
    engine().RunFrames(60);
    EXPECT_EQ(r->fixedSteps, 50);
    EXPECT_EQ(probe->lastDelta, 0);
    // The 1 comes from the part before the first wait, which runs when the routine is started; the
    // scaled wait itself has not ended.
    EXPECT_EQ(scaled, 1);
    EXPECT_EQ(real, 1);
    EXPECT_EQ(invoked, 0);
    // One second at full speed plus one paused second: the unscaled clock ignores the time scale.
    EXPECT_NEAR(Time::unscaledTime(), 2.0f, 1e-4f);
    Time::setTimeScale(1);
    // 20 frames are 0.333 s, past both the 0.1 s call and the 0.25 s wait. The routine may already
    // have taken its last step too, hence "at least 2".
    engine().RunFrames(20);
    EXPECT_EQ(invoked, 1);
    EXPECT_GE(scaled, 2);
}

TEST_F(EngineTest, FrameGameTimeIsCappedAtAThirdOfASecond) {
    // A single frame of two real seconds. Game time moves on by no more than 1/3 s, while the
    // unscaled clock takes the whole two seconds.
    engine().Frame(2.0);
    EXPECT_NEAR(Time::deltaTime(), 1.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(Time::time(), 1.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(Time::unscaledTime(), 2.0f, 1e-6f);
}

TEST_F(EngineTest, SendMessageReachesDeclaredHandlersOnly) {
    GameObject* go = GameObject::Create("M");
    go->AddComponent<Recorder>();
    // Declares no message at all, so both sends also pass over a component without a handler. A
    // message that nobody handles is no error.
    go->AddComponent<idler>();
    go->SendMessage("hit", Value(2.5f));
    go->SendMessage("nobody");
    EXPECT_EQ(Only("hit"), (std::vector<std::string>{"M.hit:2.5"}));
}

TEST_F(EngineTest, NumbersAsTextUseThePointUnderAnyLocale) {
    // 0.7f has to come out as "0.7", not as its nearest binary value 0.699999988. Under a locale
    // with a decimal comma, locale-aware formatting would give "0,7" instead.
    auto check = [](const std::string& when) {
        EXPECT_EQ(Value(0.7f).AsString(), "0.7") << when;
        EXPECT_EQ(FormatFloat(-12.25f), "-12.25") << when;
    };
    check("C locale");
    ASSERT_TRUE(std::setlocale(LC_ALL, "C.UTF-8")) << "glibc has C.UTF-8 built in";
    check("C.UTF-8 locale");
    // Back to the plain locale before the German one is tried, so a skipped German case does not
    // leave C.UTF-8 set for later tests.
    std::setlocale(LC_ALL, "C");
    GermanLocale german(dir_.path());
    if (!german.active()) GTEST_SKIP() << "German case not run: " << german.reason();
    // The C and C++ libraries keep separate locales, so text made through streams needs the switch
    // as well.
    german.AlsoForStreams();
    check("locale " + german.name());
}

TEST_F(EngineTest, LookupsSkipInactiveUnlessAskedAndNeverSeeTemplates) {
    // On, Off and Mold all carry the tag Player, and each differs in one way: active, inactive,
    // template. A lookup that returns the wrong set shows up in the counts.
    std::string path = WriteScene("find", R"({ "name": "find",
        "objects": [ { "name": "On", "tag": "Player", "components": [ { "type": "Recorder" } ] },
                     { "name": "Off", "active": false, "tag": "Player", "components": [ { "type": "Idler" } ] } ],
        "templates": [ { "name": "Mold", "tag": "Player", "components": [ { "type": "Idler" }, { "type": "Recorder" } ] } ] })");
    engine().LoadSceneNow(path);
    engine().RunFrames(1);
    EXPECT_FALSE(Only("On.Start").empty());
    EXPECT_TRUE(Only("Mold.").empty()) << "templates get no hooks";
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player").size(), 1u);
    EXPECT_EQ(engine().FindObjectOfType<Idler>(), nullptr);
    // Asking for inactive objects adds Off's Idler. The count stays at 1 because the template's
    // Idler is left out even then.
    EXPECT_EQ(engine().FindObjectsOfType<Idler>(true).size(), 1u);
    EXPECT_EQ(GameObject::Find("Mold"), nullptr);
    EXPECT_NE(engine().activeScene().FindTemplate("Mold"), nullptr);

    // "templates/Name" picks the template over a scene object of the same name.
    std::string both = WriteScene("both", R"({ "name": "both",
        "objects": [ { "name": "Car" },
                     { "name": "Picker", "components": [ { "type": "Recorder", "target": { "ref": "templates/Car" },
                                                           "tags": [] } ] },
                     { "name": "Plain", "components": [ { "type": "Recorder", "target": { "ref": "Car" } } ] } ],
        "templates": [ { "name": "Car" } ] })");
    engine().LoadSceneNow(both);
    EXPECT_TRUE(GameObject::Find("Picker")->GetComponent<Recorder>()->target->isTemplate());
    EXPECT_FALSE(GameObject::Find("Plain")->GetComponent<Recorder>()->target->isTemplate());
    WriteContext ctx;
    // Written back with its prefix, so that reading it again picks the template. A bare "Car"
    // would lead to the scene object.
    EXPECT_EQ(Codec<Ref<GameObject>>::Write(GameObject::Find("Picker")->GetComponent<Recorder>()->target, ctx)["ref"],
              "templates/Car");
}

TEST_F(EngineTest, SceneFileFieldsRecordsAndReferences) {
    // Levels refers to "Canvas/Win", which comes later in the file and is inactive. References can
    // therefore be resolved only after all objects exist, and active state must not matter.
    std::string path = WriteScene("fields", R"({ "name": "fields", "objects": [
        { "name": "Levels", "position": [1, 2, 3], "rotation": [0, 90, 0], "layer": "Water",
          "components": [ { "type": "Recorder", "speed": 3.5, "target": { "ref": "Canvas/Win" }, "tags": ["a", "b"] },
                          { "type": "Quests", "enabled": false, "tint": [1, 0, 0],
                            "tasks": [ { "key": "time", "count": 60 } ],
                            "curve": { "keys": [[0, 0, 1, 1], [1, 1, 1, 1]] } } ] },
        { "name": "Canvas", "components": [ { "type": "Shaped", "fields": { "type": 2 } } ],
          "children": [ { "name": "Win", "active": false } ] } ] })");
    engine().LoadSceneNow(path);
    GameObject* levels = GameObject::Find("Levels");
    ASSERT_NE(levels, nullptr);
    auto* r = levels->GetComponent<Recorder>();
    EXPECT_EQ(r->speed, 3.5f);
    EXPECT_EQ(r->target->path(), "Canvas/Win");
    EXPECT_EQ(r->tags, (std::vector<std::string>{"a", "b"}));
    auto* q = levels->GetComponent<Quests>();
    EXPECT_FALSE(q->enabled());
    ASSERT_EQ(q->tasks.size(), 1u);
    EXPECT_EQ(q->tasks[0].count, 60);
    // The file gives three numbers; the missing alpha is read as 1.
    EXPECT_EQ(q->tint, Color(1, 0, 0, 1));
    // The keys run from (0, 0) to (1, 1) with slopes of 1, which is a straight line, so halfway
    // along the value is 0.5.
    EXPECT_NEAR(q->curve.Evaluate(0.5f), 0.5f, 1e-5f);
    // The file names the layer and the object holds its number.
    EXPECT_EQ(levels->layer(), 4);
    EXPECT_EQ(GameObject::Find("Canvas")->GetComponent<Shaped>()->type, 2) << "clashing names go under \"fields\"";
    // A turn of 90 degrees about the vertical axis brings forward round to +X, which pins both the
    // unit (degrees) and the direction of the turn.
    EXPECT_TRUE(levels->transform().forward().ApproxEqual(Vector3::right(), 1e-5f));
}

TEST_F(EngineTest, BadSceneFilesNameFileObjectAndField) {
    // The objects text is spliced in as the value of "objects" in a scene. Every entry of mustSay
    // has to appear somewhere in the error message.
    struct Case {
        const char* what;
        const char* objects;
        std::vector<std::string> mustSay;
    };
    std::vector<Case> cases = {
        {"unknown type", R"([{ "name": "A", "children": [ { "name": "B", "components": [ { "type": "Nope" } ] } ] }])",
         {"object \"A/B\"", "field \"type\"", "unknown component type \"Nope\""}},
        {"case matters", R"([{ "name": "A", "components": [ { "type": "BOT" } ] }])", {"\"BOT\""}},
        {"misspelt field", R"([{ "name": "A", "components": [ { "type": "Recorder", "sped": 1 } ] }])",
         {"object \"A\"", "field \"Recorder.sped\"", "unknown field"}},
        {"wrong type", R"([{ "name": "A", "components": [ { "type": "Recorder", "speed": "fast" } ] }])",
         {"field \"Recorder.speed\"", "expected a number", "a string"}},
        {"record field", R"([{ "name": "A", "components": [ { "type": "Quests", "tasks": [ { "count": 1.5 } ] } ] }])",
         {"field \"Quests.tasks[0].count\"", "expected an integer"}},
        {"dangling ref", R"([{ "name": "A", "components": [ { "type": "Recorder", "target": { "ref": "Gone" } } ] }])",
         {"field \"Recorder.target\"", "no object at path \"Gone\""}},
        {"unknown object key", R"([{ "name": "A", "posiiton": [0, 0, 0] }])", {"object \"A\"", "field \"posiiton\""}},
        {"bad vector", R"([{ "name": "A", "position": [0, 0] }])", {"field \"position\"", "[x, y, z]"}},
    };
    for (const Case& c : cases) {
        std::string path = WriteScene("bad", std::string(R"({ "name": "bad", "objects": )") + c.objects + "}");
        try {
            engine().LoadSceneNow(path);
            // Reached only if the load did not throw, which is itself a failure.
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const LoadError& e) {
            std::string msg = e.what();
            // rfind with position 0 can match at the very start alone, so this checks that the
            // message begins with the file's path.
            EXPECT_EQ(msg.rfind(path, 0), 0u) << c.what << ": " << msg;
            EXPECT_EQ(msg.find('\n'), std::string::npos) << "one line";
            for (const std::string& s : c.mustSay) EXPECT_NE(msg.find(s), std::string::npos) << c.what << ": " << msg;
        }
    }
    std::string syntax = WriteScene("syntax", "{ \"name\": \"x\",\n  \"objects\": [ , ] }");
    try {
        engine().LoadSceneNow(syntax);
        ADD_FAILURE() << "bad JSON loaded";
    } catch (const LoadError& e) {
        EXPECT_NE(std::string(e.what()).find(syntax + ":2:"), std::string::npos) << e.what();
    }
    // No load in this test succeeded, so the scene is still the one a reset engine starts with.
    // The file must be checked before the old scene is let go.
    EXPECT_EQ(engine().activeScene().name(), "Untitled") << "a failed load keeps the current scene";
}

TEST_F(EngineTest, HostileSceneFilesAreRefusedInOneLineNamingTheFile) {
    // Built from the outside in: prepending each level would copy the whole string every time.
    std::string deepKids;
    // Opens 60000 objects, each the single child of the one before; the innermost has no children,
    // and the second loop closes them all. The loader has to refuse such depth instead of
    // recursing until the stack runs out.
    for (int i = 0; i < 60000; ++i) deepKids += R"({"name": "c", "children": [)";
    deepKids += R"({"name": "c"})";
    for (int i = 0; i < 60000; ++i) deepKids += "]}";
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> mustSay;
    };
    const std::vector<Case> cases = {
        {"number too large", R"({"objects": [{"name": "A", "position": [1e400, 0, 0]}]})", {"number overflow"}},
        {"top-level array", "[1, 2]", {"expected a scene object", "an array"}},
        {"name not a string", R"({"name": 5, "objects": []})", {"field \"name\"", "expected a string"}},
        {"NUL in a key", "{\"objects\": [{\"name\": \"A\", \"bad\\u0000key\\nx\": 1}]}", {"bad\\u0000key\\u000ax", "unknown key"}},
        {"entry not an object", R"({"objects": [{"name": "a"}, 5]})", {"objects[1]", "expected an object"}},
        {"long clip name", R"({"objects": [{"name": "A", "components": [{"type": "AudioSource", "clip": ")" +
                               std::string(300, 'x') + R"("}]}]})",
         {"object \"A\"", "AudioSource.clip"}},
        {"deep arrays", R"({"objects": [{"name": "A", "position": )" + std::string(100000, '[') +
                            std::string(100000, ']') + "}]}",
         {"nested more than"}},
        {"deep children", R"({"objects": [)" + deepKids + "]}", {"nested more than"}},
        // Names from the file are cut short (the object's path keeps its end).
        {"long object name", R"({"objects": [{"name": ")" + std::string(5000, 'N') + R"(", "position": "up"}]})",
         {"object \"..." + std::string(160, 'N') + "\"", "field \"position\""}},
        {"long type name", R"({"objects": [{"name": "a", "components": [{"type": ")" + std::string(5000, 'T') + R"("}]}]})",
         {"unknown component type", "..."}},
    };
    for (const Case& c : cases) {
        std::string path = WriteScene("hostile", c.text);
        try {
            engine().LoadSceneNow(path);
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const LoadError& e) {
            std::string msg = e.what();
            EXPECT_EQ(msg.rfind(path, 0), 0u) << c.what << ": " << msg;
            EXPECT_EQ(msg.find('\n'), std::string::npos) << c.what << ": one line";
            // Some of these files hold names of 5000 characters, so this holds only if the message
            // cuts them.
            EXPECT_LT(msg.size(), 1000u) << c.what;
            for (const std::string& s : c.mustSay) EXPECT_NE(msg.find(s), std::string::npos) << c.what << ": " << msg;
        } catch (const std::exception& e) {
            // An exception of another type, such as one let through from the JSON parser, is
            // reported under the case's name and the remaining cases still run.
            ADD_FAILURE() << c.what << ": not a load error: " << e.what();
        }
    }
}

TEST_F(EngineTest, BackgroundLoadReportsProgressAndActivatesWhenAllowed) {
    std::filesystem::create_directories(dir_ / "scenes");
    // The position in "scenes" is the build index: a.json is 0 and b.json is 1. Layer names are
    // keyed by their number, written as text.
    dir_.Write("scenes/index.json", R"({ "scenes": ["a.json", "b.json"], "layers": { "8": "Player" } })");
    dir_.Write("scenes/a.json", R"({ "name": "a", "objects": [] })");
    dir_.Write("scenes/b.json", R"({ "name": "b", "objects": [ { "name": "InB" } ] })");
    // The root has to be set before the reload, which looks for the index beneath it.
    Assets::SetRoot(dir_.path().string());
    SceneIndex::Reload();
    EXPECT_EQ(Layers::NameToLayer("Player"), 8);
    engine().LoadSceneNow(0);
    auto op = engine().LoadSceneAsync(1);
    // Set before any frame runs, so the load cannot activate before the test has seen it waiting.
    op->allowSceneActivation = false;
    // Headless frames pass far faster than a file loads, so each turn sleeps 1 ms to let the
    // background work get on. The limit of 2000 turns makes a stuck load fail at the check below
    // instead of hanging.
    for (int i = 0; i < 2000 && op->progress() < 0.9f; ++i) {
        engine().RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // 0.9 means loaded but held back; the rest of the progress belongs to activation.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_EQ(engine().activeScene().name(), "a");
    op->allowSceneActivation = true;
    // With permission given, one frame is enough to finish and switch scenes.
    engine().RunFrames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(engine().activeScene().name(), "b");
    EXPECT_EQ(engine().activeScene().buildIndex(), 1);
    EXPECT_NE(GameObject::Find("InB"), nullptr);

    // Headless runs wait for the file at the end of the asking frame, so they repeat exactly.
    engine().waitForBackgroundLoads = true;
    auto again = engine().LoadSceneAsync(0);
    // With the wait switched on a single frame must do, with no polling as above.
    engine().RunFrames(1);
    EXPECT_TRUE(again->isDone());
    EXPECT_EQ(engine().activeScene().name(), "a");
}

TEST(RandomTest, ASeedGivesOneStreamOnEveryMachineAndAFreshEngineStartsItOver) {
    // Five draws from 0 to 999, the upper end being exclusive. Comparing whole lists makes a
    // chance match between two seeds very unlikely.
    auto draws = [] {
        std::vector<int> out;
        for (int i = 0; i < 5; ++i) out.push_back(Random::Range(0, 1000));
        return out;
    };
    Random::InitState(1);
    std::vector<int> one = draws();
    // Pinned: the stream and the range mapping are ours, not the library's distributions.
    EXPECT_EQ(one, (std::vector<int>{845, 139, 124, 368, 263}));
    Random::InitState(2);
    EXPECT_NE(draws(), one);
    Random::InitState(1);
    // Moves the stream on by one draw, so equal numbers after the reset can come only from a
    // stream that was started over.
    Random::value();
    Engine::Reset();
    EXPECT_EQ(draws(), one) << "a reset engine draws the same numbers again";
}

TEST(RandomTest, RangesKeepTheirEnds) {
    Random::InitState(7);
    struct IntCase {
        int min, max; // max exclusive
    };
    // The last range spans 2^32 - 1 values, more than an int can hold, so the mapping in Random
    // must work out the width in a larger or unsigned type.
    for (const IntCase& c : std::vector<IntCase>{{0, 3}, {-2, 2}, {100, 1000}, {INT_MIN, INT_MAX}}) {
        std::set<int> seen;
        for (int i = 0; i < 3000; ++i) {
            int v = Random::Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        // Widened before subtracting, since INT_MAX - INT_MIN overflows an int. Only the ranges of
        // 3 and 4 values are checked for completeness; 3000 draws would not cover the larger ones
        // reliably.
        if (c.max - int64_t(c.min) <= 4) {
            EXPECT_EQ(seen.size(), size_t(c.max - c.min)) << "every value is drawn";
        }
    }
    EXPECT_EQ(Random::Range(5, 5), 5) << "an empty range gives its start";
    // A range whose end lies below its start is treated like an empty one and gives the start.
    EXPECT_EQ(Random::Range(5, 2), 5);

    // Both begin well inside the limits tested below, so only real draws can bring them near -1
    // and 1.
    float lo = 1, hi = 0;
    for (int i = 0; i < 3000; ++i) {
        float v = Random::Range(-1.0f, 1.0f);
        ASSERT_GE(v, -1.0f);
        // Unlike the int version, the float range may return its upper end.
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_LT(lo, -0.99f);
    EXPECT_GT(hi, 0.99f);
    EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);

    bool spread = false;
    for (int i = 0; i < 1000; ++i) {
        Vector3 p = Random::insideUnitSphere();
        ASSERT_LE(p.sqrMagnitude(), 1.0f);
        // A squared length above 0.8 is a radius above about 0.89. It shows that points reach the
        // outer part of the sphere and do not crowd round the centre.
        spread = spread || p.sqrMagnitude() > 0.8f;
    }
    EXPECT_TRUE(spread);
}

TEST(RandomTest, ParticleSystemsWithoutASeedDrawOneAndSeededOnesKeepTheirOwnStream) {
    // The first velocities of two sprays side by side, the second with randomSeed `seed`.
    auto sprays = [](int seed, int drawsBefore) {
        Engine::Reset();
        for (int i = 0; i < drawsBefore; ++i) Random::value();
        std::vector<Vector3> out;
        // A randomSeed of 0 stands for "no seed", so passing 0 as `seed` makes both systems
        // unseeded.
        for (int s : {0, seed}) {
            auto* ps = GameObject::Create("Spray")->AddComponent<ParticleSystem>();
            ps->randomSeed = s;
            ps->Emit(1);
            out.push_back(ps->particles()[0].velocity);
        }
        return out;
    };
    Random::InitState(1);
    std::vector<Vector3> two = sprays(0, 0);
    EXPECT_NE(two[0], two[1]) << "two unseeded systems do not emit alike";
    EXPECT_EQ(sprays(0, 0), two) << "and repeat with the engine seed";
    // Three earlier draws shift the engine's stream. The unseeded spray must change with it, and
    // the one with seed 7 must not.
    std::vector<Vector3> seeded = sprays(7, 0), shifted = sprays(7, 3);
    EXPECT_NE(shifted[0], seeded[0]);
    EXPECT_EQ(shifted[1], seeded[1]) << "a seeded system ignores what is drawn elsewhere";
}

TEST(LogTest, DebugLinesGoToTheFileAndCapturesButNotStderr) {
    TestFolder dir("log");
    auto path = dir / "log.txt";
    ASSERT_TRUE(Log::SetFile(path.string()));
    Log::StartCapture();
    ::testing::internal::CaptureStderr();
    Log::Debug("per frame 1.5");
    Log::Info("level 2");
    // Both captures are ended before the first check, so no failure text can get mixed into them.
    std::string err = ::testing::internal::GetCapturedStderr();
    std::string captured = Log::StopCapture();
    Log::SetFile("");
    std::ifstream in(path);
    // The extra parentheses round the first argument keep this from being parsed as the
    // declaration of a function.
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(err, "level 2\n");
    EXPECT_EQ(captured, "per frame 1.5\nlevel 2\n");
    EXPECT_EQ(file, "per frame 1.5\nlevel 2\n");
}

namespace {
// Each overrides one frame hook, or none, or inherits one.
class OnlyLate : public Behaviour {
public:
    void LateUpdate() override { Note(gameObject()->name + ".Late"); }
};
class OnlyFixed : public Behaviour {
public:
    void FixedUpdate() override { Note(gameObject()->name + ".Fixed"); }
};
class Quiet : public Behaviour {};
class InheritsLate : public OnlyLate {};
class Bumps : public Behaviour {
public:
    // Empty on purpose: overriding the hook is what makes an object count as a contact listener,
    // whatever the body does.
    void OnCollisionEnter(const Collision&) override {}
};
class Senses : public Behaviour {
public:
    void OnTriggerExit(Collider&) override {}
};
} // namespace

TEST_F(EngineTest, FrameHooksReachOnlyTheTypesThatOverrideThemInOrder) {
    // A bit mask of the overridden frame hooks: 1 for FixedUpdate, 2 for Update, 4 for LateUpdate.
    // Recorder overrides the first two, which gives 3, and an inherited override counts like the
    // type's own.
    EXPECT_EQ(TypeRegistry::Of<Quiet>().frameHooks, 0u);
    EXPECT_EQ(TypeRegistry::Of<OnlyFixed>().frameHooks, 1u);
    EXPECT_EQ(TypeRegistry::Of<OnlyLate>().frameHooks, 4u);
    EXPECT_EQ(TypeRegistry::Of<InheritsLate>().frameHooks, 4u);
    EXPECT_EQ(TypeRegistry::Of<Recorder>().frameHooks, 3u);
    GameObject* a = GameObject::Create("A");
    a->AddComponent<Quiet>();
    a->AddComponent<InheritsLate>();
    GameObject* b = GameObject::Create("B");
    b->AddComponent<OnlyFixed>();
    b->AddComponent<OnlyLate>();
    GameObject* c = GameObject::Create("C");
    auto* late = c->AddComponent<OnlyLate>();
    engine().RunFrames(1);
    // Creation order of the objects holds across different types, as A's hook is inherited and B's
    // is not. Quiet adds nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"A.Late", "B.Late", "C.Late"}));
    events.clear();
    engine().RunFrames(1); // fixed steps start once Start has run
    EXPECT_EQ(events, (std::vector<std::string>{"B.Fixed", "A.Late", "B.Late", "C.Late"}));
    // Disabled, destroyed and re-added components leave and join the hook lists as before.
    events.clear();
    late->setEnabled(false);
    // Destroy waits for the end of the frame to remove the component, yet B.Fixed must be missing
    // from the very next frame: a component marked for removal gets no more frame hooks.
    Destroy(b->GetComponent<OnlyFixed>());
    a->AddComponent<OnlyFixed>();
    engine().RunFrames(2);
    EXPECT_EQ(Only(".Fixed"), (std::vector<std::string>{"A.Fixed", "A.Fixed"}));
    EXPECT_EQ(Only(".Late"), (std::vector<std::string>{"A.Late", "B.Late", "A.Late", "B.Late"}));
}

TEST_F(EngineTest, ObjectsCountTheirContactListeners) {
    GameObject* go = GameObject::Create("Car");
    go->AddComponent<Quiet>();
    EXPECT_EQ(std::make_pair(go->collisionListeners(), go->triggerListeners()), std::make_pair(0, 0));
    auto* bumps = go->AddComponent<Bumps>();
    go->AddComponent<Senses>();
    // A second Bumps on the same object counts again, since components are counted and not kinds
    // of listener.
    go->AddComponent<Bumps>();
    EXPECT_EQ(std::make_pair(go->collisionListeners(), go->triggerListeners()), std::make_pair(2, 1));
    Destroy(bumps);
    // The frame's end removes the destroyed component, and the count drops from 2 to 1 with it.
    engine().RunFrames(1);
    EXPECT_EQ(std::make_pair(go->collisionListeners(), go->triggerListeners()), std::make_pair(1, 1));
    // A copy counts its own once it is live.
    GameObject* copy = Instantiate(*go);
    // The copy has one Bumps and one Senses. If the original's counts were copied and the
    // components then counted as well, this would read 2 and 2.
    EXPECT_EQ(std::make_pair(copy->collisionListeners(), copy->triggerListeners()), std::make_pair(1, 1));
}

TEST(FrameTimesTest, SummariseTheFramesOfTheLastSecond) {
    FrameTimes::Reset();
    EXPECT_EQ(FrameTimes::Text(), "no frames");
    // Add takes the frame's length and its time stamp, both in seconds. The last frame below is
    // stamped 2.5, so the window reaches back to 1.5 and this one at 0.5 falls out.
    FrameTimes::Add(0.020, 0.5); // a second and more before the last: dropped
    for (int i = 1; i <= 4; ++i) FrameTimes::Add(0.002 * i, 1.5 + 0.25 * i); // 2, 4, 6, 8 ms
    FrameTimes::Summary s = FrameTimes::LastSecond();
    EXPECT_EQ(s.frames, 4);
    // Given in milliseconds: (2 + 4 + 6 + 8) / 4 = 5. The dropped 20 ms frame would have raised
    // the mean to 8 and the worst to 20.
    EXPECT_NEAR(s.mean, 5.0, 1e-9);
    EXPECT_NEAR(s.worst, 8.0, 1e-9);
    // The record is static, so it is emptied again for whatever test runs next.
    FrameTimes::Reset();
}

TEST_F(EngineTest, WorldPoseFollowsEveryWriteAtOrAboveTheObject) {
    // The child's world pose is read (and kept) before each write, then read again.
    struct Case {
        const char* name;
        // Every write gets all four transforms and leaves the ones it does not touch unnamed.
        std::function<void(Transform& top, Transform& mid, Transform& child, Transform& other)> write;
    };
    const std::vector<Case> cases = {
        {"top moved", [](Transform& t, Transform&, Transform&, Transform&) { t.setPosition({5, 1, -2}); }},
        {"top turned", [](Transform& t, Transform&, Transform&, Transform&) { t.Rotate({0, 90, 0}); }},
        {"middle scaled", [](Transform&, Transform& m, Transform&, Transform&) { m.setLocalScale({2, 1, 3}); }},
        {"middle turned", [](Transform&, Transform& m, Transform&, Transform&) { m.setLocalEulerAngles({30, 0, 10}); }},
        {"child moved", [](Transform&, Transform&, Transform& c, Transform&) { c.setLocalPosition({0, 4, 0}); }},
        {"child regrouped", [](Transform&, Transform&, Transform& c, Transform& o) { c.SetParent(&o, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        Transform& top = GameObject::Create("Top")->transform();
        Transform& mid = GameObject::Create("Mid")->transform();
        Transform& child = GameObject::Create("Child")->transform();
        Transform& other = GameObject::Create("Other")->transform();
        // Given a pose of its own, so that moving the child under it changes both where the child
        // is and how it is turned.
        other.SetPositionAndRotation({-3, 0, 7}, Quaternion::Euler(0, 45, 0));
        mid.SetParent(&top);
        child.SetParent(&mid);
        top.SetPositionAndRotation({1, 2, 3}, Quaternion::Euler(0, 30, 0));
        mid.setLocalPosition({0, 1, 2});
        child.setLocalPosition({1, 0, 0});
        Vector3 before = child.position();
        Quaternion turnedBefore = child.rotation();
        // From here a stale pose kept by the child, or by a parent on the way up, would show in
        // the checks.
        c.write(top, mid, child, other);
        // Asked for after the write, because the regrouping case changes the parent.
        Transform* parent = child.parent();
        Vector3 expected = parent->TransformPoint(child.localPosition());
        Quaternion turned = Quaternion::identity();
        // Walks from the child to the root, putting each parent's local rotation on the left, so
        // the product is top * mid * child. It uses local values alone and so cannot repeat an
        // error in a kept world rotation.
        for (const Transform* t = &child; t; t = t->parent()) turned = t->localRotation() * turned;
        EXPECT_NE(child.position(), before);
        EXPECT_EQ(child.position(), expected);
        EXPECT_LT(Quaternion::Angle(child.rotation(), turned), 1e-3f);
        // Chosen by the case's name, so a new case that rotates needs "turned" in its name to get
        // this check. The others may leave the rotation as it was.
        if (std::string(c.name).find("turned") != std::string::npos) {
            EXPECT_GT(Quaternion::Angle(child.rotation(), turnedBefore), 1);
        }
    }
}
