/*
 * Keeps the settings in a map in memory and mirrors them to an SQLite file. Open loads the rows
 * into entries_, and the getters then read that map alone. The setters and deletes change the map
 * and note what differs in dirty_ and clearAll_; Save turns those notes into one transaction
 * through two prepared statements. A failed save leaves the notes in place, so the next Save tries
 * them again.
 */
#include "platform/settings/SettingsStore.h"

#include "platform/log/Log.h"

#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace tw {
namespace {

namespace fs = std::filesystem;

// A second process (the sqlite3 tool, say) may hold the lock briefly.
constexpr int kBusyTimeoutMs = 1000; // (ms)

// The value column has no declared type, so SQLite keeps a value in the form it was bound in;
// LoadRows compares that form with the type column. The names in the CHECK are those TypeName
// returns.
const char* kCreateTable =
    "CREATE TABLE settings("
    "key TEXT PRIMARY KEY NOT NULL, "
    "type TEXT NOT NULL CHECK(type IN ('int','float','string')), "
    "value)";

// WriteChanges binds by these numbers: 1 key, 2 type, 3 value. The type is updated too, so a key
// can change from int to string.
const char* kUpsert =
    "INSERT INTO settings(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";

// The low byte of an extended result code is its primary code: 267 & 0xff is 11, SQLITE_CORRUPT.
// Other codes, such as a locked file or a full disk, say nothing against the contents, so the file
// is not set aside for them.
bool IsUnreadableCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string Describe(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return text + " (code " + std::to_string(rc) + ")";
}

// Runs SQL that takes no parameters and whose rows (if any) are not needed.
int Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Owns one prepared statement for the length of a scope.
class Statement {
public:
    // A failed prepare leaves stmt_ null, which sqlite3_finalize accepts; users look at
    // PrepareCode() before they step.
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    int PrepareCode() const { return rc_; }
    sqlite3_stmt* Get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    // The text is fetched before its size, since fetching may convert the value. Passing the size
    // keeps zero bytes inside the text, and SQL NULL gives an empty string.
    const unsigned char* text = sqlite3_column_text(stmt, column);
    if (!text) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt, column));
}

const char* TypeName(SettingsStore::Entry::Type type) {
    switch (type) {
    case SettingsStore::Entry::Type::Int: return "int";
    case SettingsStore::Entry::Type::Float: return "float";
    default: return "string";
    }
}

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is gone still counts as a taken
    // name.
    return fs::exists(fs::symlink_status(path, ec));
}

// Picks path.corrupt-STAMP, or path.corrupt-STAMP-N when that (or a side file of it) is taken.
std::string AsideName(const std::string& path) {
    std::string base = path + ".corrupt-" + Timestamp();
    std::string name = base;
    // The first try has no number, so a second file set aside within the same second ends in -2.
    for (int n = 2; Exists(name) || Exists(name + "-journal") || Exists(name + "-wal"); ++n) {
        name = base + "-" + std::to_string(n);
    }
    return name;
}

// Moves the file and the journal files that belong to it; a stale journal must never be
// replayed into the fresh file.
bool MoveAside(const std::string& path, const std::string& aside, std::string& error) {
    std::error_code ec;
    // The main file goes first: if it cannot be moved, its side files stay beside it.
    fs::rename(path, aside, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        if (Exists(path + suffix)) {
            fs::rename(path + suffix, aside + suffix, ec);
            if (ec) {
                error = std::string("cannot move ") + path + suffix + ": " + ec.message();
                return false;
            }
        }
    }
    return true;
}

} // namespace

SettingsStore::~SettingsStore() { Close(); }

