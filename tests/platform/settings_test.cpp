/*
 * Checks that typed settings survive a trip through an SQLite file, and that damaged, foreign,
 * locked or unwritable files neither lose data quietly nor stop the program. Most tests follow one
 * path: set values on a store in memory, write them with Save, Close, the destructor or a second
 * Open, then read them back through a fresh or reopened store. Raw SQLite connections and the
 * command-line tool set up or inspect the file without going through the store. The fixture gives
 * each of its tests a temp folder of its own. The log switches, the process-wide settings store,
 * the locales and the environment variables are shared by the whole process, so a test that
 * changes one has to put it back.
 */
#include "platform/log/Log.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsStore.h"
#include "tests/support/Locale.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <locale>
#include <optional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace tw {
namespace {

namespace fs = std::filesystem;
using Type = SettingsStore::Entry::Type;

// A fresh folder per test keeps leftovers such as files set aside as corrupt from being counted by
// the next test.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place with a unique suffix, so the pattern
        // has to be a writable string and holds the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "tw-settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = (fs::path(dir_) / "settings.db").string();
        Log::SetQuiet(true);
    }
    void TearDown() override {
        Log::SetQuiet(false);
        // Passing an error_code picks the overload of remove_all that reports filesystem errors
        // through it, so a failed cleanup does not throw out of TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Files in the temp folder whose name starts with this.
    std::vector<std::string> FilesStartingWith(const std::string& prefix) const {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(dir_)) {
            std::string name = item.path().filename().string();
            // rfind with start position 0 can match only at the very beginning, which makes it a
            // prefix test that does not scan the rest of the name.
            if (name.rfind(prefix, 0) == 0) {
                names.push_back(name);
            }
        }
        return names;
    }

    // The standard fixes the output of mt19937 for a given seed, so a seed gives the same 4096
    // bytes on every run, and different seeds give files that can be told apart. The file at path_
    // is replaced, not appended to.
    void WriteGarbage(unsigned seed) const {
        std::mt19937 random(seed);
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        for (int n = 0; n < 4096; ++n) {
            out.put(static_cast<char>(random() & 0xff));
        }
    }

    // Builds a file by hand, as another program or an old version might have left it.
    void RunRawSql(const std::string& sql) const {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        // The message belongs to SQLite and is copied before it is freed. The connection is also
        // closed before the result is checked, because a failing ASSERT returns at once and would
        // leave it open.
        std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << message;
    }

    std::string dir_;
    std::string path_;
};

// Reads in binary mode so the bytes can be compared exactly. A file that cannot be opened yields
// an empty string, not an error.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One expected setting. Only the member that matches type counts; the others are there so a table
// row can fill them with 0 and reach the one it needs.
struct Value {
    std::string key;
    Type type;
    int i = 0;
    float f = 0.0f;
    std::string s = {};
};

// Picks the setter from the type tag, so a single table can drive the int, float and string paths.
void Store(SettingsStore& store, const Value& v) {
    switch (v.type) {
    case Type::Int: store.SetInt(v.key, v.i); break;
    case Type::Float: store.SetFloat(v.key, v.f); break;
    case Type::String: store.SetString(v.key, v.s); break;
    }
}

// Checks one value in a store. The defaults passed to the getters differ from every value in
// TypicalValues, so a getter that falls back to its default shows up as a mismatch instead of
// passing by luck.
void ExpectHolds(const SettingsStore& store, const Value& v, const char* when) {
    SCOPED_TRACE(std::string(when) + ", key \"" + v.key + "\"");
    EXPECT_TRUE(store.HasKey(v.key));
    switch (v.type) {
    case Type::Int: EXPECT_EQ(store.GetInt(v.key, 12345), v.i); break;
    case Type::Float:
        // Bitwise: the file must give back exactly the float that went in.
        EXPECT_EQ(std::signbit(store.GetFloat(v.key, 12345.0f)), std::signbit(v.f));
        EXPECT_EQ(store.GetFloat(v.key, 12345.0f), v.f);
        break;
    case Type::String: EXPECT_EQ(store.GetString(v.key, "default"), v.s); break;
    }
}

// Edge values for each type: both int limits, the largest and the smallest positive float,
// negative zero, an empty string, UTF-8 text and 100000 characters. The "nul" row gives its length
// of 3 explicitly, since a plain literal would be cut at the zero byte and become "a".
const std::vector<Value>& TypicalValues() {
    static const std::vector<Value> values = {
        {"money", Type::Int, 250},
        {"zero", Type::Int, 0},
        {"intmax", Type::Int, INT_MAX},
        {"intmin", Type::Int, INT_MIN},
        {"drawtree", Type::Int, -1},
        {"terrainerror", Type::Float, 0, 150.5f},
        {"tenth", Type::Float, 0, 0.1f},
        {"negzero", Type::Float, 0, -0.0f},
        {"fltmax", Type::Float, 0, FLT_MAX},
        {"denormal", Type::Float, 0, std::numeric_limits<float>::denorm_min()},
        {"Car__Color", Type::String, 0, 0, "0.00,0.70,0.40"},
        {"emptystring", Type::String, 0, 0, ""},
        {"multiline", Type::String, 0, 0, "line one\nline 'two'\t\"three\""},
        {"unicode", Type::String, 0, 0, "Grüße, 東京, 🚗"},
        {"nul", Type::String, 0, 0, std::string("a\0b", 3)},
        {"long", Type::String, 0, 0, std::string(100000, 'x')},
    };
    return values;
}

