#pragma once
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Value.h"

// One named action: a getter and the parameterised handlers registered under a name.
class GUIVal {
public:
    using val = std::function<tw::Value()>;
    using valwithparam = std::function<void(const tw::Args&)>;

    GUIVal() = default;
    GUIVal(val getter, const tw::Object* owner);
    GUIVal(valwithparam handler, const tw::Object* owner);

    void SetObj(val getter, const tw::Object* owner);
    // Invokes the getter; nothing when there is none or its owner is gone.
    tw::Value GetValue() const;
    // Runs every handler in the order added, skipping those whose owner is gone.
    void Invoke(const tw::Args& args) const;

private:
    friend class GameGUI;
    // A callable and the liveness of the component it belongs to (empty owner: none).
    template <class F>
    struct Owned {
        F fn;
        std::shared_ptr<tw::Handle> owner;
        bool live() const { return fn && (!owner || owner->object); }
    };
    Owned<val> obj;
    std::vector<Owned<valwithparam>> objparam;
};

// The process-wide table of named actions through which widgets and game objects reach each other.
class GameGUI : public tw::Behaviour {
public:
    static std::unordered_map<std::string, std::shared_ptr<GUIVal>>& values();

    // `owner` is the component the callable belongs to; its handlers are skipped once it is gone.
    static void Register(const std::string& key, GUIVal::val getter, const tw::Object* owner = nullptr);
    static void RegisterP(const std::string& key, GUIVal::valwithparam handler, const tw::Object* owner = nullptr);
    // Adds a handler beside the others; a component holds one per name, so adding again (a car
    // registering after every load) replaces its own in place instead of running it twice.
    static void RegisterPAdd(const std::string& key, GUIVal::valwithparam handler, const tw::Object* owner = nullptr);
    static void Call(const std::string& key, const tw::Args& param = {});
    static tw::Value Get(const std::string& key);
    static std::shared_ptr<GUIVal> GetVal(const std::string& key);
    // Drops every entry; none of their handlers are called.
    static void Clear();
    // Drops the getters and handlers of the components of `root` and its children (a vehicle
    // put aside while another one plays); their entries stay for others.
    static void ForgetOwnedBy(const tw::GameObject& root);
    // Drops the getters and handlers of one component.
    static void Forget(const tw::Object& owner);
    // Whether `owner` has a handler under `key`.
    static bool Holds(const std::string& key, const tw::Object& owner);

private:
    // The entry under `key`, made empty when there is none.
    static GUIVal& Slot(const std::string& key);
};
