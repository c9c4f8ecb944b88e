#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace tw {

class Component;
class Value;
class ReadContext;
class WriteContext;
class CloneContext;

// One reflected field: the single list that serves scene loading, cloning and the dump.
struct FieldInfo {
    std::string name;
    std::function<void(void* self, const nlohmann::json&, ReadContext&)> read;
    std::function<nlohmann::json(const void* self, WriteContext&)> write;
    std::function<void(void* dst, const void* src, CloneContext&)> copy;
};

using MessageHandler = std::function<void(Component&, const Value&)>;

// What the engine knows of one component type.
struct TypeInfo {
    std::string name;
    std::type_index type;
    std::optional<std::type_index> baseType;
    std::vector<FieldInfo> fields; // this type's own, base fields come from Base()
    std::unordered_map<std::string, MessageHandler> messages;
    std::optional<int> priority;
    std::function<std::unique_ptr<Component>()> create; // empty for abstract types
    std::function<void*(Component*)> self;               // the component as its own type
    bool named = false; // registered under a name that scene files may use
    // Whether the type (or a base below Component) overrides the collision or the trigger
    // hooks: contacts are not dressed up for objects that nobody listens on.
    bool collisionHooks = true;
    bool triggerHooks = true;
    // The per-frame hooks it overrides: bit 0 FixedUpdate, 1 Update, 2 LateUpdate. The frame
    // loop walks only the components whose type overrides a hook.
    unsigned frameHooks = 7;
    // The pointer hooks it overrides: bit 0 down, 1 up, 2 click, 3 begin drag, 4 drag, 5 end drag.
    unsigned pointerHooks = 63;

    explicit TypeInfo(std::type_index t) : type(t) {}
    // Base() once found: every IsA and field lookup walks it, many times a frame.
    mutable const TypeInfo* foundBase = nullptr;

    const TypeInfo* Base() const;
    // Lower runs first; inherited from the base type unless set.
    int Priority() const;
    const FieldInfo* FindField(const std::string& field) const;
    const MessageHandler* FindMessage(const std::string& message) const;
    bool IsA(const TypeInfo& other) const;
    // Every field, base type's first, with the object pointer each expects.
    void ForEachField(Component& c, const std::function<void(const FieldInfo&, void*)>& fn) const;
    void ForEachField(const Component& c, const std::function<void(const FieldInfo&, const void*)>& fn) const;
};

class Component;

// The class that declares the member a pointer to member points into.
template <class>
struct MemberOwner;
template <class F, class C>
struct MemberOwner<F C::*> {
    using type = C;
};
// A hook that cannot be named from here (not public) counts as overridden.
#define TW_OVERRIDES(hook)                                                                  \
    [] {                                                                                    \
        if constexpr (requires { &T::hook; })                                               \
            return !std::is_same_v<typename MemberOwner<decltype(&T::hook)>::type, Component>; \
        else                                                                                \
            return true;                                                                    \
    }()
template <class T>
struct Listens {
    static constexpr bool collision() {
        return TW_OVERRIDES(OnCollisionEnter) || TW_OVERRIDES(OnCollisionStay) || TW_OVERRIDES(OnCollisionExit);
    }
    static constexpr bool trigger() {
        return TW_OVERRIDES(OnTriggerEnter) || TW_OVERRIDES(OnTriggerStay) || TW_OVERRIDES(OnTriggerExit);
    }
    static constexpr unsigned frame() {
        return (TW_OVERRIDES(FixedUpdate) ? 1u : 0u) | (TW_OVERRIDES(Update) ? 2u : 0u) |
               (TW_OVERRIDES(LateUpdate) ? 4u : 0u);
    }
    static constexpr unsigned pointer() {
        return (TW_OVERRIDES(OnPointerDown) ? 1u : 0u) | (TW_OVERRIDES(OnPointerUp) ? 2u : 0u) |
               (TW_OVERRIDES(OnPointerClick) ? 4u : 0u) | (TW_OVERRIDES(OnBeginDrag) ? 8u : 0u) |
               (TW_OVERRIDES(OnDrag) ? 16u : 0u) | (TW_OVERRIDES(OnEndDrag) ? 32u : 0u);
    }
};
#undef TW_OVERRIDES

class TypeRegistry {
public:
    template <class T>
    static TypeInfo& Of() {
        TypeInfo& info = Entry(std::type_index(typeid(T)));
        if (!info.self) {
            info.self = [](Component* c) -> void* { return static_cast<T*>(c); };
            if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
                info.create = [] { return std::unique_ptr<Component>(new T()); };
            }
            if (info.name.empty()) {
                info.name = info.type.name();
            }
            info.collisionHooks = Listens<T>::collision();
            info.triggerHooks = Listens<T>::trigger();
            info.pointerHooks = Listens<T>::pointer();
            info.frameHooks = Listens<T>::frame();
        }
        return info;
    }
    static const TypeInfo* Find(const std::string& name);
    static std::vector<const TypeInfo*> All();
    static void Name(TypeInfo& info, const std::string& name);
    static TypeInfo& Entry(std::type_index type);
};

} // namespace tw
