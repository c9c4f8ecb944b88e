/*
 * Hands a link to the desktop's xdg-open program, or to a launcher set beforehand, and reports the
 * result through a shared Request. Open turns down what IsPlainUrl rejects and does not wait for
 * xdg-open: a detached thread waits for the process and writes the outcome later. PercentEncode
 * prepares text for use inside a link.
 */
#include "platform/system/UrlOpener.h"

#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/log/Log.h"

extern char** environ;

namespace tw {
namespace {
// ASCII only: the locale must not change what a link may hold.
bool Letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool LetterOrDigit(unsigned char c) { return Letter(c) || (c >= '0' && c <= '9'); }

UrlOpener::Launcher& CustomLauncher() {
    static UrlOpener::Launcher launcher;
    return launcher;
}

// Starts the opener and waits for it on a thread of its own, which also reaps it.
void Spawn(const std::vector<std::string>& args, const std::shared_ptr<UrlOpener::Request>& request,
           std::atomic<UrlOpener::Outcome>& outcome) {
    std::vector<char*> argv;
    // The pointers reach into the strings of args, which outlive the spawn call; the null added
    // after them ends the list.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    // posix_spawnp looks the program up in PATH and returns the error number itself, so errno is
    // not consulted.
    int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
        Log::Error(std::string("cannot start ") + argv[0] + ": " + std::strerror(err));
        outcome = UrlOpener::Outcome::Failed;
        return;
    }
    // `request` keeps `outcome` alive until the opener has exited.
    std::thread([pid, request, &outcome] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // An opener killed by a signal has no exit status and counts as failed.
        bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        outcome = ok ? UrlOpener::Outcome::Opened : UrlOpener::Outcome::Failed;
    }).detach();
}
} // namespace

std::shared_ptr<const UrlOpener::Request> UrlOpener::Open(const std::string& url) {
    auto request = std::make_shared<Request>();
    if (!IsPlainUrl(url)) {
        Log::Error("not opening \"" + url + "\": not a plain link");
        request->outcome_ = Outcome::Failed;
        return request;
    }
    std::vector<std::string> argv{"xdg-open", url};
    Log::Info("opening " + url);
    // A custom launcher runs on the calling thread, so its outcome is already set when Open
    // returns.
    if (const Launcher& launcher = CustomLauncher()) {
        request->outcome_ = launcher(argv) ? Outcome::Opened : Outcome::Failed;
    } else {
        Spawn(argv, request, request->outcome_);
    }
    return request;
}

void UrlOpener::SetLauncher(Launcher launcher) { CustomLauncher() = std::move(launcher); }

// For example, "mailto:a" passes, while ":a", "1a:b", "a:" and a text without a colon do not.
bool UrlOpener::IsPlainUrl(std::string_view url) {
    // A scheme (a letter, then letters, digits, "+-."), a colon, then printable ASCII without spaces.
    size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || !Letter(static_cast<unsigned char>(url[0]))) return false;
    for (size_t i = 0; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (!LetterOrDigit(c) && c != '+' && c != '-' && c != '.') return false;
    }
    if (colon + 1 == url.size()) return false;
    // Read as unsigned, the bytes of a non-ASCII character are 0x80 or more and fail the upper
    // bound.
    for (unsigned char c : url) {
        if (c <= 0x20 || c >= 0x7f) return false;
    }
    return true;
}

// Works byte by byte and encodes '/', '?' and '&' too, so it suits one part of a link, not a whole
// one: "a b/" becomes "a%20b%2F".
std::string UrlOpener::PercentEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (LetterOrDigit(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace tw
