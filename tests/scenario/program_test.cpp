// Runs the tiltwing program headless, as a player's scripted session would.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/scenario/Program.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

using ProgramTest = ScenarioTest;

// Launches the program as a child process and judges it by its exit status, its error text and the
// JSON dump it prints. Most tests write a scene or script into the test's folder, pass it to
// Tiltwing and wait for the result. The two tests about loads that never end fork the program
// themselves, because they need its process id while it is still running. For these, PipeAssets
// lays out assets with a scene left to be a named pipe, JoinAsWriter waits until the program is
// reading it, and EndsAfter sends the signal and collects the status.
TEST_F(ProgramTest, HeadlessGarageDumpsObjectsAndSettings) {
    ProgramRun r = Tiltwing("--headless --frames 120 --dump -");
    ASSERT_EQ(r.status, 0) << r.err;
    json d = json::parse(r.out);
    EXPECT_EQ(d["scene"]["index"], 0);
    EXPECT_EQ(d["frame"], 120);
    EXPECT_EQ(d["timeScale"], 1);
    EXPECT_TRUE(d["settings"].is_object());
    bool manager = false;
    for (const json& o : d["objects"]) {
        // The flag gathers over all objects, since any one of them may carry the manager.
        for (const json& c : o["components"]) manager = manager || c == "GameManager";
        EXPECT_TRUE(o.contains("path") && o.contains("position") && o.contains("fields"));
    }
    EXPECT_TRUE(manager) << "the garage has a game manager";
    EXPECT_NE(std::find(d["screens"].begin(), d["screens"].end(), "Main"), d["screens"].end());
}

TEST_F(ProgramTest, PauseByScriptStopsTimeAndASecondCallResumes) {
    struct Case {
        const char* script;
        double timeScale;
    };
    // The same action toggles: one call leaves the time scale at 0, and a second one ten frames
    // later brings it back to 1.
    std::vector<Case> cases = {
        {R"([ { "frame": 10, "call": "pause" } ])", 0},
        {R"([ { "frame": 10, "call": "pause" }, { "frame": 20, "call": "pause" } ])", 1},
    };
    for (const Case& c : cases) {
        std::string script = Write("script.json", c.script);
        ProgramRun r = Tiltwing("--headless --frames 40 --script '" + script + "' --dump -");
        ASSERT_EQ(r.status, 0) << r.err;
        json d = json::parse(r.out);
        EXPECT_EQ(d["timeScale"].get<double>(), c.timeScale) << c.script;
        if (c.timeScale == 0) {
            // The run has 40 frames but only the first 10 count: 10 / 60 is about 0.1667 s, and
            // the 30 paused frames add nothing.
            EXPECT_NEAR(d["time"].get<double>(), 10 / 60.0, 1e-4) << "game time stops after the frame of the call";
        }
    }
}

TEST_F(ProgramTest, BadSceneFilesExitWithStatusTwoAndOneLine) {
    struct Case {
        const char* what;
        const char* components;
        const char* field;
    };
    // The message names a bad field with its component type in front, but an unknown type has only
    // "type" to point at.
    std::vector<Case> cases = {
        {"unknown type", R"([ { "type": "GameManagr" } ])", "field \"type\""},
        {"misspelt field", R"([ { "type": "GameManager", "startr": 1 } ])", "field \"GameManager.startr\""},
        {"wrong type", R"([ { "type": "GameManager", "starter": "one" } ])", "field \"GameManager.starter\""},
    };
    for (const Case& c : cases) {
        // The row's components are set into a child of Root, so the message has to give the nested
        // path Root/Manager and not just the object's name.
        std::string scene = Write("bad.json", std::string(R"({ "name": "bad", "objects": [ { "name": "Root",
            "children": [ { "name": "Manager", "components": )") + c.components + " } ] } ] }");
        ProgramRun r = Tiltwing("--headless --frames 5 --scene '" + scene + "'");
        EXPECT_EQ(r.status, 2) << c.what;
        // Takes the last line of the error text. Starting at size - 2 skips the closing newline:
        // in "a\nb\n" the search finds index 1 and the line is "b\n". With no earlier newline
        // rfind gives npos, and npos + 1 wraps to 0, which takes the whole text.
        std::string line = r.err.substr(r.err.rfind('\n', r.err.size() - 2) + 1);
        EXPECT_NE(line.find(scene), std::string::npos) << c.what << ": " << r.err;
        EXPECT_NE(line.find("object \"Root/Manager\""), std::string::npos) << c.what << ": " << r.err;
        EXPECT_NE(line.find(c.field), std::string::npos) << c.what << ": " << r.err;
    }
}

