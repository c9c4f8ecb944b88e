/*
 * Takes the game's advert calls and writes them to a list and the log instead of reaching a
 * network. Record keeps the call's name in the list, while the arguments go only to the log,
 * reduced by Described. Display events travel the other way, from VideoEvent to the stored
 * listener. Both the list and the listener live in one static BridgeState.
 */
#include "platform/ads/AdBridge.h"

#include "platform/log/Log.h"

namespace tw {
namespace {
struct BridgeState {
    std::vector<std::string> calls;
    AdBridge::VideoListener listener;
};

// Built on first use, so callers do not depend on the order in which static objects are
// initialised.
BridgeState& State() {
    static BridgeState state;
    return state;
}

std::string Described(const std::vector<std::string>& args) {
    std::string out;
    // Arguments {"abc", ""} come out as "(set, empty)", and no arguments as "()".
    for (const std::string& a : args) out += std::string(out.empty() ? "" : ", ") + (a.empty() ? "empty" : "set");
    return "(" + out + ")";
}

void Record(const std::string& call, const std::vector<std::string>& args = {}) {
    State().calls.push_back(call);
    Log::Info("advert bridge: " + call + Described(args));
}
} // namespace

void AdBridge::RuntimeObject::Call(const std::string& method, const std::vector<std::string>& args) const {
    Record("push." + className_ + "." + method, args);
}

std::shared_ptr<AdBridge::RuntimeObject> AdBridge::CurrentActivity() {
    Record("runtime.activity");
    return std::make_shared<RuntimeObject>("Activity");
}

std::shared_ptr<AdBridge::RuntimeObject> AdBridge::NewObject(const std::string& className,
                                                             const std::shared_ptr<RuntimeObject>& activity) {
    Record("runtime.new." + className, {activity ? activity->className() : ""});
    return std::make_shared<RuntimeObject>(className);
}

void AdBridge::VideoStart(const std::string& publisherId, int flags) {
    Record("video.start", {publisherId, std::to_string(flags)});
}

void AdBridge::VideoFetch() { Record("video.fetch"); }

bool AdBridge::VideoAvailable() { return false; }

void AdBridge::VideoShow() { Record("video.show"); }

void AdBridge::VideoSetListener(VideoListener listener) {
    Record("video.listener");
    State().listener = std::move(listener);
}

void AdBridge::VideoEvent(const std::string& state, const std::string& tag) {
    // Runs a copy, so a listener that replaces itself or calls Reset does not destroy the function
    // being executed.
    if (VideoListener listener = State().listener) listener(state, tag);
}

const std::vector<std::string>& AdBridge::calls() { return State().calls; }

// Assigns in place: a reference obtained from calls() stays valid and then sees an empty list.
void AdBridge::Reset() { State() = BridgeState{}; }

} // namespace tw
