#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

// Opens links with the desktop's URL opener (xdg-open), started without a shell: the
// link is one element of the argument vector, so nothing in it is ever interpreted.
class UrlOpener {
public:
    enum class Outcome { Pending, Opened, Failed };

    // One open in flight. The opener's exit status says whether the link opened; it is
    // known a moment after the call (the opener runs beside the game, never blocking it).
    class Request {
    public:
        Outcome outcome() const { return outcome_.load(); }

    private:
        friend class UrlOpener;
        std::atomic<Outcome> outcome_{Outcome::Pending};
    };

    // Runs argv[0] with that argument vector and says whether the link opened. The
    // default one spawns the program; tests put their own in to capture the vector.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

    // Opens `url`; a link that is not a plain "scheme:..." text without spaces or control
    // characters is refused (logged) and the request reads Failed at once.
    static std::shared_ptr<const Request> Open(const std::string& url);
    // Empty restores the real opener.
    static void SetLauncher(Launcher launcher);

    static bool IsPlainUrl(std::string_view url);
    // RFC 3986 percent-encoding: every byte but letters, digits and "-._~" becomes %XX.
    static std::string PercentEncode(std::string_view text);
};

} // namespace tw