TEST_F(ProgramTest, BadScriptsAndOptionsExitWithStatusTwo) {
    // Among these are an object where a list of steps belongs, a step with a frame but nothing to
    // do, a negative frame and a step with two actions at once.
    std::vector<std::string> scripts = {
        R"({ "frame": 1 })",
        R"([ { "frame": 1 } ])",
        R"([ { "frame": -1, "call": "pause" } ])",
        R"([ { "frame": 1, "call": "pause", "key": "back" } ])",
        R"([ { "frame": 1, "axis": "Rudder", "value": 1 } ])",
        R"([ { "at": 1, "tilt": [0, 0] } ])",
    };
    for (const std::string& s : scripts) {
        std::string script = Write("script.json", s);
        ProgramRun r = Tiltwing("--headless --frames 5 --script '" + script + "'");
        EXPECT_EQ(r.status, 2) << s;
        // The message must name the script file, so that a player knows which file to mend.
        EXPECT_NE(r.err.find(script), std::string::npos) << s << ": " << r.err;
    }
    EXPECT_EQ(Tiltwing("--headless --frames nope").status, 2);
    EXPECT_EQ(Tiltwing("--headless --scene 99 --frames 1").status, 2);
    ProgramRun help = Tiltwing("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* opt : {"--headless", "--scene", "--frames", "--seconds", "--data-dir", "--script", "--dump", "--log"}) {
        EXPECT_NE(help.out.find(opt), std::string::npos) << opt;
    }
}

TEST_F(ProgramTest, OptionsOutOfRangeExitWithStatusTwoAndSayWhy) {
    struct Case {
        std::string args;
        std::string says;
    };
    // The twenty-digit numbers do not fit in 64 bits, and the message must still repeat the scene
    // number as typed. Other rows cover a value that is not a number, text left over after a valid
    // size, a level the pack refuses and a dump path in a folder that does not exist.
    const std::vector<Case> cases = {
        {"--seconds nan", "--seconds"},
        {"--scene 99999999999999999999", "no scene with build index 99999999999999999999"},
        {"--window 99999999999x720", "--window"},
        {"--window 64x64junk", "--window"},
        {"--frames 99999999999999999999", "--frames"},
        {"--scene pack1 --level 11 --frames 3", "level 11"},
        {"--dump '" + (dir_ / "missing" / "d.json").string() + "' --frames 1", "--dump"},
    };
    for (const Case& c : cases) {
        ProgramRun r = Tiltwing("--headless " + c.args);
        EXPECT_EQ(r.status, 2) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    }
    ProgramRun noDir = RunTiltwing("--headless --frames 1 --data-dir ''", dir_.path());
    EXPECT_EQ(noDir.status, 2) << "an empty data folder is not the default one: " << noDir.err;

    // A refused scene says so once, naming the file.
    std::string scene = Write("list.json", "[1, 2]");
    ProgramRun r = Tiltwing("--headless --frames 1 --scene '" + scene + "'");
    EXPECT_EQ(r.status, 2);
    size_t first = r.err.find(scene);
    ASSERT_NE(first, std::string::npos) << r.err;
    // Searching again from one past the first match finds any second mention of the file.
    EXPECT_EQ(r.err.find(scene, first + 1), std::string::npos) << "printed twice: " << r.err;
}

