// The settings file under a killed program: the real game, purchases and a level won, SIGKILL
// at seeded random moments; and a settings file the game cannot use.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/settings/SettingsStore.h"
#include "tests/scenario/Program.h"

namespace fs = std::filesystem;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

// Checks what becomes of the settings file when the game is killed while running, or finds a file
// it cannot use. The first test times one garage run and one level run, then replays them in turn.
// Each round writes a fresh file, starts the game, kills it at a drawn moment and compares the
// database with the prices of what was bought and with the save lines in the log. The second test
// puts unusable files in place and expects the game to run, report the trouble once and leave the
// old content to be found.
const std::string kRed = "cRGBA(0.850, 0.120, 0.100, 1.000)"; // 2 in the garage
const std::string kSport = "mwPoliceCar1";                     // 3 in the garage
const std::string kWon = "lvl2";                               // level 1 won: pays 1
constexpr int kSeedMoney = 50;

json Click(int frame, const std::string& path) { return {{"frame", frame}, {"click", path}}; }

// Starts the program with its output thrown away; returns its process id.
pid_t Start(const std::vector<std::string>& args) {
    // The child becomes the game through execv while the parent returns at once, so the caller
    // must waitpid on the id or the ended child stays a zombie.
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        setenv("ALSOFT_DRIVERS", "null", 1);
        // execv takes a null-terminated array with the program's own name first. The pointers lead
        // into args, which stays alive in the child until execv replaces its memory.
        std::vector<char*> argv{const_cast<char*>(TW_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(TW_BINARY, argv.data());
        // Reached when execv fails. _exit skips the exit handlers and buffers inherited from the
        // test process, and 127 fails the status check of the unkilled runs.
        _exit(127);
    }
    return pid;
}

// The ints of the settings file, opened as the game opens it (a hot journal is rolled back).
struct Disk {
    std::string integrity;
    std::map<std::string, int> ints;
};
// Without the create flag a missing file comes back as "cannot open", not as a new empty database;
// the rollback needs write access. A key with no row is absent from ints, and reading it with []
// gives 0, which is how a purchase not made enters the sums.
Disk Read(const std::string& file) {
    Disk d;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        d.integrity = "cannot open";
        sqlite3_close(db);
        return d;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        d.integrity = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
    sqlite3_finalize(st);
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings WHERE type = 'int'", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            d.ints[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = sqlite3_column_int(st, 1);
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return d;
}

// The saves the log says were committed: whole lines only (the kill may cut the last).
std::vector<std::string> LoggedSaves(const std::string& logFile) {
    std::ifstream in(logFile);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> saves;
    size_t at = 0;
    // Text after the last newline is dropped: "a\nb\nsett" yields a and b, and sett is ignored. A
    // log not created yet reads as empty and gives no saves.
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        std::string line = text.substr(at, end - at);
        if (line.rfind("settings: saved ", 0) == 0) saves.push_back(line);
    }
    return saves;
}

class SaveKillTest : public ScenarioTest {
protected:
    std::string Data() const { return (dir_ / "data").string(); }
    std::string File() const { return (dir_ / "data" / "settings.db").string(); }
    // Removing the whole folder also clears journals and set-aside files of the round before. The
    // store is closed before the game starts, so the two do not share the file.
    void Fresh() const {
        fs::remove_all(Data());
        tw::SettingsStore store;
        ASSERT_TRUE(store.Open(File()));
        store.SetInt("money", kSeedMoney);
        store.Close();
    }
};

} // namespace

