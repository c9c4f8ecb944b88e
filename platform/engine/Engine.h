#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

namespace tw {

// A scene load running in the background: the file is read and parsed on a
// worker thread; the scene itself is built on the main thread at the end of a frame.
class AsyncLoad {
public:
    ~AsyncLoad();
    float progress() const; // 0..0.9 while reading, 1 once the scene is active
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;

private:
    friend class Engine;
    int buildIndex_ = -1;
    std::string path_;
    std::thread worker_;
    std::atomic<bool> parsed_{false};
    nlohmann::json doc_;
    std::string error_;
    bool done_ = false;
};

// The frame loop, the object lifecycle and the scenes.
class Engine {
public:
    static Engine& Get();
    // Drops every scene and object (no hooks) and starts over with one empty scene; the
    // random source starts over from its seed.
    static void Reset();

    // One frame of `unscaledDelta` seconds of real time, in the documented order.
    void Frame(double unscaledDelta);
    void RunFrames(int count, double unscaledDelta = 1.0 / 60.0);

    // Services plugged in by platform layers and the program.
    std::function<void()> physicsStep;   // one fixed step of the physics world, contacts included
    std::function<void()> inputEvents;   // pointer and key events of this frame
    std::function<void()> render;        // drawing, after everything else
    // Headless runs are reproducible: a background load's file is then always read by
    // the end of the frame that asked for it, whatever the machine's speed.
    bool waitForBackgroundLoads = false;
    // Told true while a scene file is read and built, false once done: a load may wait on a
    // slow file for long, and the program's signals must not wait for it.
    std::function<void(bool)> sceneLoading;

    GameObject* CreateObject(const std::string& name, Scene* scene = nullptr);
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                            Transform* parent = nullptr);
    // Takes effect at the end of the frame, or after `delay` seconds of scaled time;
    // the object is absent for every lookup and Ref from the call on (when no delay).
    void Destroy(Object* object, float delay = 0);
    // Removes the object from its hierarchy at once; memory is freed at the end of the frame.
    void DestroyImmediate(Object* object);
    void DontDestroyOnLoad(GameObject* go);
    // Moves a scene template, with its whole tree, to the persistent scene's templates, so
    // catalogues that hold it outlive the scene that registered it.
    void KeepTemplate(GameObject* go);

    Scene& activeScene() { return *active_; }
    Scene& persistentScene() { return *persistent_; }
    // Requested loads happen at the end of the frame.
    void LoadScene(int buildIndex);
    void LoadScene(const std::string& nameOrFile);
    std::shared_ptr<AsyncLoad> LoadSceneAsync(int buildIndex);
    // Loads a scene file now, outside any frame (program start and tests). Throws LoadError.
    void LoadSceneNow(const std::string& nameOrFile);
    void LoadSceneNow(int buildIndex);
    // The last failed load's message, empty when none failed.
    const std::string& loadError() const { return loadError_; }
    bool quitRequested() const { return quit_; }
    void Quit() { quit_ = true; }

    // Subscribes to scene-loaded notifications for as long as `owner` lives.
    void OnSceneLoaded(Object* owner, std::function<void(const Scene&)> fn);

    template <class T>
    T* FindObjectOfType(bool includeInactive = false);
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false);
    // Every live, non-template object of the loaded scenes, depth first.
    void ForEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive = true);
    // Finds an object by a path of names from a scene root, inactive ones too.
    GameObject* FindByPath(const std::string& path, bool includeInactive = true);

    size_t objectCount() const;