// Each value is checked twice, straight after it is set and again from a second store. The first
// store has been destroyed by then, so the second pass can only be served by the file.
TEST_F(SettingsStoreTest, TypedValuesRoundTripThroughTheFile) {
    {
        SettingsStore store;
        ASSERT_TRUE(store.Open(path_));
        EXPECT_TRUE(store.Entries().empty());
        for (const Value& v : TypicalValues()) {
            // Shows that the key is new, so the check after Store cannot be satisfied by an
            // earlier row.
            EXPECT_FALSE(store.HasKey(v.key));
            Store(store, v);
            ExpectHolds(store, v, "in memory");
        }
        ASSERT_TRUE(store.Save());
        EXPECT_FALSE(store.HasUnsavedChanges());
    }
    SettingsStore reopened;
    ASSERT_TRUE(reopened.Open(path_));
    for (const Value& v : TypicalValues()) {
        ExpectHolds(reopened, v, "after reopen");
    }

    std::vector<SettingsStore::Entry> entries = reopened.Entries();
    ASSERT_EQ(entries.size(), TypicalValues().size());
    // A strict less-than proves two things at once: the entries come back sorted by key, and no
    // key appears twice. The order is by bytes, so "Car__Color" comes before "denormal" because
    // capitals sort ahead of small letters.
    for (size_t n = 1; n < entries.size(); ++n) {
        EXPECT_LT(entries[n - 1].key, entries[n].key);
    }
    // Looks at the Entry fields directly, one entry per type. The getters used above would not
    // reveal an entry whose type tag or member is filled in wrongly.
    for (const SettingsStore::Entry& e : entries) {
        if (e.key == "money") {
            EXPECT_EQ(e.type, Type::Int);
            EXPECT_EQ(e.i, 250);
        } else if (e.key == "terrainerror") {
            EXPECT_EQ(e.type, Type::Float);
            EXPECT_EQ(e.f, 150.5f);
        } else if (e.key == "Car__Color") {
            EXPECT_EQ(e.type, Type::String);
            EXPECT_EQ(e.s, "0.00,0.70,0.40");
        }
    }
}

TEST_F(SettingsStoreTest, WrongTypeReadsGiveTheDefaultAndSetReplacesTheType) {
    SettingsStore store;
    ASSERT_TRUE(store.Open(path_));
    store.SetInt("i", 7);
    store.SetFloat("f", 2.5f);
    store.SetString("s", "text");
    store.SetString("numeric text", "42");

    // One key read as all three types. Only the getter that matches the stored type may return the
    // value; the other two must return the caller's default. "numeric text" holds "42" and still
    // gives -1 from GetInt, so text is not parsed into a number.
    struct Read {
        std::string key;
        int intDefault;
        float floatDefault;
        std::string stringDefault;
        int wantInt;
        float wantFloat;
        std::string wantString;
    };
    const std::vector<Read> reads = {
        {"i", -1, -1.0f, "d", 7, -1.0f, "d"},
        {"f", -1, -1.0f, "d", -1, 2.5f, "d"},
        {"s", -1, -1.0f, "d", -1, -1.0f, "text"},
        {"numeric text", -1, -1.0f, "d", -1, -1.0f, "42"},
        {"absent", -1, -1.0f, "d", -1, -1.0f, "d"},
    };
    // Pass 0 reads the values as they were set. The Save and Open at the end of the loop body
    // reload them, so pass 1 repeats the same reads on what came out of the file and proves that
    // types are stored along with values.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Read& r : reads) {
            SCOPED_TRACE("pass " + std::to_string(pass) + ", key " + r.key);
            EXPECT_EQ(store.GetInt(r.key, r.intDefault), r.wantInt);
            EXPECT_EQ(store.GetFloat(r.key, r.floatDefault), r.wantFloat);
            EXPECT_EQ(store.GetString(r.key, r.stringDefault), r.wantString);
        }
        ASSERT_TRUE(store.Save());
        ASSERT_TRUE(store.Open(path_));
    }
    // Without a default argument a missing key reads as 0, 0.0f or an empty string.
    EXPECT_EQ(store.GetInt("absent"), 0);
    EXPECT_EQ(store.GetFloat("absent"), 0.0f);
    EXPECT_EQ(store.GetString("absent"), "");

    // Setting a key with another type replaces the entry instead of adding a second one. After the
    // reload "i" answers only as a float and "f" only as a string.
    store.SetFloat("i", 0.5f);
    store.SetString("f", "now text");
    ASSERT_TRUE(store.Save());
    ASSERT_TRUE(store.Open(path_));
    EXPECT_EQ(store.GetInt("i", -1), -1);
    EXPECT_EQ(store.GetFloat("i"), 0.5f);
    EXPECT_EQ(store.GetFloat("f", -1.0f), -1.0f);
    EXPECT_EQ(store.GetString("f"), "now text");
}

