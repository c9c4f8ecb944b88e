/*
 * Describes types to the engine so that their fields can be read from JSON, written back and
 * cloned without code for each type. A type's Reflect fills a FieldList, which wraps each member
 * in three functions that call Codec<M>, chosen at compile time by the member's type. Containers
 * and records recurse through the same codecs, passing the context along. Object references are
 * the exception to reading in one pass: they are queued in ReadContext::deferred and must be run
 * once the objects they name exist. RegisterComponent stores the finished lists in the type's
 * TypeInfo.
 */
#pragma once
#include <array>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/GameObject.h"
#include "platform/engine/TypeInfo.h"
#include "platform/math/AnimationCurve.h"
#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"

namespace tw {

using json = nlohmann::json;

// A field whose text does not hold what the field expects.
class FieldError : public std::runtime_error {
public:
    explicit FieldError(const std::string& what) : std::runtime_error(what) {}
};

// State of reading one scene file (or one record of it).
class ReadContext {
public:
    // Carries the place where the work was queued, because by the time fn runs the context has
    // moved on to other fields and an error could no longer be located.
    struct Deferred {
        std::function<void()> fn;
        std::string objectPath;
        std::string field;
    };
    // Finds an object of the scene being read by its path, templates included.
    std::function<GameObject*(const std::string&)> resolve;
    std::string objectPath;
    std::string field; // dotted path of the field being read, for errors
    std::vector<Deferred> deferred;