bool SettingsStore::Open(const std::string& path) {
    Close();
    path_ = path;
    // Set before the first way out, so an early return leaves Save() reporting failure. It must
    // follow Close(), which resets the flag.
    openFailed_ = true;
    if (path.empty()) {
        Log::Error("settings: no file name given; progress will not be kept");
        return false;
    }

    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        fs::create_directories(parent, ec);
        if (ec) {
            Log::Error("settings: cannot create folder " + parent.string() + ": " + ec.message() +
                       "; progress will not be kept");
            return false;
        }
    }

    // SQLite replays or discards a journal as it opens the file; a copy keeps it for setting aside.
    const std::string journal = path + "-journal", keptJournal = path + "-journal.kept";
    std::error_code ec;
    bool kept = Exists(journal) && fs::copy_file(journal, keptJournal, fs::copy_options::overwrite_existing, ec);
    std::string error;
    OpenResult result = OpenFile(error);
    if (result == OpenResult::Unreadable) {
        // The handle must go before the rename, or it would stay on the file being set aside.
        CloseHandle();
        entries_.clear();
        // SQLite may have used up the journal by now, so the copy takes its place again and
        // MoveAside carries it along with the file.
        if (kept) fs::rename(keptJournal, journal, ec);
        std::string aside = AsideName(path);
        std::string moveError;
        if (!MoveAside(path, aside, moveError)) {
            Log::Error("settings: " + path + " is unreadable (" + error + ") and cannot be moved aside: " + moveError +
                       "; progress will not be kept");
            return false;
        }
        Log::Warning("settings: " + path + " is unreadable (" + error + "); moved it to " + aside +
                     " and started with empty settings");
        // There is one retry only: if the fresh file is Unreadable as well, it is treated below
        // like any other failure.
        result = OpenFile(error);
    }
    if (kept) fs::remove(keptJournal, ec);
    if (result != OpenResult::Ok) {
        CloseHandle();
        entries_.clear();
        Log::Error("settings: cannot open " + path + ": " + error + "; progress will not be kept");
        return false;
    }
    // A save also writes a journal beside the file, so the folder must be writable too.
    std::string folder = parent.empty() ? "." : parent.string();
    // SQLite falls back to read-only access when it may not write the file, and the open still
    // succeeds. The stored values can be read then, so both cases only warn.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        Log::Warning("settings: " + path + " is read-only; progress will not be kept");
    } else if (access(folder.c_str(), W_OK) != 0) {
        Log::Warning("settings: the folder " + folder + " is read-only; progress will not be kept");
    }
    openFailed_ = false;
    return true;
}

SettingsStore::OpenResult SettingsStore::OpenFile(std::string& error) {
    // SQLite usually hands out a handle even when opening fails. It stays in db_ for Describe, and
    // Open frees it through CloseHandle.
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        error = Describe(db_, rc);
        return IsUnreadableCode(rc) ? OpenResult::Unreadable : OpenResult::Failed;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);

    {
        // Opening does not yet read the contents, so this check is the first to meet bad ones. A
        // sound file gives the single row "ok"; otherwise the first row names a problem. The inner
        // scope finalizes the statement before the journal mode is set, which a read in progress
        // could block.
        Statement check(db_, "PRAGMA quick_check");
        rc = check.PrepareCode();
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(check.Get());
            if (rc == SQLITE_ROW && ColumnText(check.Get(), 0) != "ok") {
                error = "integrity check: " + ColumnText(check.Get(), 0);
                return OpenResult::Unreadable;
            }
        }
        if (rc != SQLITE_ROW) {
            error = Describe(db_, rc);
            return IsUnreadableCode(rc) ? OpenResult::Unreadable : OpenResult::Failed;
        }
    }

    // The plain rollback journal keeps the file self-contained; EXTRA also syncs the folder
    // after the journal is deleted, without which a commit can roll back after a power cut.
    rc = Exec(db_, "PRAGMA journal_mode = DELETE");
    if (rc == SQLITE_OK) {
        rc = Exec(db_, "PRAGMA synchronous = EXTRA");
    }
    if (rc != SQLITE_OK) {
        error = Describe(db_, rc);
        return IsUnreadableCode(rc) ? OpenResult::Unreadable : OpenResult::Failed;
    }

    // The order matters: CheckSchema may create the table that LoadRows reads and that the
    // statements are compiled against.
    OpenResult result = CheckSchema(error);
    if (result == OpenResult::Ok) {
        result = LoadRows(error);
    }
    if (result == OpenResult::Ok && !PrepareStatements(error)) {
        result = OpenResult::Failed;
    }
    return result;
}