private:
    friend class GameObject;
    friend class Component;
    friend class Behaviour;
    friend class Transform;
    friend class SceneLoader;
    friend class SceneBuilder;
    Engine();

    struct RoutineEntry;
    struct InvokeEntry;
    struct DelayedDestroy;
    struct Listener;

    Component* Attach(GameObject& go, std::unique_ptr<Component> c, const TypeInfo& type);
    void Register(Component* c);
    void RegisterTree(GameObject& root);
    void ActivateTree(GameObject& root);
    void ActivateTrees(const std::vector<GameObject*>& roots);
    void DeactivateTree(GameObject& root);
    void EnableComponent(Component* c);
    void DisableComponent(Component* c);
    void RefreshActive(GameObject& go, bool parentActive, std::vector<GameObject*>& changed);
    void RunStarts();
    void FixedSteps();
    void StepRoutines(bool fixedStep);
    void RunHook(int hook);
    void Unlist(Component* c);
    void CompactOrder();
    void StepInvokes();
    void EndOfFrame();
    void KillTree(GameObject& go);
    void Free(const std::vector<GameObject*>& roots);
    void FreeComponent(Component* c);
    void Forget(Component* c);
    void Reparented(GameObject& go);
    void MoveToScene(GameObject& go, Scene& to);
    void UnloadScene(Scene& scene);
    Scene& SceneForNewObjects();
    void ApplyLoad(const nlohmann::json& doc, const std::string& path, int buildIndex);
    void DoPendingLoad();
    void NotifySceneLoaded(const Scene& scene);
    GameObject* InstantiateTree(const GameObject& original, Transform* parent, const Vector3* position,
                                const Quaternion* rotation);
    GameObject* CloneTree(const GameObject& original, Scene& scene, Transform* parent, CloneContext& ctx);
    RoutineId StartRoutine(Component* owner, Routine routine);
    void StopRoutines(Component* owner, std::optional<RoutineId> id);
    void StopRoutinesOfTree(GameObject& go);

    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    Scene* incoming_ = nullptr; // the scene being loaded while the active one unloads
    std::vector<Component*> order_; // by (priority, sequence); may hold freed slots as null
    // The components whose type overrides FixedUpdate, Update, LateUpdate, in the same order.
    static constexpr int kFrameHooks = 3;
    std::vector<Component*> hooked_[kFrameHooks];
    std::vector<Component*> snapshot_; // reused by the frame loop
    std::vector<Component*> startQueue_;
    std::vector<GameObject*> doomed_;
    std::vector<Component*> doomedComponents_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<std::unique_ptr<InvokeEntry>> invokes_;
    std::vector<std::unique_ptr<DelayedDestroy>> delayed_;
    std::vector<std::unique_ptr<Listener>> listeners_;
    std::optional<std::string> pendingLoad_;
    std::shared_ptr<AsyncLoad> pendingAsync_;
    std::string loadError_;
    uint64_t nextSequence_ = 1;
    uint64_t nextEnableOrder_ = 1;
    RoutineId nextRoutine_ = 1;
    bool quit_ = false;
    bool orderHasHoles_ = false;
};

// Shorthands the game uses.
inline GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr) {
    return Engine::Get().Instantiate(original, parent);
}
inline GameObject* Instantiate(const GameObject& original, const Vector3& p, const Quaternion& r,
                               Transform* parent = nullptr) {
    return Engine::Get().Instantiate(original, p, r, parent);
}
inline void Destroy(Object* o, float delay = 0) { Engine::Get().Destroy(o, delay); }
inline void DestroyImmediate(Object* o) { Engine::Get().DestroyImmediate(o); }
inline void DontDestroyOnLoad(GameObject* go) { Engine::Get().DontDestroyOnLoad(go); }

template <class T>
T* Engine::FindObjectOfType(bool includeInactive) {
    T* found = nullptr;
    ForEachObject(
        [&](GameObject& go) {
            if (!found && (includeInactive || go.activeInHierarchy())) {
                found = go.GetComponent<T>();
            }
        },
        includeInactive);
    return found;
}

template <class T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    ForEachObject(
        [&](GameObject& go) {
            if (includeInactive || go.activeInHierarchy()) {
                for (T* t : go.GetComponents<T>()) out.push_back(t);
            }
        },
        includeInactive);
    return out;
}

} // namespace tw