    // Runs after every object of the file exists (references).
    void Defer(std::function<void()> fn) { deferred.push_back({std::move(fn), objectPath, field}); }
    GameObject* Resolve(const std::string& path) const;
};

// Holds nothing, but is passed through each Write so that all codecs share one signature.
class WriteContext {};

// Maps objects of an original tree to their copies while cloning.
class CloneContext {
public:
    // Must hold the copies before references are copied: a reference whose target is not yet in
    // the map keeps pointing at the original.
    std::unordered_map<const Object*, Object*> map;
    // Null means the object is not part of the cloned tree.
    Object* Find(const Object* original) const {
        auto it = map.find(original);
        return it == map.end() ? nullptr : it->second;
    }
};

std::string JsonKind(const json& j);
[[noreturn]] void ThrowExpected(const char* expected, const json& got);
json NiceNumber(float f);

// Names of an enum's values for scene files; specialise to read and write enums by name.
template <class E>
struct EnumNames {
    // The position in the array is the enum value, so the enumerators must run from 0 without gaps
    // and in this order. An empty array means the enum is read and written as integers only.
    static constexpr std::array<const char*, 0> names{};
};

// Left undefined on purpose of overload choice: a member whose type has no codec fails to compile.
// Enable lets the enum and record versions below apply by condition.
template <class T, class Enable = void>
struct Codec;

// For values that hold no references to scene objects, where assignment is already a full clone
// and the context is not needed.
template <class T>
struct PlainCopy {
    static void Copy(T& d, const T& s, CloneContext&) { d = s; }
};

template <>
struct Codec<bool> : PlainCopy<bool> {
    static void Read(const json& j, bool& v, ReadContext&) {
        if (!j.is_boolean()) ThrowExpected("true or false", j);
        v = j.get<bool>();
    }
    static json Write(const bool& v, WriteContext&) { return v; }
};

template <>
struct Codec<int> : PlainCopy<int> {
    static void Read(const json& j, int& v, ReadContext&);
    static json Write(const int& v, WriteContext&) { return v; }
};

template <>
struct Codec<float> : PlainCopy<float> {
    static void Read(const json& j, float& v, ReadContext&) {
        // Integers pass too, so 2 is a valid float.
        if (!j.is_number()) ThrowExpected("a number", j);
        v = j.get<float>();
    }
    static json Write(const float& v, WriteContext&) { return NiceNumber(v); }
};

template <>
struct Codec<std::string> : PlainCopy<std::string> {
    static void Read(const json& j, std::string& v, ReadContext&) {
        if (!j.is_string()) ThrowExpected("a string", j);
        v = j.get<std::string>();
    }
    static json Write(const std::string& v, WriteContext&) { return v; }
};

template <>
struct Codec<Vector2> : PlainCopy<Vector2> {
    static void Read(const json& j, Vector2& v, ReadContext&);
    static json Write(const Vector2& v, WriteContext&) { return json::array({NiceNumber(v.x), NiceNumber(v.y)}); }
};

template <>
struct Codec<Vector3> : PlainCopy<Vector3> {
    static void Read(const json& j, Vector3& v, ReadContext&);
    static json Write(const Vector3& v, WriteContext&);
};

// Rotations are written as Euler angles in degrees.
template <>
struct Codec<Quaternion> : PlainCopy<Quaternion> {
    static void Read(const json& j, Quaternion& v, ReadContext&);
    static json Write(const Quaternion& v, WriteContext&);
};

template <>
struct Codec<Color> : PlainCopy<Color> {
    static void Read(const json& j, Color& v, ReadContext&);
    static json Write(const Color& v, WriteContext&);
};

template <>
struct Codec<AnimationCurve> : PlainCopy<AnimationCurve> {
    static void Read(const json& j, AnimationCurve& v, ReadContext&);
    static json Write(const AnimationCurve& v, WriteContext&);
};

// Reads a name or a number and prefers the name when writing. With the names {"Low", "High"}, both
// "High" and 1 read as value 1, which is written as "High".
template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> : PlainCopy<E> {
    static void Read(const json& j, E& v, ReadContext&) {
        const auto& names = EnumNames<E>::names;
        if (j.is_string()) {
            for (size_t i = 0; i < names.size(); ++i) {
                if (j.get<std::string>() == names[i]) {
                    v = static_cast<E>(i);
                    return;
                }
            }
            std::string expected = "one of";
            for (const char* n : names) expected += std::string(" \"") + n + "\"";
            // An enum without names refuses strings as well, and the message then asks for an
            // integer.
            throw FieldError("expected " + (names.empty() ? std::string("an integer") : expected) + ", got \"" +
                             j.get<std::string>() + "\"");
        }
        if (!j.is_number_integer()) ThrowExpected(names.empty() ? "an integer" : "a name or an integer", j);
        long long i = j.get<long long>();
        // Only enums with names can be range-checked; without names any integer is cast as it is.
        if (!names.empty() && (i < 0 || i >= static_cast<long long>(names.size()))) {
            throw FieldError("expected an integer from 0 to " + std::to_string(names.size() - 1) + ", got " +
                             std::to_string(i));
        }
        v = static_cast<E>(i);
    }
    static json Write(const E& v, WriteContext&) {
        const auto& names = EnumNames<E>::names;
        // A negative value turns into a very large index here, so it fails the test below and is
        // written as a number.
        auto i = static_cast<size_t>(v);
        if (i < names.size()) return names[i];
        return static_cast<long long>(v);
    }
};

// Works for element types whose v[i] is a real T&. That rules out bool, because std::vector<bool>
// returns a proxy object.
template <class T>
struct Codec<std::vector<T>> {
    static void Read(const json& j, std::vector<T>& v, ReadContext& ctx) {
        if (!j.is_array()) ThrowExpected("an array", j);
        // Clearing before the resize makes each element start from its default, so a record that
        // leaves out a field does not inherit the value of the old element.
        v.clear();
        v.resize(j.size()); // sized first: deferred references keep element addresses
        std::string base = ctx.field;
        for (size_t i = 0; i < j.size(); ++i) {
            // Errors name the element: the third entry of "points" becomes "points[2]".
            ctx.field = base + "[" + std::to_string(i) + "]";
            Codec<T>::Read(j[i], v[i], ctx);
        }
        ctx.field = base;
    }
    static json Write(const std::vector<T>& v, WriteContext& ctx) {
        json out = json::array();
        for (const T& e : v) out.push_back(Codec<T>::Write(e, ctx));
        return out;
    }
    static void Copy(std::vector<T>& d, const std::vector<T>& s, CloneContext& ctx) {
        d.clear();
        d.resize(s.size());
        // Goes element by element, because references inside the elements must be mapped to their
        // copies; assigning the whole vector would skip that.
        for (size_t i = 0; i < s.size(); ++i) Codec<T>::Copy(d[i], s[i], ctx);
    }
};

// Resolves the object a reference names, or throws a FieldError.
GameObject* ResolveReference(const json& j, ReadContext& ctx, std::string& componentName);
Component* FindComponentByName(const GameObject& go, const std::string& typeName);
json WriteReference(const Object* target);

// Picks what a reference to an object means for a field of type T: the object itself, its
// transform, the named component or else the first T on it. Null means there is no such component,
// or that the named one is not a T.
template <class T>
T* ReferenceTarget(GameObject& go, const std::string& componentName) {
    if constexpr (std::is_same_v<T, GameObject>) {
        return &go;
    } else if constexpr (std::is_same_v<T, Transform>) {
        return &go.transform();
    } else if (!componentName.empty()) {
        return dynamic_cast<T*>(FindComponentByName(go, componentName));
    } else {
        return go.GetComponent<T>();
    }
}

template <class T>
struct Codec<Ref<T>> {
    static void Read(const json& j, Ref<T>& v, ReadContext& ctx) {
        // Emptied at once, so the field reads as null until the deferred step fills it, and an
        // explicit null clears a default.
        v.reset();
        if (j.is_null()) return;
        if (!j.is_object() || !j.contains("ref")) ThrowExpected("a reference {\"ref\": \"object/path\"} or null", j);
        // The object named may come later in the file, so the lookup waits. The JSON is captured
        // by value since the source may be gone by then, but v and ctx are captured by reference:
        // the field must not move, and the context must outlive its queue.
        ctx.Defer([&v, j, &ctx] {
            std::string componentName;
            GameObject* go = ResolveReference(j, ctx, componentName);
            T* target = ReferenceTarget<T>(*go, componentName);
            if (!target) {
                throw FieldError("the object \"" + j["ref"].get<std::string>() + "\" has no component of the expected type" +
                                 (componentName.empty() ? std::string() : " " + componentName));
            }
            v = Ref<T>(target);
        });
    }
    static json Write(const Ref<T>& v, WriteContext&) {
        T* t = v.get();
        // A reference to a destroyed target is written as null, just like an empty one.
        if (!t) return nullptr;
        return WriteReference(dynamic_cast<const Object*>(t));
    }
    // References within the cloned tree are redirected to the matching copy, and those leading out
    // of it keep the original target. If a panel is cloned, its reference to its own child points
    // at the new child, while one to an object elsewhere still points there.
    static void Copy(Ref<T>& d, const Ref<T>& s, CloneContext& ctx) {
        d = s;
        if (s.rawHandle() && s.rawHandle()->object) {
            if (Object* mapped = ctx.Find(s.rawHandle()->object)) {
                d = Ref<T>(dynamic_cast<T*>(mapped));
            }
        }
    }
};

// Lists the fields of a component type or of a plain record, by their game names.
template <class C>
class FieldList {
public:
    // B may be a base of C, so a type can list members it inherits. The stored functions cast
    // void* straight back to C*, so callers must pass the address of the C object itself; the
    // address of a base subobject may differ.
    template <class M, class B>
        requires std::is_base_of_v<B, C>
    FieldList& Field(const char* name, M B::*member) {
        fields.push_back(FieldInfo{
            name,
            [member](void* self, const json& j, ReadContext& ctx) {
                Codec<M>::Read(j, static_cast<C*>(self)->*member, ctx);
            },
            [member](const void* self, WriteContext& ctx) {
                return Codec<M>::Write(static_cast<const C*>(self)->*member, ctx);
            },
            [member](void* dst, const void* src, CloneContext& ctx) {
                Codec<M>::Copy(static_cast<C*>(dst)->*member, static_cast<const C*>(src)->*member, ctx);
            }});
        return *this;
    }

