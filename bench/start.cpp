// The windowed game's start-up: from starting the program to the garage's first presented frame
// (timed from outside, the program's loading and linking included), and a level load (the city,
// chosen in the garage's menus: from the load's start to the level's first frame, as the program
// reports it with --status).
//
// Runs the program on the X display in $DISPLAY: `xvfb-run -a build/bench/start`, pinned with
// taskset as wanted. Each program gets a data folder of its own, warmed by one uncounted run (so
// caches are as a returning player has them). With --vs, the two programs run in turn, A B A B,
// and the ratio A/B is taken pair by pair, so the machine's drift lands on both sides.
//
// Usage: start [--runs N] [--vs PROGRAM_B] [PROGRAM_A]   (A defaults to the tiltwing built here)
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Play, the city pack, its first level: the clicks the combat scenario makes.
const char* kCityScript = R"([ { "frame": 60, "click": "Canvas/Main/Play" },
  { "frame": 90, "click": "Canvas/LevelsMenu/Packs/City" },
  { "frame": 120, "click": "Canvas/LevelList/Scroll/Levels/Level1" } ])";

struct Run {
    double firstFrame = -1; // (ms) from the start of the program to the line that reports the garage's first frame
    double levelLoad = -1;  // (ms) as the program reports the city's load
};

// Starts `program` with `args` and hands each line it prints to `onLine` with the time since the
// start, until onLine says it was the last one wanted (the program is then ended) or it exits.
template <class OnLine>
bool RunProgram(const std::string& program, const std::vector<std::string>& args, OnLine onLine) {
    int out[2];
    if (pipe(out) != 0) return false;
    const auto started = Clock::now();
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        dup2(out[1], 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        close(out[0]);
        std::vector<char*> argv;
        std::vector<std::string> all = args;
        all.insert(all.begin(), program);
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    FILE* in = fdopen(out[0], "r");
    char line[4096];
    bool stopped = false;
    while (!stopped && std::fgets(line, sizeof(line), in)) {
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        if (onLine(std::string(line), ms)) {
            kill(pid, SIGTERM);
            stopped = true;
        }
    }
    std::fclose(in);
    int status = 0;
    waitpid(pid, &status, 0);
    return stopped || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

Run Once(const std::string& program, const fs::path& data, const fs::path& script) {
    Run r;
    RunProgram(program, {"--status", "--frames", "1", "--data-dir", data.string()}, [&](const std::string& line, double ms) {
        if (line.rfind("first frame done after", 0) == 0) r.firstFrame = ms;
        return r.firstFrame >= 0;
    });
    RunProgram(program, {"--status", "--frames", "600", "--script", script.string(), "--data-dir", data.string()},
               [&](const std::string& line, double) {
                   const std::string city = "scene 5 city: first frame ";
                   if (line.rfind(city, 0) == 0) r.levelLoad = std::atof(line.c_str() + city.size());
                   // A program that does not report loads has said nothing by the city's first status line.
                   return r.levelLoad >= 0 || line.rfind("scene 5 city, frame", 0) == 0;
               });
    return r;
}

struct Spread {
    double min, median, max;
};

Spread Of(std::vector<double> v) {
    if (v.empty()) return {-1, -1, -1};
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {v.front(), median, v.back()};
}

void Print(const char* what, const char* unit, const Spread& s) {
    std::printf("  %-34s median %8.3f %s   (min %.3f, max %.3f)\n", what, s.median, unit, s.min, s.max);
}
} // namespace

int main(int argc, char** argv) {
    int runs = 9;
    std::string a = TW_BINARY;
    std::optional<std::string> b;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--vs" && i + 1 < argc) {
            b = argv[++i];
        } else if (!arg.empty() && arg[0] != '-') {
            a = arg;
        } else {
            std::fprintf(stderr, "usage: start [--runs N] [--vs PROGRAM_B] [PROGRAM_A]\n");
            return 2;
        }
    }
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "start: no X display; run it as xvfb-run -a %s\n", argv[0]);
        return 2;
    }
    fs::path dir = fs::temp_directory_path() / ("tw-bench-start-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path script = dir / "city.json";
    std::ofstream(script) << kCityScript;
    std::vector<std::string> programs = {a};
    if (b) programs.push_back(*b);
    std::vector<std::vector<Run>> results(programs.size());
    for (int i = -1; i < runs; ++i) {
        for (size_t p = 0; p < programs.size(); ++p) {
            Run r = Once(programs[p], dir / ("data" + std::to_string(p)), script);
            if (i >= 0) results[p].push_back(r);
        }
    }
    for (size_t p = 0; p < programs.size(); ++p) {
        std::vector<double> first, level;
        for (const Run& r : results[p]) {
            if (r.firstFrame >= 0) first.push_back(r.firstFrame);
            if (r.levelLoad >= 0) level.push_back(r.levelLoad);
        }
        std::printf("%s %s (%zu of %d runs reported)\n", p == 0 ? "A" : "B", programs[p].c_str(), first.size(), runs);
        Print("garage's first frame from start", "ms", Of(first));
        Print("city load to its first frame", "ms", Of(level));
    }
    if (b) {
        std::vector<double> first, level;
        for (int i = 0; i < runs; ++i) {
            const Run& ra = results[0][static_cast<size_t>(i)];
            const Run& rb = results[1][static_cast<size_t>(i)];
            if (ra.firstFrame > 0 && rb.firstFrame > 0) first.push_back(ra.firstFrame / rb.firstFrame);
            if (ra.levelLoad > 0 && rb.levelLoad > 0) level.push_back(ra.levelLoad / rb.levelLoad);
        }
        std::printf("A/B, pair by pair\n");
        Print("garage's first frame", "", Of(first));
        Print("city load", "", Of(level));
    }
    fs::remove_all(dir);
    return 0;
}