TEST_F(ProgramTest, ScriptStepsThatCannotActAreRefusedOrWarnedInOneLine) {
    struct Case {
        std::string steps;
        int status;
        std::string says;
    };
    // Status 2 marks a script refused outright; status 0 marks a step that could not act, where
    // the run finishes and only a message is left. 1e39 is finite as a double but beyond a float's
    // largest value, about 3.4e38. The step at frame 50 never comes up in a run of 5 frames. The
    // 5000-letter key must appear as 60 letters and three dots.
    const std::vector<Case> cases = {
        {R"([ { "frame": 1, "axis": "Vertical", "value": 1e39 } ])", 2, "step 0: \"value\": expected a finite number"},
        {R"([ { "frame": 1, "jump": true } ])", 2, "step 0: unknown key \"jump\""},
        {R"([ { "frame": 1, "call": "no-such-action" } ])", 0, "step 0: no action \"no-such-action\""},
        {R"([ { "frame": 1, "click": "Nowhere/Button" } ])", 0, "step 0: no active object at \"Nowhere/Button\""},
        {R"([ { "frame": 2, "call": "pause" }, { "frame": 50, "call": "pause" } ])", 0, "step 1 (at frame 50)"},
        // Long text from the file is cut short in the message (the mutation driver's finds).
        {R"([ { "frame": 1, ")" + std::string(5000, 'k') + R"(": 1 } ])", 2, "step 0: unknown key \"" + std::string(60, 'k') + "...\""},
        {R"([ { "frame": 1, "axis": t)" + std::string(5000, 'x') + " } ]", 2, "invalid JSON: syntax error"},
    };
    for (const Case& c : cases) {
        std::string script = Write("script.json", c.steps);
        ProgramRun r = Tiltwing("--headless --frames 5 --script '" + script + "'");
        EXPECT_EQ(r.status, c.status) << c.steps.substr(0, 80) << ": " << r.err;
        EXPECT_NE(r.err.find(script), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.steps.substr(0, 80) << ": " << r.err.substr(0, 400);
        std::istringstream lines(r.err);
        // Each line is measured by itself, so a long quotation cannot hide among short messages.
        for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 400u) << line.substr(0, 400);
    }
}

