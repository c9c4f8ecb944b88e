#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tw {

// The advert bridge: a video-advert network and objects of the phone's runtime through
// which a push-advert network is reached. On the desktop both are null: every call is
// logged and recorded, no advert is ever available and nothing is shown. Arguments are
// logged as "set" or "empty", never by value, because some are credentials.
class AdBridge {
public:
    // An object of the phone's runtime, made by class name.
    class RuntimeObject {
    public:
        explicit RuntimeObject(std::string className) : className_(std::move(className)) {}
        const std::string& className() const { return className_; }
        // Calls a method by name with text arguments.
        void Call(const std::string& method, const std::vector<std::string>& args = {}) const;

    private:
        std::string className_;
    };

    // The game's current activity, and a new runtime object made with it.
    static std::shared_ptr<RuntimeObject> CurrentActivity();
    static std::shared_ptr<RuntimeObject> NewObject(const std::string& className,
                                                    const std::shared_ptr<RuntimeObject>& activity);

    // The video-advert network. The listener gets the display state ("show", "hide",
    // "click", "failed" ...) and the advert's tag.
    using VideoListener = std::function<void(const std::string& state, const std::string& tag)>;
    static void VideoStart(const std::string& publisherId, int flags);
    static void VideoFetch();
    static bool VideoAvailable();
    static void VideoShow();
    static void VideoSetListener(VideoListener listener);
    // Where the network's display events enter the game, on the main thread.
    static void VideoEvent(const std::string& state, const std::string& tag);

    // Every call so far, in order, as "video.start", "push.PushClass.setAppId" ...
    static const std::vector<std::string>& calls();
    // Forgets the calls and the listener.
    static void Reset();
};

} // namespace tw