TEST_F(SettingsStoreTest, DeleteKeyAndDeleteAllReachTheFileOnlyWhenSaved) {
    SettingsStore store;
    ASSERT_TRUE(store.Open(path_));
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    store.SetString("c", "3");
    ASSERT_TRUE(store.Save());

    store.DeleteKey("a");
    // Deleting a key that does not exist is allowed and must not upset the Save that follows.
    store.DeleteKey("never there");
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(store.GetInt("a", -1), -1);
    {
        // A second store on the same path sees only what is on disk, while the first one still
        // holds its pending delete.
        SettingsStore other;
        ASSERT_TRUE(other.Open(path_));
        EXPECT_TRUE(other.HasKey("a")) << "a delete must not reach the file before Save";
    }
    ASSERT_TRUE(store.Save());
    ASSERT_TRUE(store.Open(path_));
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_TRUE(store.HasKey("b"));

    store.DeleteAll();
    EXPECT_TRUE(store.Entries().empty());
    ASSERT_TRUE(store.Save());
    ASSERT_TRUE(store.Open(path_));
    EXPECT_TRUE(store.Entries().empty());

    // Keys set after DeleteAll survive it; the rest go.
    store.SetInt("old", 1);
    ASSERT_TRUE(store.Save());
    // Here Save has to clear the file and then write what came later. "old" is already on disk and
    // must go, while "new" was set after the DeleteAll and must stay, which leaves exactly one
    // entry.
    store.DeleteAll();
    store.SetInt("new", 2);
    store.DeleteKey("gone");
    ASSERT_TRUE(store.Save());
    ASSERT_TRUE(store.Open(path_));
    EXPECT_FALSE(store.HasKey("old"));
    EXPECT_EQ(store.GetInt("new"), 2);
    EXPECT_EQ(store.Entries().size(), 1u);
}

TEST_F(SettingsStoreTest, UnsavedChangesStayOffDiskAndCloseSaves) {
    SettingsStore writer;
    ASSERT_TRUE(writer.Open(path_));
    writer.SetInt("saved", 1);
    ASSERT_TRUE(writer.Save());
    writer.SetInt("unsaved", 2);
    // Overwrites a key that is already on disk. The reader below must still get 1, so a pending
    // change to an existing key is held back just like a new key.
    writer.SetInt("saved", 10);
    EXPECT_TRUE(writer.HasUnsavedChanges());

    {
        SettingsStore reader;
        ASSERT_TRUE(reader.Open(path_));
        EXPECT_EQ(reader.GetInt("saved"), 1);
        EXPECT_FALSE(reader.HasKey("unsaved"));
    }

    // Close writes the pending changes first and then empties the store, so the entries are gone
    // from memory but present in the file.
    writer.Close();
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_TRUE(writer.Entries().empty());
    {
        SettingsStore reader;
        ASSERT_TRUE(reader.Open(path_));
        EXPECT_EQ(reader.GetInt("saved"), 10);
        EXPECT_EQ(reader.GetInt("unsaved"), 2);
    }

    // Destroying the store and opening another file both save the first.
    std::string second = (fs::path(dir_) / "second.db").string();
    {
        SettingsStore store;
        ASSERT_TRUE(store.Open(path_));
        store.SetInt("by open", 3);
        // Opening another file first saves "by open" to the old one, then drops it from memory.
        // Values must not leak from one file into the next.
        ASSERT_TRUE(store.Open(second));
        EXPECT_FALSE(store.HasKey("by open"));
        store.SetInt("by destructor", 4);
    }
    SettingsStore reader;
    ASSERT_TRUE(reader.Open(path_));
    EXPECT_EQ(reader.GetInt("by open"), 3);
    ASSERT_TRUE(reader.Open(second));
    EXPECT_EQ(reader.GetInt("by destructor"), 4);
}

