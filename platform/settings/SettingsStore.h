#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tw {

// Persistent key-value store of ints, floats and strings in one SQLite file.
// Reads and writes go to an in-memory table; only Save() (or Close()) puts them on disk,
// all in one transaction. Before any Open() the store is memory-only: Save() succeeds
// without writing anything. Not thread-safe: use it from the game thread.
class SettingsStore {
public:
    struct Entry {
        enum class Type { Int, Float, String };
        std::string key;
        Type type = Type::Int;
        int i = 0;
        float f = 0.0f;
        std::string s;
    };

    SettingsStore() = default;
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Saves and closes any open file, then opens or creates this one (and its folders)
    // and loads it. An unreadable file is moved aside and the store starts empty.
    // Changes made before Open() are dropped. False when no file could be opened.
    bool Open(const std::string& path);
    // Saves, closes and empties the store; it is memory-only again afterwards.
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    const std::string& Path() const { return path_; }

    // A key stored with another type reads as the default.
    int GetInt(const std::string& key, int def = 0) const;
    float GetFloat(const std::string& key, float def = 0.0f) const;
    std::string GetString(const std::string& key, std::string def = "") const;

    // A Set replaces whatever type the key had. SetFloat refuses NaN and infinities.
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Writes every change since the last successful save in one transaction. On failure
    // logs, keeps the changes for a later retry and returns false. Each commit logs one
    // debug line, "settings: saved key=value ...", so a log shows what reached the disk.
    bool Save();
    bool HasUnsavedChanges() const { return clearAll_ || !dirty_.empty(); }

    // Every entry, sorted by key (byte order).
    std::vector<Entry> Entries() const;

private:
    enum class OpenResult { Ok, Unreadable, Failed };

    OpenResult OpenFile(std::string& error);
    OpenResult CheckSchema(std::string& error);
    OpenResult LoadRows(std::string& error);
    bool PrepareStatements(std::string& error);
    bool WriteChanges(std::string& error);
    void CloseHandle();
    void Set(Entry entry);
    std::string SavedLine() const;
    // A failure logs one error line per kind; repeats of it go to the debug log only.
    void Report(const std::string& kind, const std::string& line);

    std::string path_;
    bool openFailed_ = false; // Open() was asked for a file and could not give one
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    std::map<std::string, Entry> entries_;
    std::set<std::string> dirty_; // keys set or deleted since the last save
    bool clearAll_ = false;       // DeleteAll() since the last save
    std::set<std::string> reported_; // failure kinds logged (save failures: since the last save)
};

} // namespace tw