namespace {
// A copy of the assets (linked) whose scene index is `start` and then pipe.json, left for the test
// to make.
fs::path PipeAssets(const fs::path& dir, const std::string& start) {
    fs::path assets = dir / "assets";
    fs::create_directories(assets / "scenes");
    // The real scenes folder is left out so that this copy can have its own index. A relative link
    // target is read from the link's own folder, so TW_SOURCE_DIR has to be an absolute path.
    for (const auto& entry : fs::directory_iterator(fs::path(TW_SOURCE_DIR) / "assets")) {
        if (entry.path().filename() != "scenes") fs::create_directory_symlink(entry.path(), assets / entry.path().filename());
    }
    // The place in this list is the scene's number: start.json is 0 and pipe.json is 1. Each
    // stream is a temporary, so its file is written and closed by the end of the statement, before
    // the program can read it.
    std::ofstream(assets / "scenes" / "index.json") << R"({ "scenes": ["start.json", "pipe.json"] })";
    std::ofstream(assets / "scenes" / "start.json") << start;
    return assets;
}

// A program reading `pipe` has it open once a writer can join; holding it open, the read waits for
// ever. -1 when the program never opened it.
int JoinAsWriter(const std::string& pipe) {
    int writer = -1;
    // Up to 400 tries 25 ms apart, about ten seconds.
    for (int i = 0; i < 400 && writer < 0; ++i) {
        // With O_NONBLOCK, opening a pipe for writing fails at once while nobody reads it. A
        // blocking open would hang the test if the program never got that far.
        writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer < 0) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return writer;
}

// Sends `sig` and gives the program five seconds to end; false (and killed) when it does not.
bool EndsAfter(pid_t pid, int sig, int& status) {
    kill(pid, sig);
    for (int i = 0; i < 100; ++i) {
        // WNOHANG returns 0 while the program still runs. When it returns the pid, the child has
        // been collected and `status` is filled in.
        if (waitpid(pid, &status, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    // Collects the killed child so that no zombie stays behind. The status then tells of a signal,
    // so a WIFEXITED check on it fails as well.
    waitpid(pid, &status, 0);
    return false;
}
} // namespace

TEST_F(ProgramTest, ASignalDuringALoadEndsTheProgram) {
    // Scenes read from a pipe nobody writes to: the load waits for ever. The later load runs in a
    // copy of the assets whose scene 1, reached by a button of scene 0, is the pipe.
    fs::path assets = PipeAssets(dir_.path(), R"({ "name": "start", "objects": [
      { "name": "Canvas", "components": [ { "type": "RectTransform" }, { "type": "Canvas" } ], "children": [
        { "name": "Go", "components": [ { "type": "RectTransform", "sizeDelta": [200, 40] }, { "type": "Image" },
            { "type": "Button" }, { "type": "LoadLevelOnDown", "level": 1 } ] } ] } ] })");
    std::string first = (dir_ / "scene.json").string(), later = (assets / "scenes" / "pipe.json").string();
    // Both pipes must exist before the program starts, or the load would fail on a missing file
    // and not wait.
    ASSERT_EQ(mkfifo(first.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(later.c_str(), 0600), 0);
    std::string script = Write("click.json", R"([ { "frame": 2, "click": "Canvas/Go" } ])");
    struct Case {
        const char* load;
        std::string pipe;
        std::vector<std::string> args;
    };
    // The first load is the scene named on the command line. The later one starts in scene 0 and
    // reaches the pipe through the click at frame 2, with 600 frames so that the run does not
    // finish before the load begins.
    std::vector<Case> cases = {
        {"first", first, {"--frames", "1", "--scene", first}},
        {"later", later, {"--frames", "600", "--scene", "0", "--script", script}},
    };
    for (const Case& c : cases) {
        for (int sig : {SIGINT, SIGTERM}) {
            std::vector<std::string> args = {TW_BINARY, "--headless", "--data-dir", (dir_ / "data").string()};
            args.insert(args.end(), c.args.begin(), c.args.end());
            pid_t pid = fork();
            // The child's changes to its streams and environment do not reach the test, so each
            // run starts from the same state.
            if (pid == 0) {
                int null = open("/dev/null", O_WRONLY);
                dup2(null, 2);
                setenv("TILTWING_ASSETS", assets.c_str(), 1);
                std::vector<char*> argv;
                // execv wants writable char pointers ended by a null one. They point into `args`,
                // which lives until the exec replaces the process.
                for (std::string& a : args) argv.push_back(a.data());
                argv.push_back(nullptr);
                execv(TW_BINARY, argv.data());
                // Reached only if execv fails. _exit leaves without running the test program's own
                // exit handlers in the child, and 127 matches neither expected status.
                _exit(127);
            }
            int writer = JoinAsWriter(c.pipe);
            EXPECT_GE(writer, 0) << c.load << " load: the program never opened the scene";
            // Opening the pipe comes just before reading it; the pause gives the program time to
            // be waiting in the read when the signal arrives.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            int status = 0;
            bool ended = EndsAfter(pid, sig, status);
            // Closed only after the program has ended. Closing earlier would give the reader an
            // end of file, and the load would stop waiting by itself.
            if (writer >= 0) close(writer);
            EXPECT_TRUE(ended) << c.load << " load, signal " << sig << ": waited for the load";
            // The program must exit by itself with 128 plus the signal, 130 for SIGINT and 143 for
            // SIGTERM; being killed by the signal does not count.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + sig) << c.load << " load, signal " << sig;
        }
    }
}

TEST_F(ProgramTest, ClosingTheWindowDuringABackgroundLoadEndsTheProgram) {
    // The loading overlay reads the next scene on a thread while frames go on; that scene is a
    // pipe nobody writes to, so the read never ends. The program must end anyway, and promptly.
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
    fs::path assets = PipeAssets(dir_.path(), R"({ "name": "start", "objects": [
      { "name": "Camera", "components": [ { "type": "Camera" } ] },
      { "name": "Loading", "components": [ { "type": "LoadScreen", "load": true, "scene": 1 } ] } ] })");
    const std::string pipe = (assets / "scenes" / "pipe.json").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

