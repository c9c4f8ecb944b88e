#pragma once
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/PointerEvent.h"
#include "platform/engine/Routine.h"

namespace tw {

class GameObject;
class Transform;
class Scene;
class Collider;
struct Collision;
struct TypeInfo;

// A unit of game logic on a scene object, driven by the engine's hooks.
class Component : public Object {
public:
    ~Component() override = default;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const TypeInfo& type() const { return *type_; }
    const std::string& typeName() const;

    // Components without an enabled flag are enabled whenever their object is active.
    virtual bool isEnabled() const { return true; }
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Lifecycle hooks, in the order the engine calls them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}

    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual void OnBeginDrag(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnEndDrag(const PointerEvent&) {}

    virtual void OnSceneLoaded(const Scene&) {}

    // Adds run-time state to this object's entry of the --dump snapshot (velocities...).
    virtual void DumpState(nlohmann::json& /*object*/) const {}

    // Routines: C++20 coroutines stepped once per frame; they stop when this
    // object is deactivated or destroyed.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    // Scheduled calls in scaled game time.
    void Invoke(std::function<void()> fn, float delay);                    // delay (s)
    void InvokeRepeating(std::function<void()> fn, float delay, float rate); // (s)
    void CancelInvoke();
    bool IsInvoking() const;

    // Whether Start has run.
    bool started() const { return started_; }
    bool awoken() const { return awoken_; }

    // Marks this component as reachable by game code (a lookup, a query or a hook handed it out):
    // only such colliders can have their fields written, so only they are read back each step.
    void HandOut() const {
        if (handedOut_) return;
        handedOut_ = true;
        ++handOuts_;
    }
    bool handedOut() const { return handedOut_; }
    // Moves whenever a component is handed out for the first time.
    static uint64_t handOuts() { return handOuts_; }

private:
    friend class GameObject;
    friend class Engine;
    GameObject* gameObject_ = nullptr;
    const TypeInfo* type_ = nullptr;
    uint64_t sequence_ = 0;   // creation order, for equal priorities
    uint64_t enableOrder_ = 0; // order of the last enable, for first-frame steps
    bool awoken_ = false;
    bool enabledCalled_ = false; // OnEnable ran without a matching OnDisable
    bool started_ = false;
    bool startQueued_ = false;
    mutable bool handedOut_ = false;
    static inline uint64_t handOuts_ = 0;
};

// A component with its own enabled flag.
class Behaviour : public Component {
public:
    bool isEnabled() const override { return enabled_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);

private:
    friend class SceneBuilder;
    bool enabled_ = true;
};

} // namespace tw