TEST_F(SettingsStoreTest, OddKeysAndValuesRoundTrip) {
    // Keys that would break SQL built by joining strings, that look like bind parameters or LIKE
    // patterns, or that differ only in case. "Car__Color" and "Car__color" must remain two
    // entries, so keys may not be compared without regard to case.
    const std::vector<std::string> keys = {
        "",
        " ",
        "with space",
        "it's",
        "\"double\"",
        "'; DROP TABLE settings; --",
        "\"); DELETE FROM settings; --",
        "100%",
        "_%_",
        "back\\slash",
        "?1",
        ":name",
        "Größe",
        "車の色",
        "🚗🛩",
        "line\nbreak",
        "Car__Color",
        "Car__color",
    };
    {
        SettingsStore store;
        ASSERT_TRUE(store.Open(path_));
        for (const std::string& key : keys) {
            store.SetString(key, "value of " + key + " '; DROP TABLE settings; --");
        }
        // Replaces the string stored under this key in the loop above, so the number of entries
        // stays the same.
        store.SetInt("'; DROP TABLE settings; --", 99);
        ASSERT_TRUE(store.Save());
        // The key is already in the file at this point, so the second Save has to delete a row
        // whose name contains a percent sign.
        store.DeleteKey("100%");
        ASSERT_TRUE(store.Save());
    }
    SettingsStore store;
    ASSERT_TRUE(store.Open(path_));
    // 18 keys were set and one was deleted, so 17 must remain. A higher or lower count means that
    // keys were duplicated, merged or wiped by the SQL text inside them.
    EXPECT_EQ(store.Entries().size(), keys.size() - 1);
    for (const std::string& key : keys) {
        SCOPED_TRACE("key \"" + key + "\"");
        if (key == "100%") {
            EXPECT_FALSE(store.HasKey(key));
        } else if (key == "'; DROP TABLE settings; --") {
            EXPECT_EQ(store.GetInt(key), 99);
        } else {
            EXPECT_EQ(store.GetString(key), "value of " + key + " '; DROP TABLE settings; --");
        }
    }
    // The stored key "_%_" would match "_a_" if it were treated as a LIKE pattern, so this lookup
    // fails only when keys are compared literally.
    EXPECT_FALSE(store.HasKey("_a_")) << "% and _ must not act as patterns";
}

