#pragma once
#include "platform/settings/SettingsStore.h"

#include <string>
#include <utility>

namespace tw {

// The process-wide store the game reads and writes.
// Before Open() (and after Close()) it is memory-only: values live for the run and Save()
// reports success without writing. After a failed Open(), Save() reports failure. The store
// is never destroyed at exit, so call Close() (or Save()) to get changes onto disk.
class Settings {
public:
    static bool Open(const std::string& path);
    static SettingsStore& Store();
    static void Close();

    // $XDG_DATA_HOME/tiltwing, else $HOME/.local/share/tiltwing; empty if neither is known.
    static std::string DefaultDirectory();
    // The settings file inside a data folder.
    static std::string FileIn(const std::string& dir);

    static int GetInt(const std::string& key, int def = 0) { return Store().GetInt(key, def); }
    static float GetFloat(const std::string& key, float def = 0.0f) { return Store().GetFloat(key, def); }
    static std::string GetString(const std::string& key, std::string def = "") {
        return Store().GetString(key, std::move(def));
    }
    static void SetInt(const std::string& key, int value) { Store().SetInt(key, value); }
    static void SetFloat(const std::string& key, float value) { Store().SetFloat(key, value); }
    static void SetString(const std::string& key, const std::string& value) { Store().SetString(key, value); }
    static bool HasKey(const std::string& key) { return Store().HasKey(key); }
    static void DeleteKey(const std::string& key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
    static bool Save() { return Store().Save(); }
};

} // namespace tw
