#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Value.h"

namespace tw {

enum class UIEventArgument { Event, None, Object, String, Float, Int, Bool };
template <>
struct EnumNames<UIEventArgument> {
    static constexpr std::array<const char*, 7> names{"event", "none", "object", "string", "float", "int", "bool"};
};

// A listener written in a scene file: SendMessage(message, argument) to `target`.
// "event" passes the event's own value (a slider's float, a toggle's bool), the
// other kinds pass the fixed argument of that kind.
struct UIEventCall {
    Ref<GameObject> target;
    std::string message;
    UIEventArgument argument = UIEventArgument::Event;
    Ref<GameObject> objectArgument;
    std::string stringArgument;
    float floatArgument = 0;
    int intArgument = 0;
    bool boolArgument = false;

    static void Reflect(FieldList<UIEventCall>& f);
    void Send(const Value& eventValue) const;
};

// Converts an event's arguments to the one Value a scene-file listener receives.
inline Value UIEventValue() { return {}; }
template <class A>
Value UIEventValue(const A& a) {
    if constexpr (std::is_constructible_v<Value, A>) {
        return Value(a);
    } else {
        return {};
    }
}

// A UI event: code listeners carry their owner and are skipped once it is gone;
// scene files add persistent calls. Invoke runs over a snapshot of the listeners.
template <class... A>
class UIEvent {
public:
    using Fn = std::function<void(A...)>;

    // `owner` may be null for a listener that lives as long as the event.
    void AddListener(Fn fn, const Object* owner) {
        listeners_.push_back({std::move(fn), owner ? owner->handle() : nullptr, owner != nullptr});
    }
    void RemoveListeners(const Object* owner) {
        std::erase_if(listeners_, [owner](const Listener& l) { return l.owned && l.owner && l.owner->object == owner; });
    }
    // Code listeners only; the scene file's calls stay, as game engines do.
    void RemoveAll() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    void Invoke(A... args) const {
        std::vector<Listener> snapshot = listeners_;
        for (const Listener& l : snapshot) {
            if (l.owned && (!l.owner || !l.owner->object)) continue;
            l.fn(args...);
        }
        if (!calls.empty()) {
            Value v = UIEventValue(args...);
            for (const UIEventCall& c : calls) c.Send(v);
        }
    }

    std::vector<UIEventCall> calls; // from the scene file

private:
    struct Listener {
        Fn fn;
        std::shared_ptr<Handle> owner;
        bool owned = false;
    };
    std::vector<Listener> listeners_;
};

// Scene files hold an event as its list of calls; copies keep the calls, not code listeners.
template <class... A>
struct Codec<UIEvent<A...>> {
    using Calls = std::vector<UIEventCall>;
    static void Read(const json& j, UIEvent<A...>& v, ReadContext& ctx) { Codec<Calls>::Read(j, v.calls, ctx); }
    static json Write(const UIEvent<A...>& v, WriteContext& ctx) { return Codec<Calls>::Write(v.calls, ctx); }
    static void Copy(UIEvent<A...>& d, const UIEvent<A...>& s, CloneContext& ctx) { Codec<Calls>::Copy(d.calls, s.calls, ctx); }
};

} // namespace tw