TEST_F(SettingsStoreTest, GarbageFileIsMovedAsideAndTheStoreStartsEmpty) {
    WriteGarbage(1);
    // Taken before Open, which moves the file away and puts a new database at the same path.
    const std::string garbage = ReadBytes(path_);

    SettingsStore store;
    Log::StartCapture();
    bool opened = store.Open(path_);
    std::string log = Log::StopCapture();
    ASSERT_TRUE(opened) << log;
    EXPECT_TRUE(store.Entries().empty());

    std::vector<std::string> aside = FilesStartingWith("settings.db.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    std::string asidePath = (fs::path(dir_) / aside[0]).string();
    EXPECT_EQ(ReadBytes(asidePath), garbage) << "the unreadable file must be kept as it was";
    // The warning has to name both the original path and the new one, so a user can find the old
    // data, and it has to fit on a single line.
    EXPECT_NE(log.find("warning: "), std::string::npos) << log;
    EXPECT_NE(log.find(path_), std::string::npos) << log;
    EXPECT_NE(log.find(asidePath), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;

    store.SetInt("money", 5);
    ASSERT_TRUE(store.Save());
    ASSERT_TRUE(store.Open(path_));
    EXPECT_EQ(store.GetInt("money"), 5);
    // Closed before the path is overwritten, so the garbage is not written underneath an open
    // database connection.
    store.Close();

    // A second bad file within the same second must not overwrite the first one set aside.
    WriteGarbage(2);
    ASSERT_TRUE(store.Open(path_));
    EXPECT_EQ(FilesStartingWith("settings.db.corrupt-").size(), 2u);
    EXPECT_EQ(ReadBytes(asidePath), garbage);
}

TEST_F(SettingsStoreTest, OtherDatabasesAreFixedOrMovedAside) {
    // sql builds the file to be opened, and an empty string stands for a file of zero bytes.
    // movedAside says whether Open must set that file aside, and keepsOtherTable whether a table
    // named "other" can still be read at the original path afterwards.
    struct Case {
        const char* name;
        std::string sql;
        bool movedAside;
        bool keepsOtherTable;
    };
    const std::vector<Case> cases = {
        // Another program's database: never written into.
        {"no settings table", "CREATE TABLE other(x); INSERT INTO other VALUES(1);", true, false},
        {"settings table of another shape", "CREATE TABLE settings(name TEXT, v INTEGER); INSERT INTO settings VALUES('a', 1);",
         true, false},
        {"settings without a unique key",
         "CREATE TABLE settings(key TEXT, type TEXT, value); INSERT INTO settings VALUES('a', 'int', 1);", true, false},
        {"empty file", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The prefix also matches files set aside by the previous case, so the count of corrupt
        // files starts from zero each time.
        for (const std::string& name : FilesStartingWith("settings.db")) {
            fs::remove(fs::path(dir_) / name);
        }
        // SQLite treats a file of zero bytes as a new, empty database, so this case is used in
        // place and nothing is moved.
        if (c.sql.empty()) {
            std::ofstream(path_).close();
        } else {
            RunRawSql(c.sql);
        }
        SettingsStore store;
        ASSERT_TRUE(store.Open(path_));
        EXPECT_TRUE(store.Entries().empty());
        EXPECT_EQ(FilesStartingWith("settings.db.corrupt-").size(), c.movedAside ? 1u : 0u);
        store.SetInt("k", 1);
        ASSERT_TRUE(store.Save());
        store.Close();

        // Uses a plain connection to see what is really at the path. For the first case the SELECT
        // must fail, because the file holding "other" was moved away and a fresh one took its
        // place.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "SELECT x FROM other", nullptr, nullptr, nullptr) == SQLITE_OK, c.keepsOtherTable);
        sqlite3_close(db);
        ASSERT_TRUE(store.Open(path_));
        EXPECT_EQ(store.GetInt("k"), 1);
    }
}

TEST_F(SettingsStoreTest, RowsThatDoNotMatchTheirTypeAreSkippedWithAWarning) {
    // The value column has no declared type, so SQLite keeps each value in the form it was given:
    // 'abc' stays text and 1.5 stays a real number even in rows marked 'int'. 10000000000 is a
    // valid SQLite integer but exceeds INT_MAX, which is 2147483647. The last row is accepted,
    // since a whole number converts to a float without trouble.
    RunRawSql("CREATE TABLE settings(key TEXT PRIMARY KEY, type TEXT, value);"
              "INSERT INTO settings VALUES('good', 'int', 5);"
              "INSERT INTO settings VALUES('textint', 'int', 'abc');"
              "INSERT INTO settings VALUES('huge', 'int', 10000000000);"
              "INSERT INTO settings VALUES('realint', 'int', 1.5);"
              "INSERT INTO settings VALUES('nullstring', 'string', NULL);"
              "INSERT INTO settings VALUES('badtype', 'bool', 1);"
              "INSERT INTO settings VALUES('wholefloat', 'float', 2);");
    SettingsStore store;
    Log::StartCapture();
    ASSERT_TRUE(store.Open(path_));
    std::string log = Log::StopCapture();
    EXPECT_EQ(store.GetInt("good"), 5);
    EXPECT_EQ(store.GetFloat("wholefloat"), 2.0f);
    for (const char* bad : {"textint", "huge", "realint", "nullstring", "badtype"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(store.HasKey(bad));
        // Every skipped row must be named in the log by its key in quotes, so one general warning
        // for the whole file is not enough.
        EXPECT_NE(log.find(std::string("\"") + bad + "\""), std::string::npos) << log;
    }
    EXPECT_NE(log.find(path_), std::string::npos) << log;

    // A skipped row still occupies its key in the file. Saving a new value under "huge" has to
    // replace that row and not collide with it.
    store.SetInt("huge", 3);
    ASSERT_TRUE(store.Save());
    ASSERT_TRUE(store.Open(path_));
    EXPECT_EQ(store.GetInt("huge"), 3);
    EXPECT_FALSE(store.HasKey("textint"));
}

TEST_F(SettingsStoreTest, NonFiniteFloatsAreRefused) {
    SettingsStore store;
    ASSERT_TRUE(store.Open(path_));
    struct Case {
        const char* key;
        float bad;
    };
    for (const Case& c : std::vector<Case>{{"nan", std::numeric_limits<float>::quiet_NaN()},
                                           {"inf", std::numeric_limits<float>::infinity()},
                                           {"-inf", -std::numeric_limits<float>::infinity()}}) {
        // A good value goes in first, so the check at the end shows that a refused set leaves the
        // old value alone instead of clearing it.
        store.SetFloat(c.key, 1.25f);
        Log::StartCapture();
        store.SetFloat(c.key, c.bad);
        std::string log = Log::StopCapture();
        EXPECT_NE(log.find("error: "), std::string::npos);
        EXPECT_NE(log.find('"' + std::string(c.key) + '"'), std::string::npos) << log;
        EXPECT_EQ(store.GetFloat(c.key), 1.25f);
    }
}

TEST_F(SettingsStoreTest, FailedSaveKeepsTheChangesForARetry) {
    SettingsStore store;
    ASSERT_TRUE(store.Open(path_));
    store.SetInt("kept", 1);
    ASSERT_TRUE(store.Save());
    // Leaves one pending set and one pending delete, because a failed Save has to keep both kinds
    // of change.
    store.SetInt("money", 7);
    store.DeleteKey("kept");

    sqlite3* locker = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &locker), SQLITE_OK);
    // An exclusive transaction on a second connection keeps the store from writing, which makes
    // Save fail without damaging the file.
    ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    Log::StartCapture();
    bool saved = store.Save();
    std::string log = Log::StopCapture();
    EXPECT_FALSE(saved);
    EXPECT_NE(log.find("error: "), std::string::npos) << log;
    EXPECT_NE(log.find(path_), std::string::npos) << log;
    EXPECT_TRUE(store.HasUnsavedChanges());
    sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(locker);

    // No value is set again before this retry, so the result read below can only come from the
    // changes kept after the failure.
    EXPECT_TRUE(store.Save());
    SettingsStore reader;
    ASSERT_TRUE(reader.Open(path_));
    EXPECT_EQ(reader.GetInt("money"), 7);
    EXPECT_FALSE(reader.HasKey("kept"));
}

// A game saves after every change: a lasting failure says so once, not once a save.
TEST_F(SettingsStoreTest, RepeatedFailuresLogOneLinePerKind) {
    SettingsStore store;
    ASSERT_TRUE(store.Open(path_));
    // Counts how often "error: " occurs, searching again from just past each hit.
    auto errors = [](const std::string& log) {
        size_t n = 0;
        for (size_t at = log.find("error: "); at != std::string::npos; at = log.find("error: ", at + 1)) ++n;
        return n;
    };
    sqlite3* locker = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &locker), SQLITE_OK);
    // ASSERT_EQ needs a function that returns void, which this lambda is. A failure inside it
    // leaves only the lambda, not the test.
    auto lock = [&] { ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK); };
    auto unlock = [&] { sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr); };
    lock();
    Log::StartCapture();
    // Three rounds with three failures each make nine in total, but only three lines may be
    // logged: one for the file and one for each refused key.
    for (int i = 0; i < 3; ++i) { // each waits out the lock's timeout
        store.SetInt("money", i);
        EXPECT_FALSE(store.Save());
        store.SetFloat("f", std::nanf(""));
        store.SetFloat("g", INFINITY);
    }
    std::string log = Log::StopCapture();
    EXPECT_EQ(errors(log), 3u) << log; // the locked file, "f" and "g"
    unlock();
    // A successful Save resets the memory of the file error. The memory of the refused keys stays,
    // which is why the next part expects one line and not two.
    ASSERT_TRUE(store.Save());

    // Once saving has worked again, the next failure is reported again; the refused keys are not.
    lock();
    store.SetInt("money", 9);
    Log::StartCapture();
    EXPECT_FALSE(store.Save());
    store.SetFloat("f", std::nanf(""));
    log = Log::StopCapture();
    EXPECT_EQ(errors(log), 1u) << log;
    EXPECT_NE(log.find("cannot save to " + path_), std::string::npos) << log;
    unlock();
    sqlite3_close(locker);
}

