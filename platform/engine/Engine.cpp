/*
 * Runs the game loop and owns two scenes, the active one and one that survives loads. A frame
 * advances time, runs queued Starts, the fixed steps with physics, Update, routines, timed calls
 * and LateUpdate, then frees what was destroyed and switches scenes before rendering. New
 * components are registered in lists sorted by priority, then get Awake and OnEnable, and Start
 * from a queue. Destroying marks objects as dead first; EndOfFrame or a scene unload calls
 * OnDestroy and releases the memory. While a scene is staged its objects get no hooks.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <unordered_set>

#include "platform/engine/Random.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"

namespace tw {

// Entries live behind unique_ptr, so a pointer held during a step survives growth of the list.
// Stopping only sets the flag; StepRoutines erases the entry later. The handles tell whether owner
// and object still exist without touching either.
struct Engine::RoutineEntry {
    RoutineId id;
    Component* owner;
    std::shared_ptr<Handle> ownerHandle;
    std::shared_ptr<Handle> objectHandle;
    Routine routine;
    bool stopped = false;
};

struct Engine::InvokeEntry {
    Component* owner;
    std::shared_ptr<Handle> ownerHandle;
    std::function<void()> fn;
    double due;   // (s) scaled game time
    float repeat; // (s) 0 for a single call
    bool cancelled = false;
};

struct Engine::DelayedDestroy {
    std::shared_ptr<Handle> target;
    double due; // (s) scaled game time
};

struct Engine::Listener {
    std::shared_ptr<Handle> owner;
    std::function<void(const Scene&)> fn;
};

namespace {
std::unique_ptr<Engine>& Instance() {
    static std::unique_ptr<Engine> engine;
    return engine;
}

bool ByOrder(const Component* a, const Component* b) {
    return a->type().Priority() < b->type().Priority();
}
} // namespace

// The worker writes through a raw pointer to this object, so it has to finish before the members
// go; destroying a joinable std::thread would also end the program.
AsyncLoad::~AsyncLoad() {
    if (worker_.joinable()) worker_.join();
}

float AsyncLoad::progress() const {
    if (done_) return 1.0f;
    return parsed_ ? 0.9f : 0.0f;
}

Engine& Engine::Get() {
    auto& e = Instance();
    if (!e) e.reset(new Engine());
    return *e;
}

void Engine::Reset() {
    auto& e = Instance();
    e.reset(); // scenes free their objects without hooks
    e.reset(new Engine());
    Time::s_ = Time::State{};
    Random::InitState(Random::seed()); // a fresh start draws the same numbers again
}

Engine::Engine() {
    active_ = std::make_unique<Scene>("Untitled", -1);
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    persistent_->persistent_ = true;
}

size_t Engine::objectCount() const { return active_->owned_.size() + persistent_->owned_.size(); }

// ---- objects ----

Scene& Engine::SceneForNewObjects() {
    // What the hooks of an unloading scene make would be freed with it: it joins the next one.
    return incoming_ ? *incoming_ : *active_;
}

GameObject* Engine::CreateObject(const std::string& name, Scene* scene) {
    Scene& s = scene ? *scene : SceneForNewObjects();
    auto go = std::unique_ptr<GameObject>(new GameObject());
    GameObject* raw = go.get();
    raw->name = name;
    raw->scene_ = &s;
    raw->activeInHierarchy_ = !s.staged_;
    s.owned_.push_back(std::move(go));
    s.roots_.push_back(raw); // new: no need for AddRoot's search, which made big scenes quadratic
    return raw;
}

// In a template or a staged scene the component is only stored: no sequence number, no frame
// lists, no hooks. RegisterTree and ActivateTrees do that for a scene later. Otherwise Awake runs
// inside this call, and since it may destroy or deactivate its own object, both are checked again
// before OnEnable.
Component* Engine::Attach(GameObject& go, std::unique_ptr<Component> c, const TypeInfo& type) {
    Component* raw = c.get();
    raw->gameObject_ = &go;
    raw->type_ = &type;
    go.components_.push_back(std::move(c));
    if (go.template_ || (go.scene_ && go.scene_->staged_)) {
        return raw;
    }
    Register(raw);
    if (go.activeInHierarchy_) {
        raw->awoken_ = true;
        raw->Awake();
        if (raw->alive() && go.activeInHierarchy_ && raw->isEnabled()) EnableComponent(raw);
    }
    return raw;
}

// Holes have to go first, because ByOrder dereferences the entries that upper_bound compares. With
// priorities 0, 0, 5 in the list, a newcomer of priority 0 lands at index 2. The bit numbers in
// frameHooks match the indices of hooked_ and of kHooks in RunHook.
void Engine::Register(Component* c) {
    CompactOrder();
    c->sequence_ = nextSequence_++;
    // Equal priorities keep creation order, so new components go after their peers.
    auto insert = [c](std::vector<Component*>& list) {
        list.insert(std::upper_bound(list.begin(), list.end(), c, ByOrder), c);
    };
    insert(order_);
    const TypeInfo& type = c->type();
    for (int hook = 0; hook < kFrameHooks; ++hook) {
        if (type.frameHooks & (1u << hook)) insert(hooked_[hook]);
    }
    if (type.collisionHooks) ++c->gameObject_->collisionListeners_;
    if (type.triggerHooks) ++c->gameObject_->triggerListeners_;
    if (type.collisionHooks || type.triggerHooks) ++GameObject::listenersGeneration_;
}

void Engine::CompactOrder() {
    if (!orderHasHoles_) return;
    std::erase(order_, nullptr);
    for (auto& list : hooked_) std::erase(list, nullptr);
    orderHasHoles_ = false;
}

void Engine::RegisterTree(GameObject& root) {
    for (auto& c : root.components_) Register(c.get());
    for (Transform* child : root.transform_->children_) RegisterTree(*child->gameObject());
}

// enabledCalled_ is set before the hook, so a nested call returns at once and OnEnable and
// OnDisable stay paired. Start is only queued here. If the component is disabled again before
// RunStarts, that pass drops it, and the next enable queues it anew.
void Engine::EnableComponent(Component* c) {
    if (c->enabledCalled_) return;
    c->enabledCalled_ = true;
    c->enableOrder_ = nextEnableOrder_++;
    c->OnEnable();
    if (!c->started_ && !c->startQueued_ && c->alive()) {
        c->startQueued_ = true;
        startQueue_.push_back(c);
    }
}

void Engine::DisableComponent(Component* c) {
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    c->OnDisable();
}

// Sets the flags of the whole subtree before any hook runs and collects only objects whose state
// changed. A child switched off by its own activeSelf_ stays inactive under a newly active parent,
// and so does everything below it.
void Engine::RefreshActive(GameObject& go, bool parentActive, std::vector<GameObject*>& changed) {
    bool now = parentActive && go.activeSelf_ && go.alive();
    if (now != go.activeInHierarchy_) {
        go.activeInHierarchy_ = now;
        ++GameObject::listenersGeneration_;
        changed.push_back(&go);
    }
    for (Transform* child : go.transform_->children_) RefreshActive(*child->gameObject(), now, changed);
}

namespace {
std::vector<Component*> ComponentsOf(const std::vector<GameObject*>& objects) {
    std::vector<Component*> out;
    for (GameObject* go : objects) {
        for (auto& c : go->components()) out.push_back(c.get());
    }
    return out;
}
} // namespace

void Engine::ActivateTree(GameObject& root) { ActivateTrees({&root}); }

// All flags are settled first, then the components of every changed object are sorted together by
// priority and sequence_. Each one gets Awake and OnEnable before the next gets its Awake. Earlier
// hooks may destroy or deactivate objects further down, hence the checks in the loop.
void Engine::ActivateTrees(const std::vector<GameObject*>& roots) {
    std::vector<GameObject*> changed;
    for (GameObject* root : roots) {
        Transform* parent = root->transform_->parent_;
        RefreshActive(*root, parent ? parent->gameObject()->activeInHierarchy_ : true, changed);
    }
    std::vector<Component*> comps = ComponentsOf(changed);
    std::stable_sort(comps.begin(), comps.end(), [](const Component* a, const Component* b) {
        int pa = a->type().Priority(), pb = b->type().Priority();
        return pa != pb ? pa < pb : a->sequence_ < b->sequence_;
    });
    for (Component* c : comps) {
        GameObject* go = c->gameObject_;
        if (!c->alive() || !go->activeInHierarchy_) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            c->Awake();
        }
        if (c->alive() && go->activeInHierarchy_ && c->isEnabled()) EnableComponent(c);
    }
}

void Engine::DeactivateTree(GameObject& root) {
    std::vector<GameObject*> changed;
    Transform* parent = root.transform_->parent_;
    RefreshActive(root, parent ? parent->gameObject()->activeInHierarchy_ : true, changed);
    std::vector<Component*> comps = ComponentsOf(changed);
    // Priority first, then tree order.
    std::stable_sort(comps.begin(), comps.end(),
                     [](const Component* a, const Component* b) { return a->type().Priority() < b->type().Priority(); });
    for (Component* c : comps) DisableComponent(c);
    for (GameObject* go : changed) StopRoutinesOfTree(*go);
}

// First of two passes: it builds objects, transforms and components with default fields and
// records each original with its copy in ctx.map. CopyFields has to wait until the whole tree is
// mapped, since a field can refer to a component further down. Dead children and components, and
// types without create, are left out.
GameObject* Engine::CloneTree(const GameObject& original, Scene& scene, Transform* parent, CloneContext& ctx) {
    auto go = std::unique_ptr<GameObject>(new GameObject());
    GameObject* copy = go.get();
    copy->name = original.name;
    copy->tag = original.tag;
    copy->layer_ = original.layer_;
    copy->activeSelf_ = original.activeSelf_;
    copy->scene_ = &scene;
    scene.owned_.push_back(std::move(go));
    ctx.map[&original] = copy;
    ctx.map[original.transform_.get()] = copy->transform_.get();
    Transform& t = *copy->transform_;
    t.localPosition_ = original.transform_->localPosition_;
    t.localRotation_ = original.transform_->localRotation_;
    t.localScale_ = original.transform_->localScale_;
    Transform::PosesChanged();
    if (parent) {
        t.SetParentRaw(parent);
    } else {
        scene.AddRoot(copy);
    }
    for (const auto& c : original.components_) {
        if (!c->alive() || !c->type().create) continue;
        std::unique_ptr<Component> made = c->type().create();
        made->gameObject_ = copy;
        made->type_ = &c->type();
        ctx.map[c.get()] = made.get();
        copy->components_.push_back(std::move(made));
    }
    for (Transform* child : original.transform_->children_) {
        if (child->gameObject()->alive()) CloneTree(*child->gameObject(), scene, &t, ctx);
    }
    return copy;
}

namespace {
// Both ForEachField passes visit the same type's fields in the same order, so the i-th target
// collected from the copy belongs to the i-th source field. Originals that CloneTree skipped have
// no mapping and are passed over.
void CopyFields(const GameObject& original, CloneContext& ctx) {
    for (const auto& c : original.components()) {
        Object* mapped = ctx.Find(c.get());
        if (!mapped) continue;
        auto* copy = static_cast<Component*>(mapped);
        const TypeInfo& type = c->type();
        std::vector<std::pair<const FieldInfo*, void*>> dst;
        type.ForEachField(*copy, [&](const FieldInfo& f, void* self) { dst.emplace_back(&f, self); });
        size_t i = 0;
        type.ForEachField(static_cast<const Component&>(*c), [&](const FieldInfo& f, const void* self) {
            f.copy(dst[i++].second, self, ctx);
        });
        if (auto* b = dynamic_cast<const Behaviour*>(c.get())) {
            static_cast<Behaviour*>(copy)->setEnabled(b->enabled()); // not awake yet: no hooks
        }
    }
    for (Transform* child : original.transform().children()) {
        if (child->gameObject()->alive()) CopyFields(*child->gameObject(), ctx);
    }
}
} // namespace

GameObject* Engine::Instantiate(const GameObject& original, Transform* parent) {
    return InstantiateTree(original, parent, nullptr, nullptr);
}

GameObject* Engine::Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                                Transform* parent) {
    return InstantiateTree(original, parent, &position, &rotation);
}

// The old staged_ value is put back rather than false, because the target may be a scene still
// being built. The pose is set after parenting and so replaces the copied local one. An inactive
// copy is registered but gets no Awake until it is activated.
GameObject* Engine::InstantiateTree(const GameObject& original, Transform* parent, const Vector3* position,
                                    const Quaternion* rotation) {
    CloneContext ctx;
    Scene& scene = parent ? *parent->gameObject()->scene_ : SceneForNewObjects();
    const bool staged = scene.staged_;
    scene.staged_ = true; // no hooks until the whole tree is copied
    GameObject* copy = CloneTree(original, scene, parent, ctx);
    CopyFields(original, ctx);
    if (position && rotation) copy->transform_->SetPositionAndRotation(*position, *rotation);
    scene.staged_ = staged;
    // A scene still being built wakes the copy with the rest of it.
    if (staged) return copy;
    RegisterTree(*copy);
    if (copy->activeSelf_) ActivateTree(*copy);
    return copy;
}

// Marks only: alive() turns false, while the memory and the child links stay until the objects are
// freed.
void Engine::KillTree(GameObject& go) {
    if (!go.alive()) return;
    for (auto& c : go.components_) c->MarkGone();
    go.transform_->MarkGone();
    go.MarkGone();
    for (Transform* child : go.transform_->children_) KillTree(*child->gameObject());
}

// With a delay the object stays alive until the time is due, and an earlier death just drops the
// entry. Without one it is dead when this returns, yet OnDestroy and the release wait for
// EndOfFrame or the unload of its scene. A transform takes its whole object along.
void Engine::Destroy(Object* object, float delay) {
    if (!object || !object->alive()) return;
    if (delay > 0) {
        delayed_.push_back(std::make_unique<DelayedDestroy>(DelayedDestroy{object->handle(), Time::timeAsDouble() + delay}));
        return;
    }
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        KillTree(*go);
        doomed_.push_back(go);
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        c->MarkGone();
        doomedComponents_.push_back(c);
    } else if (auto* t = dynamic_cast<Transform*>(object)) {
        Destroy(t->gameObject());
    }
}

// An active object gets OnDisable here, while the tree is still alive, and leaves its parent and
// the scene's roots at once. OnDestroy and the release still wait on doomed_. A component given
// here is treated as by Destroy.
void Engine::DestroyImmediate(Object* object) {
    if (!object || !object->alive()) return;
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        if (go->activeInHierarchy_) {
            go->activeSelf_ = false;
            DeactivateTree(*go);
        }
        KillTree(*go);
        go->transform_->SetParentRaw(nullptr);
        go->scene_->RemoveRoot(go);
        doomed_.push_back(go);
    } else {
        Destroy(object);
    }
}

// The whole tree moves, starting from its root, since a scene lists root objects and a child has
// to live in the same scene as its parent.
void Engine::DontDestroyOnLoad(GameObject* go) {
    if (!go || !go->alive() || go->template_) return;
    GameObject* root = go->transform_->root()->gameObject();
    if (root->scene_ == persistent_.get()) return;
    const bool staged = root->scene_->staged_;
    root->scene_->RemoveRoot(root);
    MoveToScene(*root, *persistent_);
    persistent_->AddRoot(root);
    // Made while a scene unloads, it waited for the incoming one, which will not wake it now.
    if (staged) {
        RegisterTree(*root);
        if (root->activeSelf_) ActivateTree(*root);
    }
}

void Engine::KeepTemplate(GameObject* go) {
    if (!go || !go->alive() || !go->template_) return;
    GameObject* root = go->transform_->root()->gameObject();
    if (root->scene_ == persistent_.get()) return;
    std::erase(root->scene_->templates_, root);
    MoveToScene(*root, *persistent_);
    persistent_->AddRoot(root);
}

// owned_ and scene_ have to change together for every object of the tree: Free erases dead objects
// from the owned_ list of the root's scene, and one left in another list would not be released.
void Engine::MoveToScene(GameObject& go, Scene& to) {
    Scene& from = *go.scene_;
    auto it = std::find_if(from.owned_.begin(), from.owned_.end(), [&](auto& p) { return p.get() == &go; });
    if (it != from.owned_.end()) {
        to.owned_.push_back(std::move(*it));
        from.owned_.erase(it);
    }
    go.scene_ = &to;
    for (Transform* child : go.transform_->children_) MoveToScene(*child->gameObject(), to);
}

// The hooks run before the position is searched for, because they may add components and move the
// vector. Forget comes before erase, which destroys the component.
void Engine::FreeComponent(Component* c) {
    DisableComponent(c);
    if (c->awoken_) c->OnDestroy();
    StopRoutines(c, std::nullopt);
    GameObject* go = c->gameObject_;
    auto& list = go->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
    Forget(c);
    if (it != list.end()) list.erase(it);
}

// Entries become null instead of being erased, and readers such as RunHook test for that until
// CompactOrder closes the holes.
void Engine::Forget(Component* c) {
    std::replace(order_.begin(), order_.end(), c, static_cast<Component*>(nullptr));
    const TypeInfo& type = c->type();
    for (int hook = 0; hook < kFrameHooks; ++hook) {
        if (type.frameHooks & (1u << hook)) std::ranges::replace(hooked_[hook], c, static_cast<Component*>(nullptr));
    }
    // Only registered components were counted (a component of a scene still being built was not).
    if (c->sequence_ != 0) {
        if (type.collisionHooks) --c->gameObject_->collisionListeners_;
        if (type.triggerHooks) --c->gameObject_->triggerListeners_;
        if (type.collisionHooks || type.triggerHooks) ++GameObject::listenersGeneration_;
    }
    std::erase(startQueue_, c);
    orderHasHoles_ = true;
}

// Acts only when the new parent changes the result: an active object moved under an inactive one
// gets OnDisable, and moved back it is enabled again.
void Engine::Reparented(GameObject& go) {
    if (go.template_ || go.scene_->staged_) return;
    Transform* parent = go.transform_->parent_;
    bool now = go.activeSelf_ && go.alive() && (!parent || parent->gameObject()->activeInHierarchy_);
    if (now == go.activeInHierarchy_) return;
    if (now) {
        ActivateTree(go);
    } else {
        DeactivateTree(go);
    }
}

// In each batch all OnDisable calls come before the first OnDestroy. hooked remembers handled
// objects, so the next collect finds only those that hooks added, and the loop ends when there are
// none. Roots must not contain one another, or objects would be collected twice.
void Engine::Free(const std::vector<GameObject*>& roots) {
    // Hooks first, for every tree, while every object still exists.
    std::vector<GameObject*> all;
    std::unordered_set<GameObject*> hooked;
    std::vector<GameObject*> batch;
    std::function<void(GameObject*)> collect = [&](GameObject* g) {
        if (!hooked.count(g)) batch.push_back(g);
        for (Transform* child : g->transform_->children_) collect(child->gameObject());
    };
    for (GameObject* root : roots) collect(root);
    // A hook may hang new objects under the dying ones: they go with them, hooks and all.
    while (!batch.empty()) {
        for (GameObject* g : batch) {
            KillTree(*g);
            hooked.insert(g);
            all.push_back(g);
        }
        for (GameObject* g : batch) {
            for (auto& c : g->components_) DisableComponent(c.get());
        }
        for (GameObject* g : batch) {
            for (auto& c : g->components_) {
                if (c->awoken_) c->OnDestroy();
            }
            StopRoutinesOfTree(*g);
        }
        batch.clear();
        for (GameObject* root : roots) collect(root);
    }
    // One pass over the frame lists for the whole batch: destroying many objects stays linear.
    std::unordered_set<Component*> comps;
    for (GameObject* g : all) {
        for (auto& c : g->components_) comps.insert(c.get());
    }
    // Their objects go too, so the listener counts need no update.
    auto dying = [&](Component* c) { return c && comps.count(c) > 0; };
    std::replace_if(order_.begin(), order_.end(), dying, nullptr);
    for (auto& list : hooked_) std::replace_if(list.begin(), list.end(), dying, nullptr);
    std::erase_if(startQueue_, [&](Component* c) { return comps.count(c) > 0; });
    orderHasHoles_ = true;
    std::unordered_set<GameObject*> gone(all.begin(), all.end());
    std::unordered_set<Scene*> scenes;
    for (GameObject* root : roots) {
        // A surviving parent must not keep a pointer to the freed child.
        if (root->transform_->parent_) {
            root->transform_->SetParentRaw(nullptr);
        }
        scenes.insert(root->scene_);
    }
    for (Scene* scene : scenes) {
        std::erase_if(scene->roots_, [&](GameObject* g) { return gone.count(g) > 0; });
        std::erase_if(scene->owned_, [&](auto& p) { return gone.count(p.get()) > 0; });
    }
}

// ---- the frame ----

void Engine::Frame(double unscaledDelta) {
    Time::State& t = Time::s_;
    t.frameCount++;
    t.unscaledDelta = unscaledDelta;
    t.unscaledTime += unscaledDelta;
    // The cap applies to scaled time: with maximumDelta at 0.1 and timeScale 1, a frame of 0.5 s
    // moves game time by 0.1 while unscaledTime gets the full 0.5. A timeScale of 0 gives a delta
    // of 0, so game time stands still.
    t.delta = std::min(unscaledDelta * t.timeScale, static_cast<double>(t.maximumDelta));
    t.time += t.delta;

    // RunHook skips components that have not started, so Starts come first. One enabled later in
    // the frame waits for the next frame's pass.
    RunStarts();
    FixedSteps();
    if (inputEvents) inputEvents();

    RunHook(1);
    StepRoutines(false);
    StepInvokes();
    RunHook(2);
    EndOfFrame();
    if (render) render();
}

void Engine::RunFrames(int count, double unscaledDelta) {
    for (int i = 0; i < count && !quit_; ++i) Frame(unscaledDelta);
}

// hook is 0 for FixedUpdate, 1 for Update and 2 for LateUpdate. Whether a component is alive,
// enabled and started is tested at the moment of the call, so one disabled by an earlier hook is
// skipped in the same pass.
void Engine::RunHook(int hook) {
    static constexpr void (Component::*kHooks[kFrameHooks])() = {&Component::FixedUpdate, &Component::Update,
                                                                 &Component::LateUpdate};
    const auto fn = kHooks[hook];
    // A hook may add or remove components: walk a copy. The buffer is taken, not shared, so a
    // frame run from inside a hook gets one of its own.
    std::vector<Component*> snapshot;
    snapshot.swap(snapshot_);
    snapshot.assign(hooked_[hook].begin(), hooked_[hook].end());
    for (Component* c : snapshot) {
        if (c && c->started_ && c->enabledCalled_ && c->alive()) (c->*fn)();
    }
    snapshot_.swap(snapshot);
}

// A Start can enable more components; the outer loop takes them too, so they start in the same
// frame. Ties in priority follow the order of enabling.
void Engine::RunStarts() {
    while (!startQueue_.empty()) {
        std::vector<Component*> batch;
        batch.swap(startQueue_);
        std::stable_sort(batch.begin(), batch.end(), [](const Component* a, const Component* b) {
            int pa = a->type().Priority(), pb = b->type().Priority();
            return pa != pb ? pa < pb : a->enableOrder_ < b->enableOrder_;
        });
        for (Component* c : batch) {
            c->startQueued_ = false;
            if (!c->alive() || c->started_ || !c->enabledCalled_) continue;
            c->started_ = true;
            c->Start();
        }
    }
}

// Runs as many steps as game time has room for and carries the rest over: with a step of 0.02 and
// 0.05 of time, two steps run and 0.01 waits. The 1e-9 stops rounding from losing a step that
// falls exactly on time. FixedUpdate comes before physicsStep, so forces added there count in the
// same step.
void Engine::FixedSteps() {
    Time::State& t = Time::s_;
    const double step = t.fixedDelta;
    while (t.fixedTime + step <= t.time + 1e-9) {
        t.fixedTime += step;
        t.inFixedStep = true;
        RunHook(0);
        if (physicsStep) physicsStep();
        StepRoutines(true);
        t.inFixedStep = false;
    }
}

// Returns 0 when the routine is refused or fails before its first wait. One that finishes in Begin
// still gets an id but no entry in routines_, so stopping it does nothing.
RoutineId Engine::StartRoutine(Component* owner, Routine routine) {
    if (!owner || !owner->alive() || !owner->gameObject_->activeInHierarchy_ || !routine.valid()) return 0;
    RoutineId id = nextRoutine_++;
    // Runs synchronously up to its first wait.
    bool running = routine.Begin();
    if (routine.error()) {
        try {
            std::rethrow_exception(routine.error());
        } catch (const std::exception& e) {
            Log::Error("routine of " + owner->typeName() + " on " + owner->gameObject_->path() + " failed: " + e.what());
        }
        return 0;
    }
    if (!running) return id;
    routines_.push_back(std::make_unique<RoutineEntry>(
        RoutineEntry{id, owner, owner->handle(), owner->gameObject_->handle(), std::move(routine)}));
    return id;
}

void Engine::StopRoutines(Component* owner, std::optional<RoutineId> id) {
    for (auto& r : routines_) {
        if (r->owner == owner && (!id || r->id == *id)) r->stopped = true;
    }
}

void Engine::StopRoutinesOfTree(GameObject& go) {
    for (auto& r : routines_) {
        if (r->objectHandle == go.handle()) r->stopped = true;
    }
}

void Engine::StepRoutines(bool fixedStep) {
    size_t count = routines_.size(); // routines started during this step wait for the next
    for (size_t i = 0; i < count; ++i) {
        RoutineEntry* r = routines_[i].get();
        if (r->stopped || !r->ownerHandle->object) {
            r->stopped = true;
            continue;
        }
        bool running = r->routine.Step(fixedStep);
        if (r->routine.error()) {
            try {
                std::rethrow_exception(r->routine.error());
            } catch (const std::exception& e) {
                Log::Error("routine of " + r->owner->typeName() + " failed: " + e.what());
            }
            running = false;
        }
        if (!running) r->stopped = true;
    }
    std::erase_if(routines_, [](auto& r) { return r->stopped; });
}

// An entry is called at most once a frame: with a repeat of 0.1 and one frame of 0.25 s, the
// backlog is worked off one call a frame. Adding repeat to due, not to the current time, keeps the
// rhythm from drifting. A single call is marked cancelled before it runs, so IsInvoking no longer
// counts it from inside.
void Engine::StepInvokes() {
    size_t count = invokes_.size();
    for (size_t i = 0; i < count; ++i) {
        InvokeEntry* e = invokes_[i].get();
        if (e->cancelled || !e->ownerHandle->object) {
            e->cancelled = true;
            continue;
        }
        if (Time::timeAsDouble() + 1e-9 < e->due) continue;
        if (e->repeat > 0) {
            e->due += e->repeat;
        } else {
            e->cancelled = true;
        }
        auto fn = e->fn; // the call may add invokes and move the list
        fn();
    }
    std::erase_if(invokes_, [](auto& e) { return e->cancelled; });
}

// Delayed destroys that are due come first, so they are freed in this same frame. The loop below
// repeats because OnDisable and OnDestroy may destroy more. The pending load comes last, when the
// doomed lists have been emptied.
void Engine::EndOfFrame() {
    double now = Time::timeAsDouble();
    for (auto& d : delayed_) {
        if (d->target->object && now + 1e-9 >= d->due) {
            Object* o = d->target->object;
            d->target.reset();
            Destroy(o);
        }
    }
    std::erase_if(delayed_, [](auto& d) { return !d->target || !d->target->object; });

    while (!doomed_.empty() || !doomedComponents_.empty()) {
        std::vector<Component*> comps;
        comps.swap(doomedComponents_);
        for (Component* c : comps) {
            // A component whose object is going too is freed with the object.
            if (c->gameObject_->alive()) FreeComponent(c);
        }
        std::vector<GameObject*> objects;
        objects.swap(doomed_);
        // Children destroyed with their parent are freed with it.
        std::unordered_set<GameObject*> set(objects.begin(), objects.end());
        std::vector<GameObject*> roots;
        for (GameObject* go : objects) {
            bool ancestorDoomed = false;
            for (Transform* p = go->transform_->parent_; p; p = p->parent_) {
                if (set.count(p->gameObject())) ancestorDoomed = true;
            }
            if (!ancestorDoomed) roots.push_back(go);
        }
        Free(roots);
    }
    CompactOrder();
    std::erase_if(listeners_, [](auto& l) { return !l->owner->object; });
    DoPendingLoad();
}

// ---- scenes ----

void Engine::OnSceneLoaded(Object* owner, std::function<void(const Scene&)> fn) {
    if (owner) listeners_.push_back(std::make_unique<Listener>(Listener{owner->handle(), std::move(fn)}));
}

// Only notes the path; the switch happens in DoPendingLoad at the end of a frame, and a second
// call before then replaces the first.
void Engine::LoadScene(int buildIndex) { pendingLoad_ = SceneIndex::PathOf(buildIndex); }

void Engine::LoadScene(const std::string& nameOrFile) { pendingLoad_ = SceneIndex::Resolve(nameOrFile); }

// The worker only reads and parses; building happens on the thread that runs the frame. It sets
// parsed_ last, after doc_ or error_. Capturing a shared_ptr instead of raw could leave the worker
// with the last reference, and the destructor would then join its own thread.
std::shared_ptr<AsyncLoad> Engine::LoadSceneAsync(int buildIndex) {
    auto op = std::make_shared<AsyncLoad>();
    op->buildIndex_ = buildIndex;
    op->path_ = SceneIndex::PathOf(buildIndex);
    AsyncLoad* raw = op.get();
    op->worker_ = std::thread([raw] {
        try {
            raw->doc_ = SceneLoader::ReadFile(raw->path_);
        } catch (const std::exception& e) {
            raw->error_ = e.what();
        }
        raw->parsed_ = true;
    });
    pendingAsync_ = op;
    return op;
}

void Engine::LoadSceneNow(int buildIndex) { LoadSceneNow(SceneIndex::PathOf(buildIndex)); }

namespace {
// Tells the program's sceneLoading hook that a load runs, for as long as it lives.
class LoadingScope {
public:
    explicit LoadingScope(const std::function<void(bool)>& hook) : hook_(hook) {
        if (hook_) hook_(true);
    }
    // Runs on exceptions too, so LoadSceneNow reports the end of a load even when it throws.
    ~LoadingScope() {
        if (hook_) hook_(false);
    }

private:
    const std::function<void(bool)>& hook_;
};
} // namespace

// Replaces the scene inside the call, without waiting for the end of the frame. A file that cannot
// be read throws before anything changes; a failed build is recorded by ApplyLoad and thrown here
// as LoadError.
void Engine::LoadSceneNow(const std::string& nameOrFile) {
    LoadingScope scope(sceneLoading);
    std::string path = SceneIndex::Resolve(nameOrFile);
    nlohmann::json doc = SceneLoader::ReadFile(path);
    ApplyLoad(doc, path, SceneIndex::IndexOf(path));
    if (!loadError_.empty()) throw LoadError(loadError_);
}

// A finished background load goes first, and a plain one requested as well waits for the next
// frame. Each request is cleared before ApplyLoad, so a load asked for by a hook during the switch
// is kept.
void Engine::DoPendingLoad() {
    if (!pendingLoad_ && !pendingAsync_) return;
    LoadingScope scope(sceneLoading);
    if (pendingAsync_ && waitForBackgroundLoads && !pendingAsync_->parsed_ && pendingAsync_->worker_.joinable()) {
        pendingAsync_->worker_.join();
    }
    if (pendingAsync_ && pendingAsync_->parsed_ && pendingAsync_->allowSceneActivation) {
        auto op = pendingAsync_;
        pendingAsync_.reset();
        if (op->worker_.joinable()) op->worker_.join();
        if (!op->error_.empty()) {
            loadError_ = op->error_;
            Log::Error(loadError_);
        } else {
            ApplyLoad(op->doc_, op->path_, op->buildIndex_);
        }
        op->done_ = true;
        return;
    }
    if (!pendingLoad_) return;
    std::string path = *pendingLoad_;
    pendingLoad_.reset();
    try {
        nlohmann::json doc = SceneLoader::ReadFile(path);
        ApplyLoad(doc, path, SceneIndex::IndexOf(path));
    } catch (const std::exception& e) {
        loadError_ = e.what();
        Log::Error(loadError_);
    }
}

void Engine::UnloadScene(Scene& scene) {
    // Destroys still pending for this scene's objects are done by the unload itself; an
    // object destroyed at once has already left the roots, so it is added back to be freed.
    std::vector<GameObject*> roots = scene.roots_;
    for (GameObject* go : doomed_) {
        bool unlinked = !go->transform_->parent_ && std::find(roots.begin(), roots.end(), go) == roots.end();
        if (go->scene_ == &scene && unlinked) roots.push_back(go);
    }
    // These lists hold raw pointers, and the unload frees what they point to; EndOfFrame must not
    // meet them afterwards.
    std::erase_if(doomed_, [&](GameObject* go) { return go->scene_ == &scene; });
    std::erase_if(doomedComponents_, [&](Component* c) { return c->gameObject_->scene_ == &scene; });
    for (GameObject* go : roots) KillTree(*go);
    Free(roots);
    for (GameObject* t : scene.templates_) KillTree(*t);
    scene.templates_.clear();
    scene.owned_.clear();
}

// The new scene is built completely before the old one is touched. After that the order matters:
// unload, swap, lift staged_, register the whole tree, activate, notify. Lifting staged_ before
// activation lets components added by an Awake register and wake normally.
void Engine::ApplyLoad(const nlohmann::json& doc, const std::string& path, int buildIndex) {
    loadError_.clear();
    // A file that is not a scene object is refused by Build, which names the file.
    bool named = doc.is_object() && doc.contains("name") && doc["name"].is_string();
    auto scene = std::make_unique<Scene>(named ? doc["name"].get<std::string>() : SceneIndex::StemOf(path), buildIndex);
    scene->staged_ = true;
    try {
        SceneLoader::Build(doc, path, *scene);
    } catch (const std::exception& e) {
        // The current scene stays as it was.
        loadError_ = e.what();
        Log::Error(loadError_);
        return;
    }
    incoming_ = scene.get();
    UnloadScene(*active_);
    incoming_ = nullptr;
    active_ = std::move(scene);
    active_->staged_ = false;
    for (GameObject* root : active_->roots_) RegisterTree(*root);
    // One pass over the whole scene, so priorities hold across root objects.
    ActivateTrees(active_->roots_);
    NotifySceneLoaded(*active_);
}

// Components hear first, in priority order, those of the persistent scene included. Then come the
// listeners present at that moment; one added meanwhile waits for the next load. The function is
// copied because the call may change the list.
void Engine::NotifySceneLoaded(const Scene& scene) {
    std::vector<Component*> snapshot = order_;
    for (Component* c : snapshot) {
        if (c && c->alive() && c->enabledCalled_) c->OnSceneLoaded(scene);
    }
    size_t count = listeners_.size();
    for (size_t i = 0; i < count; ++i) {
        if (listeners_[i]->owner->object) {
            auto fn = listeners_[i]->fn;
            fn(scene);
        }
    }
}

// ---- lookups ----

namespace {
void Walk(GameObject& go, const std::function<void(GameObject&)>& fn, bool includeInactive) {
    if (!go.alive() || (!includeInactive && !go.activeInHierarchy())) return;
    fn(go);
    for (Transform* child : go.transform().children()) Walk(*child->gameObject(), fn, includeInactive);
}
} // namespace

void Engine::ForEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive) {
    for (Scene* s : {active_.get(), persistent_.get()}) {
        std::vector<GameObject*> roots = s->roots_;
        for (GameObject* go : roots) Walk(*go, fn, includeInactive);
    }
}

// "Car/Wheels/Left" splits into the root "Car" and the rest "Wheels/Left". If several roots share
// the name, each is tried until one has the rest. The active scene is searched before the
// persistent one, and the first match wins.
GameObject* Engine::FindByPath(const std::string& path, bool includeInactive) {
    std::string first = path.substr(0, path.find('/'));
    std::string rest = path.size() > first.size() ? path.substr(first.size() + 1) : std::string();
    for (Scene* s : {active_.get(), persistent_.get()}) {
        for (GameObject* root : s->roots_) {
            if (!root->alive() || root->name != first) continue;
            if (!includeInactive && !root->activeInHierarchy()) continue;
            if (rest.empty()) return root;
            Transform* t = root->transform().Find(rest);
            if (t && (includeInactive || t->gameObject()->activeInHierarchy())) return t->gameObject();
        }
    }
    return nullptr;
}

} // namespace tw

namespace tw {

// Negative times become 0. A rate of 0 makes a single call, which is how Invoke uses it. A call
// set up in Update with no delay runs in the same frame, as StepInvokes follows Update.
void Component::InvokeRepeating(std::function<void()> fn, float delay, float rate) {
    Engine& e = Engine::Get();
    e.invokes_.push_back(std::make_unique<Engine::InvokeEntry>(
        Engine::InvokeEntry{this, handle(), std::move(fn), Time::timeAsDouble() + std::max(0.0f, delay), std::max(0.0f, rate)}));
}

// Entries are only marked, since the call may come from inside StepInvokes, which erases them at
// its end.
void Component::CancelInvoke() {
    for (auto& e : Engine::Get().invokes_) {
        if (e->owner == this) e->cancelled = true;
    }
}

bool Component::IsInvoking() const {
    for (auto& e : Engine::Get().invokes_) {
        if (e->owner == this && !e->cancelled) return true;
    }
    return false;
}

} // namespace tw
