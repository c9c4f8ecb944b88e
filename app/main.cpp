// tiltwing: the game program. Opens the window (or runs headless), loads the
// garage or the scene asked for, runs the frame loop and saves on the way out.
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <thread>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include "app/Dump.h"
#include "app/InputRecorder.h"
#include "app/NetPlay.h"
#include "app/ScriptRunner.h"
#include "core/GameManager.h"
#include "core/NavigationManager.h"
#include "missions/LevelManager.h"
#include "missions/LevelSelector.h"
#include "platform/audio/AudioDevice.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FrameTimes.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/render/Shader.h"
#include "platform/settings/Settings.h"
#include "platform/ui/UIEvents.h"
#include "platform/window/DeviceInput.h"
#include "platform/window/Window.h"

using namespace tw;

namespace {
volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t loading = 0; // a scene is being read and built: no frame will see the flag soon
void OnSignal(int sig) {
    // Saves are whole transactions, so leaving mid-load loses nothing that was saved.
    if (loading) _exit(128 + sig);
    stopRequested = 1;
}

// Whole text as a number of type T, or nothing: "64junk" and out-of-range values are refused.
template <class T>
std::optional<T> WholeNumber(std::string_view text) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string StatusLine() {
    std::string screens;
    for (auto& [key, screen] : NavigationManager::vals()) {
        if (screen && screen->gameObject()->activeInHierarchy()) screens += (screens.empty() ? "" : ",") + key;
    }
    Engine& e = Engine::Get();
    return "scene " + std::to_string(e.activeScene().buildIndex()) + " " + e.activeScene().name() + ", frame " +
           std::to_string(Time::frameCount()) + ", screens [" + screens + "], frame time " + FrameTimes::Text();
}

bool WriteDump(const std::string& target) {
    std::string text = MakeDump().dump(2) + "\n";
    if (target == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
        return true;
    }
    std::ofstream out(target);
    out << text;
    if (!out) {
        Log::Error("cannot write the dump to " + target);
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    CLI::App cli{"Tiltwing: drive, fly and finish the missions."};
    bool headless = false, status = false;
    std::string scene = "0", dataDir, scriptFile, recordFile, dumpFile, screenshot, logFile, window = "1280x720";
    std::optional<long long> frames;
    std::optional<double> seconds;
    std::optional<int> level;
    std::optional<uint32_t> seed;
    cli.add_flag("--headless", headless, "No window, no GL, null audio; fixed 1/60 s frames");
    cli.add_option("--scene", scene, "Build index or scene file to start in")->capture_default_str();
    cli.add_option("--level", level, "Play this level (from 1) of the level scene, as if chosen in the menu")
        ->check(CLI::Range(1, 2147483647));
    auto* framesOpt = cli.add_option("--frames", frames, "Stop after this many frames")
                          ->check(CLI::Validator(
                              [](std::string& s) {
                                  auto n = WholeNumber<long long>(s);
                                  return n && *n >= 0 ? "" : "expected a whole number from 0 to 2^63-1, got " + s;
                              },
                              "FRAMES"));
    cli.add_option("--seconds", seconds, "Stop after this much unscaled time (s)")
        ->check(CLI::NonNegativeNumber)
        ->check(CLI::Validator(
            [](std::string& s) {
                char* end = nullptr;
                double d = std::strtod(s.c_str(), &end);
                return std::isfinite(d) ? "" : "expected a finite number of seconds, got " + s;
            },
            "SECONDS"))
        ->excludes(framesOpt);
    cli.add_option("--data-dir", dataDir, "Folder of the stored settings (default $XDG_DATA_HOME/tiltwing)");
    cli.add_option("--script", scriptFile, "Timed input: a JSON array of steps")->check(CLI::ExistingFile);
    cli.add_option("--record", recordFile, "Write what the player did to FILE as a --script that repeats the run");
    cli.add_option("--dump", dumpFile, "Write a JSON snapshot at exit to FILE, or - for stdout");
    cli.add_option("--screenshot", screenshot, "Write a PNG of the last frame and exit");
    cli.add_option("--window", window, "Window size WxH")->capture_default_str();
    cli.add_option("--log", logFile, "Also write the log to FILE");
    cli.add_option("--seed", seed, "Seed of the random source (headless default 1; windowed play: the clock)");
    cli.add_flag("--status", status, "Print one line per second of game time (scene, frame, open screens, frame time)");
    std::optional<uint16_t> hostPort;
    std::string connectTo;
    auto* hostOpt = cli.add_option("--host", hostPort, "Host a network session of the drive scene (or --scene) on this UDP port")
                        ->check(CLI::Range(1, 65535));
    cli.add_option("--connect", connectTo, "Join the network session at HOST:PORT")->excludes(hostOpt);
    cli.set_version_flag("--version", "tiltwing " TILTWING_VERSION);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = cli.exit(e);
        return code == 0 ? 0 : 2;
    }

    if (!logFile.empty() && !Log::SetFile(logFile)) {
        std::cerr << "tiltwing: cannot open the log file " << logFile << "\n";
        return 2;
    }
    size_t by = window.find('x');
    auto w = WholeNumber<int>(std::string_view(window).substr(0, by));
    auto h = by == std::string::npos ? std::nullopt : WholeNumber<int>(std::string_view(window).substr(by + 1));
    int width = w.value_or(0), height = h.value_or(0);
    if (!w || !h || width < 64 || height < 64 || width > 16384 || height > 16384) {
        std::cerr << "tiltwing: --window: expected WxH such as 1280x720, got " << window << "\n";
        return 2;
    }
    if (cli.count("--data-dir") != 0 && dataDir.empty()) {
        std::cerr << "tiltwing: --data-dir: expected a folder, got an empty name\n";
        return 2;
    }
    if (!dumpFile.empty() && dumpFile != "-") {
        std::filesystem::path folder = std::filesystem::path(dumpFile).parent_path();
        std::error_code ec;
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
            std::cerr << "tiltwing: --dump: no folder " << folder.string() << " to write " << dumpFile << " in\n";
            return 2;
        }
    }
    std::optional<InputRecorder> recorder;
    if (!recordFile.empty()) {
        std::filesystem::path folder = std::filesystem::path(recordFile).parent_path();
        std::error_code ec;
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
            std::cerr << "tiltwing: --record: no folder " << folder.string() << " to write " << recordFile << " in\n";
            return 2;
        }
        recorder.emplace(recordFile);
    }
    if (!screenshot.empty() && headless) {
        std::cerr << "tiltwing: --screenshot needs a window; drop --headless\n";
        return 2;
    }

    // Headless runs repeat exactly; a windowed game differs each time unless a seed is given.
    uint32_t chosenSeed = Random::kDefaultSeed;
    if (seed) {
        chosenSeed = *seed;
    } else if (!headless && !recorder) {
        // A recording keeps the headless seed, so its replay needs none.
        chosenSeed = static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count());
    }
    Random::InitState(chosenSeed);
    Log::Debug("random seed " + std::to_string(chosenSeed) + " (repeat with --seed)");

    ScriptRunner script;
    if (!scriptFile.empty()) {
        try {
            script.Load(scriptFile);
        } catch (const std::exception& e) {
            std::cerr << "tiltwing: " << e.what() << "\n";
            return 2;
        }
    }

    std::string dir = dataDir.empty() ? Settings::DefaultDirectory() : dataDir;
    // A file that cannot be opened is reported by the store itself.
    if (dir.empty()) {
        Log::Warning("settings: no data folder known; progress will not be kept");
    } else {
        Settings::Open(Settings::FileIn(dir));
    }

    if (!headless) {
        std::string error;
        Window::KeepFrames(!screenshot.empty()); // only a screenshot needs the frame read back
        // Linked programs from the last run: the driver skips compiling them.
        if (!dir.empty()) Shader::SetCacheFolder(dir + "/shader-cache");
        if (!Window::Open(width, height, "Tiltwing", &error)) {
            std::cerr << "tiltwing: cannot open the window (" << error << "); use --headless\n";
            Settings::Close();
            return 1;
        }
        // A recorded window starts from the input of a run without one: no tilt sensor.
        if (recorder) Input::SetAcceleration({0, 0, 0});
    }
    // Headless sound runs on the play clock, which game time advances: the null device plays in
    // wall-clock time, so whether a sound was still playing would depend on the machine's speed.
    // A recorded window is silent too: a sound card plays by the wall clock, which no replay repeats.
    if (headless || recorder) {
        AudioDevice::OpenSilent();
    } else {
        AudioDevice::Open(false);
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    Engine& engine = Engine::Get();
    // A recorded window advances like a headless run: loads finish in the frame they would there.
    engine.waitForBackgroundLoads = headless || recorder;
    using Clock = std::chrono::steady_clock;
    // For --status: a load holds the frames up from its start until its scene's first frame is
    // drawn (the frame after the load, when the scene's first-frame steps have run).
    // A background load still reading opens and closes a scope each frame: only a new scene counts.
    Clock::time_point loadBegan = started;
    const Scene* before = nullptr;
    bool loadApplied = false;
    bool backgroundLoad = false; // the last load scope brought no new scene: a background load may still read
    engine.sceneLoading = [&](bool on) {
        loading = on ? 1 : 0;
        if (on) {
            loadBegan = Clock::now();
            before = &engine.activeScene();
        } else {
            loadApplied = &engine.activeScene() != before;
            backgroundLoad = !loadApplied && engine.loadError().empty();
        }
    };
    int exitCode = 0;
    if (level) {
        GameManager::level = *level;
        // As if chosen in the menu: the level keeps its own pack's progress. A scene that cannot be
        // found is reported by the load below.
        try {
            LevelSelector::ChoosePackOf(SceneIndex::IndexOf(SceneIndex::Resolve(scene)));
        } catch (const LoadError&) {
        }
    }
    bool networked = hostPort || !connectTo.empty();
    if (networked && cli.count("--scene") == 0) scene = "drive";
    try {
        engine.LoadSceneNow(scene);
    } catch (const std::exception& e) {
        // A refused scene was logged by the engine already.
        if (engine.loadError() != e.what()) std::cerr << "tiltwing: " << e.what() << "\n";
        exitCode = 2;
    }
    NetPlay net;
    if (exitCode == 0 && networked) {
        std::string error;
        if (!(hostPort ? net.Host(*hostPort, error) : net.Join(connectTo, error))) {
            std::cerr << "tiltwing: " << error << "\n";
            exitCode = 2;
        }
    }

    bool windowClosed = false;
    engine.inputEvents = [&] {
        if (!headless && !Window::PumpEvents()) windowClosed = true;
        // Without a window nothing else lets the held throttle take in the frame's time.
        if (headless) DeviceInput::Apply();
        script.ApplyDue();
        if (recorder) recorder->Capture();
        UIEvents::Process();
    };
    if (recorder) script.onApplied = [&](const std::string& action, const nlohmann::json& step) { recorder->ScriptStep(action, step); };
    // A scene is first drawn once its first-frame steps have run, as at start-up: the frame that
    // loads it would draw the level without what those steps place, and cost a whole draw first.
    if (!headless) engine.render = [&] {
        if (!loadApplied) Window::Draw();
    };

    auto last = Clock::now(), paced = last;
    double nextStatus = 1.0;
    while (exitCode == 0 && !stopRequested && !windowClosed && !engine.quitRequested()) {
        if (frames && Time::frameCount() >= *frames) break;
        if (seconds && Time::unscaledTimeAsDouble() >= *seconds - 1e-9) break;
        double dt = 1.0 / 60.0;
        // A recorded window keeps the headless frame of 1/60 s, paced to the clock below.
        if (!headless && !recorder) {
            auto now = Clock::now();
            dt = std::chrono::duration<double>(now - last).count();
            last = now;
        }
        const bool firstOfScene = loadApplied;
        loadApplied = false;
        auto work = Clock::now();
        net.Poll();
        engine.Frame(dt);
        net.Flush();
        AudioDevice::Update(dt);
        FrameTimes::Add(std::chrono::duration<double>(Clock::now() - work).count(), Time::unscaledTimeAsDouble());
        if (headless && networked) {
            // Peers share real time, so a networked headless run keeps to it.
            paced += std::chrono::microseconds(1000000 / 60);
            std::this_thread::sleep_until(paced);
        }
        if (!headless) {
            // No faster than 120 frames a second: a menu should not spin a core at full speed.
            auto frameEnd = last + std::chrono::microseconds(1000000 / (recorder ? 60 : 120));
            if (recorder) last = Clock::now() > frameEnd ? Clock::now() : frameEnd;
            if (Clock::now() < frameEnd) std::this_thread::sleep_until(frameEnd);
        }
        if (!engine.loadError().empty()) exitCode = 2; // logged by the engine
        if (level && LevelManager::refusedLevel == *level) exitCode = 2; // logged by the level manager
        if (status && Time::frameCount() == 1) {
            // Start-up cost: window, GL, the scene and its first frame.
            std::cout << "first frame done after "
                      << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count() << " ms"
                      << std::endl;
        }
        if (status && firstOfScene && engine.loadError().empty()) {
            const Scene& now = engine.activeScene();
            std::cout << "scene " << now.buildIndex() << " " << now.name() << ": first frame "
                      << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - loadBegan).count()
                      << " ms after its load began" << std::endl;
        }
        while (status && Time::time() + 1e-6 >= nextStatus) {
            std::cout << StatusLine() << std::endl;
            nextStatus += 1.0;
        }
    }

    if (exitCode == 0) script.WarnUnrun();
    if (exitCode == 0 && !screenshot.empty()) {
        std::string error;
        if (!Window::SaveScreenshot(screenshot, &error)) {
            std::cerr << "tiltwing: --screenshot: " << error << "\n";
            exitCode = 1;
        }
    }
    if (exitCode == 0 && !dumpFile.empty() && !WriteDump(dumpFile)) exitCode = 1;
    if (recorder) {
        // Written however the run ended: a window closed by hand is the usual end of a recording.
        if (!recorder->Save()) {
            if (exitCode == 0) exitCode = 1;
        } else {
            Log::Info("recorded " + std::to_string(recorder->frames()) + " frames to " + recordFile + "; replay with --headless --frames " +
                      std::to_string(recorder->frames()) + " --script " + recordFile + " and the same --scene, --level and --seed");
        }
    }
    // A clean quit keeps the player's progress.
    Settings::Close();
    if (backgroundLoad) {
        // A background read blocked on its file (a pipe nobody writes) cannot be stopped, and the
        // engine's end would wait for it: everything is saved, so the program ends here.
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
    Engine::Reset();
    AudioDevice::Close();
    if (!headless) Window::Close();
    return exitCode;
}