TEST_F(SettingsStoreTest, SavedValuesSurviveSigkill) {
    // The child reports problems through exit codes and _exit. A gtest assertion there would
    // return into a second copy of the test runner, and a normal exit would run cleanup meant for
    // the parent.
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        SettingsStore store;
        if (!store.Open(path_)) {
            _exit(2);
        }
        store.SetInt("money", 42);
        store.SetString("Car__Color", "0.50,0.25,1.00");
        if (!store.Save()) {
            _exit(3);
        }
        store.SetInt("unsaved", 1);
        // SIGKILL cannot be caught, so the store's destructor does not run and cannot save
        // "unsaved". Only what Save had already written may be found by the parent.
        raise(SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // An exit code of 2 means that Open failed in the child and 3 that Save failed, so the message
    // tells which step went wrong.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    SettingsStore store;
    ASSERT_TRUE(store.Open(path_));
    EXPECT_EQ(store.GetInt("money"), 42);
    EXPECT_EQ(store.GetString("Car__Color"), "0.50,0.25,1.00");
    EXPECT_FALSE(store.HasKey("unsaved"));
    EXPECT_TRUE(FilesStartingWith("settings.db.corrupt-").empty());
}

// Runs one statement through the sqlite3 command-line program and returns what it printed, or
// nullopt when the tool is not installed or cannot be started. The shell sees the path in single
// quotes and the SQL in double quotes, so the path must contain no single quote, and the SQL no
// double quote, dollar sign, backtick or backslash. Error output is merged in, so a refused
// statement comes back as text.
std::optional<std::string> RunSqliteTool(const std::string& path, const std::string& sql) {
    if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) {
        return std::nullopt;
    }
    std::string command = "sqlite3 '" + path + "' \"" + sql + "\" 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return std::nullopt;
    }
    std::string out;
    char buffer[256];
    // fread returns 0 at the end of the output, which ends the loop. A short read is still
    // appended with its real length.
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) {
        out.append(buffer, n);
    }
    pclose(pipe);
    return out;
}

TEST_F(SettingsStoreTest, TheSqliteToolReadsTheFile) {
    // RunSqliteTool wraps the path in single quotes, so a quote in the temp folder's name would
    // break the command.
    ASSERT_EQ(path_.find('\''), std::string::npos);
    {
        SettingsStore store;
        ASSERT_TRUE(store.Open(path_));
        store.SetInt("money", 3);
        store.SetFloat("terrainerror", 150.5f);
        store.SetString("Car__Color", "0.00,0.70,0.40");
        ASSERT_TRUE(store.Save());
    }
    std::optional<std::string> count = RunSqliteTool(path_, "select count(*) from settings");
    if (!count) {
        GTEST_SKIP() << "no sqlite3 command-line tool";
    }
    EXPECT_EQ(*count, "3\n");
    // typeof reports how SQLite stored each value, so this also proves that ints and floats are
    // kept as numbers and not as text. The tool separates columns with a bar and ends each row
    // with a newline.
    std::optional<std::string> rows =
        RunSqliteTool(path_, "select key, type, typeof(value), value from settings order by key");
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, "Car__Color|string|text|0.00,0.70,0.40\n"
                     "money|int|integer|3\n"
                     "terrainerror|float|real|150.5\n");
    // The table itself rejects unknown types, so other programs cannot add such a row through
    // plain SQL either.
    std::optional<std::string> refused = RunSqliteTool(path_, "insert into settings values('x', 'bool', 1)");
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find("CHECK constraint failed"), std::string::npos) << *refused;
}