SettingsStore::OpenResult SettingsStore::CheckSchema(std::string& error) {
    // For a table that does not exist, table_info gives no rows and no error, which is the columns
    // == 0 case below.
    Statement info(db_, "PRAGMA table_info(settings)");
    int rc = info.PrepareCode();
    if (rc != SQLITE_OK) {
        error = Describe(db_, rc);
        return IsUnreadableCode(rc) ? OpenResult::Unreadable : OpenResult::Failed;
    }
    bool hasKey = false, hasType = false, hasValue = false, otherKey = false;
    int columns = 0;
    while ((rc = sqlite3_step(info.Get())) == SQLITE_ROW) {
        ++columns;
        std::string name = ColumnText(info.Get(), 1);
        // Column 5 is the position within the primary key, 0 for a column outside it. otherKey
        // catches a composite key such as (key, type), where key alone need not be unique and ON
        // CONFLICT(key) would find no matching constraint.
        bool primary = sqlite3_column_int(info.Get(), 5) != 0;
        hasKey = hasKey || (name == "key" && primary);
        hasType = hasType || name == "type";
        hasValue = hasValue || name == "value";
        otherKey = otherKey || (name != "key" && primary);
    }
    if (rc != SQLITE_DONE) {
        error = Describe(db_, rc);
        return IsUnreadableCode(rc) ? OpenResult::Unreadable : OpenResult::Failed;
    }
    if (columns == 0) {
        // Only a file with nothing in it becomes ours: another program's database is set aside.
        Statement tables(db_, "SELECT count(*) FROM sqlite_master");
        rc = tables.PrepareCode() == SQLITE_OK ? sqlite3_step(tables.Get()) : tables.PrepareCode();
        if (rc != SQLITE_ROW) {
            error = Describe(db_, rc);
            return IsUnreadableCode(rc) ? OpenResult::Unreadable : OpenResult::Failed;
        }
        if (sqlite3_column_int(tables.Get(), 0) != 0) {
            error = "it holds no settings table (a database of another program?)";
            return OpenResult::Unreadable;
        }
        rc = Exec(db_, kCreateTable);
        if (rc != SQLITE_OK) {
            error = "cannot create table settings: " + Describe(db_, rc);
            return IsUnreadableCode(rc) ? OpenResult::Unreadable : OpenResult::Failed;
        }
        return OpenResult::Ok;
    }
    if (!hasKey || !hasType || !hasValue || otherKey) {
        error = "table settings does not have the columns key (primary key), type and value";
        return OpenResult::Unreadable;
    }
    return OpenResult::Ok;
}

SettingsStore::OpenResult SettingsStore::LoadRows(std::string& error) {
    Statement select(db_, "SELECT key, type, value FROM settings");
    int rc = select.PrepareCode();
    if (rc != SQLITE_OK) {
        error = Describe(db_, rc);
        return IsUnreadableCode(rc) ? OpenResult::Unreadable : OpenResult::Failed;
    }
    while ((rc = sqlite3_step(select.Get())) == SQLITE_ROW) {
        sqlite3_stmt* row = select.Get();
        Entry entry;
        entry.key = ColumnText(row, 0);
        std::string type = ColumnText(row, 1);
        int storage = sqlite3_column_type(row, 2);
        bool valid = true;
        if (type == "int" && storage == SQLITE_INTEGER) {
            sqlite3_int64 value = sqlite3_column_int64(row, 2);
            // SQLite integers have 64 bits: 2147483648 is one above INT_MAX, so its row is ignored
            // and not wrapped to a negative number.
            valid = value >= INT_MIN && value <= INT_MAX;
            entry.type = Entry::Type::Int;
            entry.i = static_cast<int>(value);
        } else if (type == "float" && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
            // A whole number written by another tool, such as 5, may be stored as an integer and
            // is accepted here. 1e39 is too large for a float, becomes infinite and is ignored.
            double value = sqlite3_column_double(row, 2);
            entry.type = Entry::Type::Float;
            entry.f = static_cast<float>(value);
            valid = std::isfinite(entry.f);
        } else if (type == "string" && storage == SQLITE_TEXT) {
            entry.type = Entry::Type::String;
            entry.s = ColumnText(row, 2);
        } else {
            valid = false;
        }
        if (!valid) {
            // Left on disk untouched; a later Set of the key overwrites it.
            Log::Warning("settings: " + path_ + ": ignoring key \"" + entry.key + "\": type \"" + type +
                         "\" does not match its stored value");
            continue;
        }
        std::string key = entry.key;
        entries_[key] = std::move(entry);
    }
    if (rc != SQLITE_DONE) {
        // A read that stopped midway must not pass for the full set, so the rows taken so far are
        // dropped.
        entries_.clear();
        error = Describe(db_, rc);
        return IsUnreadableCode(rc) ? OpenResult::Unreadable : OpenResult::Failed;
    }
    return OpenResult::Ok;
}