TEST_F(SaveKillTest, EverySaveThatReturnedSurvivesAKillAndPurchasesAreWhole) {
    const std::string garage = Write("garage.json", json(std::vector<json>{
        Click(10, "Canvas/ControlHelp/Done"), Click(20, "Canvas/Main/NextCar"), Click(250, "Canvas/Main/Paint"),
        Click(270, "Canvas/PaintMenu/BodyPaint/Red"), Click(280, "Canvas/PaintMenu/Back"),
        Click(300, "Canvas/Main/Wheels"), Click(320, "Canvas/WheelsMenu/WheelRow/Sport"),
        Click(330, "Canvas/WheelsMenu/BuyPanel/Buy"), Click(340, "Canvas/WheelsMenu/Back")}).dump());
    std::ifstream levelFile(std::string(TW_SOURCE_DIR) + "/tests/scenario/pack1/level1.json");
    json level = json::parse(levelFile);
    const std::string won = Write("level1.json", level["steps"].dump());
    const std::string log = (dir_ / "run.log").string();
    // The order matters: the kill loop picks a run by index and takes 0 as the garage, where money
    // falls, and 1 as the level, where it rises.
    const std::vector<std::vector<std::string>> runs = {
        {"--headless", "--data-dir", Data(), "--script", garage, "--frames", "350", "--log", log},
        {"--headless", "--scene", "pack1", "--level", "1", "--data-dir", Data(), "--script", won, "--frames",
         std::to_string(level["frames"].get<int>()), "--log", log},
    };

    // How long each run takes unkilled, and that it does what the checks below count on.
    std::vector<double> length; // (s)
    // These times set the range of the kill delays. Fresh runs before each, so after the loop the
    // disk shows the level run alone.
    for (const auto& args : runs) {
        Fresh();
        auto t0 = Clock::now();
        pid_t pid = Start(args);
        int status = 0;
        waitpid(pid, &status, 0);
        length.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    Disk full = Read(File());
    EXPECT_EQ(full.ints[kWon], 1) << "the level run wins level 1";

    // A fixed seed repeats the sequence of draws, though the delays still scale with the measured
    // lengths.
    std::mt19937 random(20261225);
    int kills = 0, killedMidRun = 0;
    auto begin = Clock::now();
    // Stops after 25 seconds or 1000 kills, whichever comes first, but does at least 50 however
    // slow the machine is.
    while ((Clock::now() - begin < std::chrono::seconds(25) && kills < 1000) || kills < 50) {
        size_t which = static_cast<size_t>(kills % 2);
        Fresh();
        // Lines left from an earlier round would claim saves that Fresh has wiped.
        fs::remove(log);
        // The extra 5 percent lets some kills land after the usual end: for a run of 2 s the delay
        // is drawn from 0 to 2.1 s.
        std::uniform_real_distribution<double> when(0, length[which] * 1.05);
        double delay = when(random);
        pid_t pid = Start(runs[which]);
        std::this_thread::sleep_for(std::chrono::duration<double>(delay));
        // A child that has already exited keeps its id until waitpid, so the signal cannot hit
        // another process. WIFSIGNALED then tells the two outcomes apart.
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ++kills;
        if (WIFSIGNALED(status)) ++killedMidRun;
        SCOPED_TRACE("kill " + std::to_string(kills) + " after " + std::to_string(delay) + " s");

        Disk d = Read(File());
        ASSERT_EQ(d.integrity, "ok");
        // Money changes only with what it paid for: the debit and the ownership are one save.
        int expected = kSeedMoney - 2 * d.ints[kRed] - 3 * d.ints[kSport] + d.ints[kWon];
        // A garage round leaves 50 with nothing bought, 48 with red, or 50 - 2 - 3 = 45 with both;
        // a level round leaves 50, or 51 once won. A 48 without red would be a debit saved apart
        // from its goods.
        EXPECT_EQ(d.ints["money"], expected) << "red " << d.ints[kRed] << ", sport " << d.ints[kSport] << ", won "
                                             << d.ints[kWon];
        // What the log says was saved is on disk; money only falls in the garage and rises once in the level.
        for (const std::string& line : LoggedSaves(log)) {
            // Checked from log to disk and not back: a save on disk that no line mentions passes,
            // since the kill may come before the line is written.
            for (const std::string& key : {kRed, kSport, kWon}) {
                if (line.find(key + "=1") != std::string::npos) EXPECT_EQ(d.ints[key], 1) << line;
            }
            std::smatch m;
            if (std::regex_search(line, m, std::regex(" money=(\\d+)"))) {
                int logged = std::stoi(m[1]);
                // The disk may be ahead of a line: in the garage a logged 48 goes with 48 or 45 on
                // disk, in the level a logged 50 with 50 or 51.
                if (which == 0) EXPECT_LE(d.ints["money"], logged) << line;
                else EXPECT_GE(d.ints["money"], logged) << line;
            }
        }
        // And the game opens it as it is, setting nothing aside.
        tw::SettingsStore store;
        EXPECT_TRUE(store.Open(File()));
        store.Close();
        for (const auto& item : fs::directory_iterator(Data())) {
            EXPECT_EQ(item.path().filename().string().find(".corrupt-"), std::string::npos) << item.path();
        }
    }
    RecordProperty("kills", kills);
    std::cout << kills << " kills, " << killedMidRun << " of them before the run ended\n";
    EXPECT_GE(kills, 50);
}

TEST_F(SaveKillTest, ASettingsFileTheGameCannotUseIsReportedSetAsideAndPlayedWithout) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& file)> make;
        bool setAside; // the bytes move to settings.db.corrupt-*
    };
    auto garbage = [](const fs::path& file) {
        std::ofstream out(file, std::ios::binary);
        // A fixed pattern starting 0, 239, 222, so the file lacks the text header of a SQLite
        // database and is the same on every run.
        for (int i = 0; i < 4096; ++i) out.put(static_cast<char>((i * 7919) & 0xff));
    };
    auto truncated = [](const fs::path& file) {
        {
            tw::SettingsStore store;
            store.Open(file.string());
            // About 200 KB of values fill many pages, so halving the file keeps its header but
            // loses pages that belong to the database.
            for (int i = 0; i < 2000; ++i) store.SetString("k" + std::to_string(i), std::string(100, 'x'));
            store.Close();
        }
        fs::resize_file(file, fs::file_size(file) / 2);
        std::ofstream(file.string() + "-journal", std::ios::binary) << std::string(512, '\x11');
    };
    const std::vector<Case> cases = {
        {"corrupt", garbage, true},
        {"truncated, with a journal", truncated, true},
        {"a directory", [](const fs::path& file) { fs::create_directories(file / "inside"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_ / "data");
        fs::create_directories(dir_ / "data");
        fs::path file = dir_ / "data" / "settings.db";
        c.make(file);
        // Taken before the game runs, for the byte comparison below. A directory gives an empty
        // string, unused because that case leaves the loop early.
        std::string before = fs::is_regular_file(file) ? [&] {
            std::ifstream in(file, std::ios::binary);
            return std::string((std::istreambuf_iterator<char>(in)), {});
        }() : "";
        bool hadJournal = fs::exists(file.string() + "-journal");

        ProgramRun r = Tiltwing("--headless --frames 5 --dump -");
        EXPECT_EQ(r.status, 0) << r.err;
        std::istringstream lines(r.err);
        int told = 0;
        // Counts matching lines, so a second complaint fails the test just as silence does.
        for (std::string line; std::getline(lines, line);) told += line.find("settings: ") != std::string::npos;
        EXPECT_EQ(told, 1) << r.err;
        EXPECT_EQ(r.Dump().value("settings", json::object()).value("money", 0), 0) << "plays with defaults";

        if (!c.setAside) {
            EXPECT_TRUE(fs::is_directory(file / "inside")) << "never removed";
            continue;
        }
        int aside = 0;
        for (const auto& item : fs::directory_iterator(dir_ / "data")) {
            std::string name = item.path().filename().string();
            // The moved journal has .corrupt- in its name too. Skipping it keeps the count at one,
            // and it is checked through the name of the file it belongs to.
            if (name.find(".corrupt-") == std::string::npos || name.ends_with("-journal")) continue;
            ++aside;
            std::ifstream in(item.path(), std::ios::binary);
            EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), before) << "kept byte for byte";
            EXPECT_EQ(fs::exists(item.path().string() + "-journal"), hadJournal) << "its journal goes with it";
        }
        EXPECT_EQ(aside, 1);
    }
}
