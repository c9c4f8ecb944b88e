/*
 * Keeps one SettingsStore for the whole process and works out where its file belongs. Open, Close
 * and the inline accessors of the class all go through Store(), which makes the store on first
 * use. The folder comes from the environment first and the user database last.
 */
#include "platform/settings/Settings.h"

#include "platform/log/Log.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace tw {
namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string HomeDirectory() {
    std::string home = Env("HOME");
    if (!home.empty()) {
        return home;
    }
    // HOME is unset or empty here, so the user database is asked; an unknown user or one without a
    // folder gives an empty string.
    const passwd* user = getpwuid(getuid());
    return user && user->pw_dir ? user->pw_dir : "";
}

} // namespace

bool Settings::Open(const std::string& path) { return Store().Open(path); }

SettingsStore& Settings::Store() {
    // Never destroyed: a destructor at exit could outlive the log it reports to.
    static SettingsStore* store = new SettingsStore;
    return *store;
}

void Settings::Close() { Store().Close(); }

std::string Settings::DefaultDirectory() {
    // A relative XDG_DATA_HOME is invalid and must be ignored.
    std::filesystem::path xdg = Env("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.is_absolute()) {
        return (xdg / "tiltwing").string();
    }
    std::string home = HomeDirectory();
    if (home.empty()) {
        Log::Error("settings: no home folder known; set HOME or XDG_DATA_HOME");
        return "";
    }
    return (std::filesystem::path(home) / ".local" / "share" / "tiltwing").string();
}

std::string Settings::FileIn(const std::string& dir) {
    return (std::filesystem::path(dir) / "settings.db").string();
}

} // namespace tw