    // A display of the test's own: Xvfb says its number on a pipe once it is ready.
    int ready[2];
    // The leading :: is needed because the local string `pipe` hides the function.
    ASSERT_EQ(::pipe(ready), 0);
    pid_t xvfb = fork();
    if (xvfb == 0) {
        close(ready[0]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        // The write end stays open across the exec, so Xvfb can be given its number as an
        // argument.
        std::string fd = std::to_string(ready[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp", nullptr);
        _exit(127);
    }
    // With the test's copy of the write end closed, the read below returns 0 if Xvfb dies early;
    // otherwise it would block for good.
    close(ready[1]);
    char number[16] = {};
    ssize_t got = read(ready[0], number, sizeof(number) - 1);
    close(ready[0]);
    ASSERT_GT(got, 0) << "Xvfb did not start";
    // Drops the newline after the number: "99\n" is 3 bytes read, 2 kept, and the display becomes
    // ":99".
    const std::string display = ":" + std::string(number, static_cast<size_t>(got) - (number[got - 1] == '\n' ? 1 : 0));

    pid_t game = fork();
    if (game == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        setenv("TILTWING_ASSETS", assets.c_str(), 1);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        const std::string data = (dir_ / "data").string();
        // The frame count is far more than the test takes, so the program cannot pass by simply
        // running out of frames.
        execl(TW_BINARY, TW_BINARY, "--window", "320x240", "--frames", "100000", "--data-dir", data.c_str(), nullptr);
        _exit(127);
    }
    int writer = JoinAsWriter(pipe);
    // EXPECT and not ASSERT, so that a failure still goes on to end the game and Xvfb below.
    EXPECT_GE(writer, 0) << "the program never opened the scene";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int status = 0;
    // What the window manager's close comes to: the frame loop stops.
    bool ended = EndsAfter(game, SIGTERM, status);
    if (writer >= 0) close(writer);
    // The display goes only after the game has been collected; losing it earlier could end the
    // game for the wrong reason.
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    EXPECT_TRUE(ended) << "waited for the background load";
    // A windowed run counts the signal as an ordinary close and exits with 0, where the headless
    // loads above give 128 plus the signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST_F(ProgramTest, BackKeyInTheGarageAsksBeforeQuitting) {
    struct Case {
        const char* answer; // clicked on the question, or none
        int frame;          // the dump's frame: the program ends at once on YES
        bool asking;        // "exit" still shown
    };
    // YES ends the run at the click, so its dump is from frame 35 of 60 with the question still
    // up. NO closes the question and the run reaches 60, as it does with no answer.
    for (const Case& c : std::vector<Case>{{nullptr, 60, true}, {"No", 60, false}, {"Yes", 35, true}}) {
        // The list is left open here; the answer's step is added if there is one, and the bracket
        // closes it afterwards.
        std::string steps = R"([ { "frame": 30, "key": "back" })";
        if (c.answer) steps += std::string(R"(, { "frame": 35, "click": "Canvas/exit/)") + c.answer + R"(" })";
        std::string script = Write("script.json", steps + " ]");
        ProgramRun r = Tiltwing("--headless --frames 60 --script '" + script + "' --dump -");
        ASSERT_EQ(r.status, 0) << r.err;
        json d = json::parse(r.out);
        // A std::string must not be built from a null pointer, so the row without an answer gets a
        // name for its messages.
        std::string answer = c.answer ? c.answer : "none";
        EXPECT_EQ(d["frame"], c.frame) << answer;
        auto screens = d["screens"];
        EXPECT_EQ(std::find(screens.begin(), screens.end(), "exit") != screens.end(), c.asking) << answer << screens;
        EXPECT_NE(std::find(screens.begin(), screens.end(), "Main"), screens.end()) << answer << screens;
    }
}

TEST_F(ProgramTest, HeadlessSoundsPlayInGameTime) {
    // A 0.55 s clip started at load: whether it still plays depends on game time only,
    // however fast the machine runs the frames.
    std::string scene = Write("sound.json", R"({ "name": "sound", "objects": [
        { "name": "Chime", "components": [ { "type": "AudioSource", "clip": "complete", "loop": false } ] } ] })");
    struct Case {
        int frames;
        bool playing;
    };
    // At 60 frames a second 0.55 s is 33 frames, so the clip still plays at 30 (0.5 s) and is over
    // by 45 (0.75 s).
    for (Case c : {Case{12, true}, Case{30, true}, Case{45, false}, Case{240, false}}) {
        ProgramRun r = Tiltwing("--headless --scene '" + scene + "' --frames " + std::to_string(c.frames) + " --dump -");
        ASSERT_EQ(r.status, 0) << r.err;
        json d = json::parse(r.out);
        const json* chime = Object(d, "Chime");
        ASSERT_NE(chime, nullptr);
        EXPECT_EQ((*chime)["audio"][0]["playing"], c.playing) << "after " << c.frames << " frames";
    }
}