// Both statements live until CloseHandle and are reused from key to key. If the second fails to
// compile, the first stays in upsert_ and Open's clean-up finalizes it.
bool SettingsStore::PrepareStatements(std::string& error) {
    int rc = sqlite3_prepare_v2(db_, kUpsert, -1, &upsert_, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_prepare_v2(db_, "DELETE FROM settings WHERE key = ?1", -1, &remove_, nullptr);
    }
    if (rc != SQLITE_OK) {
        error = Describe(db_, rc);
        return false;
    }
    return true;
}

// The statements go first, because sqlite3_close refuses with SQLITE_BUSY while one is left. The
// pointers are nulled, so a second call does nothing.
void SettingsStore::CloseHandle() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(remove_);
    upsert_ = nullptr;
    remove_ = nullptr;
    if (db_) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

// Saves while the handle and path_ are still there, then drops everything whether or not that
// worked. With openFailed_ false again, a later Save() succeeds in memory-only mode.
void SettingsStore::Close() {
    if (db_ && !Save()) {
        Log::Error("settings: closing " + path_ + " with unsaved changes; they are lost");
    }
    CloseHandle();
    entries_.clear();
    dirty_.clear();
    clearAll_ = false;
    path_.clear();
    openFailed_ = false;
    reported_.clear();
}

// The getters do not convert between numbers: after SetInt("a", 3), GetFloat("a", 1.5f) gives 1.5.
int SettingsStore::GetInt(const std::string& key, int def) const {
    auto it = entries_.find(key);
    return it != entries_.end() && it->second.type == Entry::Type::Int ? it->second.i : def;
}

float SettingsStore::GetFloat(const std::string& key, float def) const {
    auto it = entries_.find(key);
    return it != entries_.end() && it->second.type == Entry::Type::Float ? it->second.f : def;
}

std::string SettingsStore::GetString(const std::string& key, std::string def) const {
    auto it = entries_.find(key);
    return it != entries_.end() && it->second.type == Entry::Type::String ? it->second.s : def;
}

// The key is noted even when the value is unchanged, so setting the same value again still causes
// a write.
void SettingsStore::Set(Entry entry) {
    dirty_.insert(entry.key);
    std::string key = entry.key;
    entries_[key] = std::move(entry);
}

void SettingsStore::SetInt(const std::string& key, int value) {
    Entry entry;
    entry.key = key;
    entry.type = Entry::Type::Int;
    entry.i = value;
    Set(std::move(entry));
}

void SettingsStore::SetFloat(const std::string& key, float value) {
    if (!std::isfinite(value)) {
        // The key is part of the kind, so a second bad key gets an error line of its own.
        Report("non-finite " + key, "settings: refusing to store a non-finite float under key \"" + key + "\"; kept the old value");
        return;
    }
    Entry entry;
    entry.key = key;
    entry.type = Entry::Type::Float;
    entry.f = value;
    Set(std::move(entry));
}

void SettingsStore::SetString(const std::string& key, const std::string& value) {
    Entry entry;
    entry.key = key;
    entry.type = Entry::Type::String;
    entry.s = value;
    Set(std::move(entry));
}

bool SettingsStore::HasKey(const std::string& key) const { return entries_.count(key) != 0; }

void SettingsStore::DeleteKey(const std::string& key) {
    // Deleting an unknown key leaves nothing to save. A removed key stays in dirty_ without an
    // entry, which is how WriteChanges and SavedLine recognise a deletion.
    if (entries_.erase(key) != 0) {
        dirty_.insert(key);
    }
}

void SettingsStore::DeleteAll() {
    entries_.clear();
    // Notes on single keys no longer matter once the whole table is to be emptied; keys set after
    // this are noted anew and written after the clearing.
    dirty_.clear();
    clearAll_ = true;
}

bool SettingsStore::Save() {
    if (!db_) {
        // The failed open has said that progress will not be kept.
        if (openFailed_) return false;
        dirty_.clear();
        clearAll_ = false;
        return true;
    }
    if (!HasUnsavedChanges()) {
        return true;
    }
    std::string error;
    if (!WriteChanges(error)) {
        // Autocommit is off while a transaction is open. A failed BEGIN opened none, and after
        // some errors SQLite has rolled back by itself, so ROLLBACK is sent only when there is
        // something to undo.
        if (!sqlite3_get_autocommit(db_)) {
            Exec(db_, "ROLLBACK");
        }
        // A game saves after every change: a file that stays locked or full would fill the log.
        Report("save " + error, "settings: cannot save to " + path_ + ": " + error);
        return false;
    }
    // SavedLine reads dirty_ and clearAll_, so it must run before they are reset.
    if (Log::Wants(Log::Level::Debug)) Log::Debug("settings: saved " + SavedLine());
    // Saving works again: the next failure is news.
    std::erase_if(reported_, [](const std::string& kind) { return kind.starts_with("save "); });
    dirty_.clear();
    clearAll_ = false;
    return true;
}