    // A handler for SendMessage(name, argument).
    template <class B>
    FieldList& Message(const char* name, void (B::*handler)(const Value&)) {
        // The reference cast throws std::bad_cast if the component is not a C. Adding the same
        // name again replaces the earlier handler, for both forms of Message.
        messages[name] = [handler](Component& c, const Value& v) { (dynamic_cast<C&>(c).*handler)(v); };
        return *this;
    }
    template <class B>
    FieldList& Message(const char* name, void (B::*handler)()) {
        // Handlers without a parameter still answer messages that carry an argument; it is
        // dropped.
        messages[name] = [handler](Component& c, const Value&) { (dynamic_cast<C&>(c).*handler)(); };
        return *this;
    }

    // Execution order: lower runs first, 0 by default.
    FieldList& Priority(int p) {
        priority = p;
        return *this;
    }

    std::vector<FieldInfo> fields;
    std::unordered_map<std::string, MessageHandler> messages;
    // Empty until Priority is called, which keeps "not stated" distinct from an explicit 0.
    std::optional<int> priority;
};

// Asks for a Reflect that accepts FieldList<T> itself. A derived type that merely inherits a
// Reflect taking its base's FieldList does not qualify, as the two lists are unrelated types.
template <class T>
concept HasReflect = requires(FieldList<T>& f) { T::Reflect(f); };

// The fields of a plain record type, built once.
template <class R>
const std::vector<FieldInfo>& RecordFields() {
    // Reflect runs on the first call only; later calls share the same list, so references to it
    // stay valid.
    static const std::vector<FieldInfo> fields = [] {
        FieldList<R> list;
        R::Reflect(list);
        return list.fields;
    }();
    return fields;
}

void ReadRecord(const std::vector<FieldInfo>& fields, void* self, const json& j, ReadContext& ctx);
json WriteRecord(const std::vector<FieldInfo>& fields, const void* self, WriteContext& ctx);

// Serves plain structs held by value. Component types are kept out even though they may have a
// Reflect too.
template <class R>
struct Codec<R, std::enable_if_t<HasReflect<R> && !std::is_base_of_v<Component, R>>> {
    static void Read(const json& j, R& v, ReadContext& ctx) { ReadRecord(RecordFields<R>(), &v, j, ctx); }
    static json Write(const R& v, WriteContext& ctx) { return WriteRecord(RecordFields<R>(), &v, ctx); }
    static void Copy(R& d, const R& s, CloneContext& ctx) {
        // The assignment brings over members that Reflect does not list. The loop then copies the
        // listed ones again through their codecs, which is what redirects references to the cloned
        // objects. In the reverse order the assignment would undo the mapping.
        d = s;
        for (const FieldInfo& f : RecordFields<R>()) f.copy(&d, &s, ctx);
    }
};

// Registers a component type under its game name (called by TW_COMPONENT).
template <class C, class Base>
const TypeInfo& RegisterComponent(const char* name) {
    TypeInfo& info = TypeRegistry::Of<C>();
    // Types directly under Component or Behaviour record no base type; only a base that is itself
    // a game component is linked.
    if constexpr (!std::is_same_v<Base, Component> && !std::is_same_v<Base, Behaviour>) {
        info.baseType = std::type_index(typeid(Base));
        // Asks for the base's entry as well, since static initialisers in different source files
        // have no fixed order and the base's own registration may not have run yet.
        TypeRegistry::Of<Base>();
    }
    // A component without Reflect is still registered by name, with its fields, messages and
    // priority left as they were.
    if constexpr (HasReflect<C>) {
        FieldList<C> list;
        C::Reflect(list);
        info.fields = std::move(list.fields);
        info.messages = std::move(list.messages);
        info.priority = list.priority;
    }
    TypeRegistry::Name(info, name);
    return info;
}

} // namespace tw

// Put once in the component's .cpp, at namespace scope.
#define TW_COMPONENT(Type, Base)                                                                              \
    namespace {                                                                                               \
    [[maybe_unused]] const ::tw::TypeInfo& tw_registered_##Type = ::tw::RegisterComponent<Type, Base>(#Type); \
    }