// Decimal comma for C++ streams, whatever C locales the machine has.
struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

// Writes floats under the current locales and reads them back from the file.
void ExpectFloatsRoundTrip(const std::string& path) {
    // Values such as 0.1f and 123456.789f have no exact short decimal form, and the last two need
    // an exponent. Any step through text that rounds, or that writes 1.5 as "1,5", would change at
    // least one of them.
    const std::vector<float> values = {1.5f, 0.1f, -2.75f, 123456.789f, 1e-20f, 3.4e38f};
    {
        SettingsStore store;
        ASSERT_TRUE(store.Open(path));
        for (size_t n = 0; n < values.size(); ++n) {
            store.SetFloat(std::string(1, 'f') + std::to_string(n), values[n]);
        }
        ASSERT_TRUE(store.Save());
    }
    SettingsStore store;
    ASSERT_TRUE(store.Open(path));
    for (size_t n = 0; n < values.size(); ++n) {
        EXPECT_EQ(store.GetFloat(std::string(1, 'f') + std::to_string(n)), values[n]) << "index " << n;
    }
}

// Puts the process locales back even when an assertion returns early.
struct LocaleRestorer {
    // Passing nullptr only asks for the current C locale. The answer is copied because a later
    // setlocale call may overwrite the buffer it points to.
    std::string c = std::setlocale(LC_ALL, nullptr);
    // A default-constructed std::locale is a copy of the global one at that moment, so this object
    // has to be created before the test changes anything.
    std::locale cpp;
    ~LocaleRestorer() {
        std::setlocale(LC_ALL, c.c_str());
        std::locale::global(cpp);
    }
};

TEST_F(SettingsStoreTest, FloatsRoundTripExactlyUnderACommaStreamLocale) {
    LocaleRestorer restore;
    // The new locale takes ownership of the facet and deletes it, so there is no matching delete.
    // Everything else comes from the classic locale.
    std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    ExpectFloatsRoundTrip(path_);
}

// The C locale governs functions such as printf and strtod, which the stream locale of the test
// above need not affect. It depends on what the machine offers, so the test is skipped when no
// such locale is available.
TEST_F(SettingsStoreTest, FloatsRoundTripExactlyUnderACommaCLocale) {
    GermanLocale german(dir_);
    if (!german.active()) GTEST_SKIP() << "no C locale with a decimal comma: " << german.reason();
    ExpectFloatsRoundTrip(path_);
}