void SettingsStore::Report(const std::string& kind, const std::string& line) {
    // The insert tells whether the kind is new. Save puts the error text into the kind, so a
    // change from a locked file to a full disk is logged as an error again.
    if (reported_.insert(kind).second) {
        Log::Error(line);
    } else if (Log::Wants(Log::Level::Debug)) {
        Log::Debug(line + " (again)");
    }
}

bool SettingsStore::WriteChanges(std::string& error) {
    // IMMEDIATE takes the write lock at once, so another process's lock shows up here, after the
    // busy timeout, and not halfway through the changes.
    int rc = Exec(db_, "BEGIN IMMEDIATE");
    if (rc == SQLITE_OK && clearAll_) {
        rc = Exec(db_, "DELETE FROM settings");
    }
    // After DeleteAll(), SetInt("a", 1), SetInt("b", 2) and DeleteKey("b"), the table is emptied,
    // "a" is upserted and "b" goes to remove_, which matches no row and still succeeds. The first
    // error ends the loop and skips the COMMIT.
    for (auto key = dirty_.begin(); rc == SQLITE_OK && key != dirty_.end(); ++key) {
        auto it = entries_.find(*key);
        sqlite3_stmt* stmt = it == entries_.end() ? remove_ : upsert_;
        sqlite3_reset(stmt);
        // A reset keeps the values bound for the previous key, so they are cleared separately.
        sqlite3_clear_bindings(stmt);
        rc = sqlite3_bind_text(stmt, 1, key->data(), static_cast<int>(key->size()), SQLITE_TRANSIENT);
        if (rc == SQLITE_OK && it != entries_.end()) {
            const Entry& entry = it->second;
            rc = sqlite3_bind_text(stmt, 2, TypeName(entry.type), -1, SQLITE_STATIC);
            if (rc == SQLITE_OK) {
                switch (entry.type) {
                case Entry::Type::Int: rc = sqlite3_bind_int(stmt, 3, entry.i); break;
                // Widening a float to double is exact, so the cast in LoadRows gives back the same
                // float.
                case Entry::Type::Float: rc = sqlite3_bind_double(stmt, 3, entry.f); break;
                case Entry::Type::String:
                    rc = sqlite3_bind_text(stmt, 3, entry.s.data(), static_cast<int>(entry.s.size()),
                                           SQLITE_TRANSIENT);
                    break;
                }
            }
        }
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(stmt);
            rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
        }
        // Ends the statement's run before COMMIT. rc still holds the step's result, since the
        // value returned here is not used.
        sqlite3_reset(stmt);
    }
    if (rc == SQLITE_OK) {
        rc = Exec(db_, "COMMIT");
    }
    if (rc != SQLITE_OK) {
        error = Describe(db_, rc);
        return false;
    }
    return true;
}

// Follows the sorted order of dirty_, for example: (all cleared) a=1 b deleted c=0.500000.
// std::to_string prints six decimals, so a tiny float may show as 0.000000 although its full value
// was written.
std::string SettingsStore::SavedLine() const {
    std::string line = clearAll_ ? "(all cleared)" : "";
    for (const std::string& key : dirty_) {
        auto it = entries_.find(key);
        line += (line.empty() ? "" : " ") + key;
        if (it == entries_.end()) {
            line += " deleted";
            continue;
        }
        const Entry& e = it->second;
        line += "=" + (e.type == Entry::Type::Int     ? std::to_string(e.i)
                       : e.type == Entry::Type::Float ? std::to_string(e.f)
                                                      : "\"" + e.s + "\"");
    }
    return line;
}

// The entries are copied, so later changes to the store do not affect the result.
std::vector<SettingsStore::Entry> SettingsStore::Entries() const {
    std::vector<Entry> result;
    result.reserve(entries_.size());
    for (const auto& [key, entry] : entries_) {
        result.push_back(entry);
    }
    return result;
}

} // namespace tw