TEST_F(SettingsStoreTest, OpenCreatesFoldersAndReportsFilesItCannotUse) {
    std::string nested = (fs::path(dir_) / "a" / "b" / "c" / "settings.db").string();
    SettingsStore store;
    ASSERT_TRUE(store.Open(nested));
    EXPECT_TRUE(store.IsOpen());
    EXPECT_EQ(store.Path(), nested);
    store.Close();
    EXPECT_TRUE(fs::is_regular_file(nested));

    // A regular file in the place of a parent folder, so the folder needed by the first case
    // cannot be created.
    std::ofstream(fs::path(dir_) / "plainfile").put('x');
    struct Case {
        const char* name;
        std::string path;
    };
    const std::vector<Case> cases = {
        {"parent is a file", (fs::path(dir_) / "plainfile" / "settings.db").string()},
        {"path is a folder", (fs::path(dir_) / "a").string()},
        {"empty path", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::StartCapture();
        EXPECT_FALSE(store.Open(c.path));
        std::string log = Log::StopCapture();
        EXPECT_NE(log.find("error: "), std::string::npos) << log;
        EXPECT_FALSE(store.IsOpen());
        // After a failed Open the store still works in memory, but Save returns false. That
        // differs from a store that was never opened, where Save succeeds because no file was
        // asked for.
        store.SetInt("k", 1);
        EXPECT_FALSE(store.Save()) << "a save with no file must not report success";
        EXPECT_EQ(store.GetInt("k"), 1);
        store.Close();
    }
    EXPECT_TRUE(fs::is_directory(fs::path(dir_) / "a")) << "a folder is not a corrupt file";
    EXPECT_TRUE(FilesStartingWith("a.corrupt").empty());
}

TEST_F(SettingsStoreTest, AReadOnlyFolderIsReportedAtOpenNotAtTheFirstSave) {
    {
        SettingsStore store;
        ASSERT_TRUE(store.Open(path_));
        store.SetInt("money", 3);
    }
    // Leaves the folder readable but not writable. SQLite needs to create a journal next to the
    // database, so saving cannot work even though the file itself can be read.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    // A privileged user such as root can write regardless of the permission bits, which would make
    // the test meaningless. The permissions are restored before skipping so that TearDown can
    // delete the folder.
    if (access(dir_.c_str(), W_OK) == 0) {
        fs::permissions(dir_, fs::perms::owner_all);
        GTEST_SKIP() << "permissions are not enforced for this user";
    }
    SettingsStore store;
    Log::StartCapture();
    bool opened = store.Open(path_);
    std::string log = Log::StopCapture();
    // Restored before any check, so that TearDown can clean up whatever the outcome.
    fs::permissions(dir_, fs::perms::owner_all);
    EXPECT_TRUE(opened);
    EXPECT_EQ(store.GetInt("money"), 3) << "what was kept is still read";
    EXPECT_NE(log.find("progress will not be kept"), std::string::npos) << log;
}

TEST_F(SettingsStoreTest, ANeverOpenedStoreIsMemoryOnly) {
    SettingsStore store;
    store.SetInt("a", 1);
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(store.GetInt("a"), 1);
    EXPECT_FALSE(store.IsOpen());
    // Saving without a file must not create one in the test folder.
    EXPECT_TRUE(fs::is_empty(dir_));
}

// Settings forwards to one store shared by the whole process, so the test has to begin with it
// closed and leave it closed for whatever runs next.
TEST_F(SettingsStoreTest, TheProcessStoreForwardsToTheOpenFile) {
    Settings::SetInt("before open", 1);
    EXPECT_TRUE(Settings::Save()) << "memory-only until opened";
    EXPECT_EQ(Settings::GetInt("before open"), 1);

    ASSERT_TRUE(Settings::Open(Settings::FileIn(dir_)));
    // Open replaces the contents of the store with those of the file, so values set earlier in
    // memory are dropped and not merged in.
    EXPECT_FALSE(Settings::HasKey("before open"));
    Settings::SetInt("money", 9);
    Settings::SetFloat("terrainerror", 12.5f);
    Settings::SetString("Car__Color", "0,0.7,0.4");
    Settings::SetInt("gone", 1);
    Settings::DeleteKey("gone");
    EXPECT_TRUE(Settings::Save());
    Settings::SetInt("by close", 2);
    Settings::Close();
    EXPECT_FALSE(Settings::Store().IsOpen());

    // An independent store on path_ confirms that the data reached the disk, and also that FileIn
    // gives the same path the fixture built.
    SettingsStore reader;
    ASSERT_TRUE(reader.Open(path_));
    EXPECT_EQ(reader.GetInt("money"), 9);
    EXPECT_EQ(reader.GetFloat("terrainerror"), 12.5f);
    EXPECT_EQ(reader.GetString("Car__Color"), "0,0.7,0.4");
    EXPECT_FALSE(reader.HasKey("gone"));
    EXPECT_EQ(reader.GetInt("by close"), 2);
    reader.Close();

    ASSERT_TRUE(Settings::Open(path_));
    Settings::DeleteAll();
    EXPECT_TRUE(Settings::Save());
    EXPECT_TRUE(Settings::Store().Entries().empty());
    Settings::Close();
}

TEST(SettingsDirectoryTest, FollowsXdgDataHomeElseHome) {
    struct Case {
        const char* name;
        const char* xdg; // nullptr: unset
        const char* home;
        std::string want;
    };
    const std::vector<Case> cases = {
        {"xdg set", "/data/xdg", "/home/p", "/data/xdg/tiltwing"},
        {"xdg unset", nullptr, "/home/p", "/home/p/.local/share/tiltwing"},
        {"xdg empty", "", "/home/p", "/home/p/.local/share/tiltwing"},
        {"xdg relative is ignored", "relative/dir", "/home/p", "/home/p/.local/share/tiltwing"},
    };
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied into strings because setenv and unsetenv may invalidate the pointers that getenv
    // returned. The optional keeps an unset variable apart from an empty one, so each can be
    // restored as it was.
    std::optional<std::string> savedXdg = oldXdg ? std::optional<std::string>(oldXdg) : std::nullopt;
    std::optional<std::string> savedHome = oldHome ? std::optional<std::string>(oldHome) : std::nullopt;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.xdg) {
            setenv("XDG_DATA_HOME", c.xdg, 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        setenv("HOME", c.home, 1);
        // EXPECT and not ASSERT, since an early return would skip the code below that restores the
        // environment.
        EXPECT_EQ(Settings::DefaultDirectory(), c.want);
    }
    EXPECT_EQ(Settings::FileIn("/data/xdg/tiltwing"), "/data/xdg/tiltwing/settings.db");
    // Later tests in the same process see these variables too, so each one is set back or removed
    // again.
    if (savedXdg) {
        setenv("XDG_DATA_HOME", savedXdg->c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    if (savedHome) {
        setenv("HOME", savedHome->c_str(), 1);
    } else {
        unsetenv("HOME");
    }
}

} // namespace
} // namespace tw
