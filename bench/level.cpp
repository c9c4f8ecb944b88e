// A whole level played headless on one core: the city with its rivals, its enemy planes, the
// bombs they drop and the boat, and how many times faster than real time it runs. Then a few more
// of each, and ten times as many: what one more costs per game second, and whether that cost
// holds as their number grows tenfold (linear: a ratio near 1).
//
// Each figure is the median of a few runs, CPU time of the process pinned to one core.
// Argument: the number of runs per figure (default 5).
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/log/Log.h"

using namespace tw;

namespace {
constexpr int City = 5;            // build index of the city
constexpr double Frame = 1.0 / 60; // (s) a headless frame
constexpr int WarmFrames = 120;    // past the opening, every AI running
constexpr int TimedFrames = 600;   // (10 s of game) bombers drop every 5 s

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The first core this process may use, and only that one.
void PinToOneCore() {
    cpu_set_t allowed, one;
    sched_getaffinity(0, sizeof(allowed), &allowed);
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &one);
            std::printf("pinned to core %d\n", cpu);
            break;
        }
    }
    sched_setaffinity(0, sizeof(one), &one);
}

// Copies of a scene object or template, `count` of them, placed by `where` (copy index).
struct Kind {
    std::string name;   // as printed
    std::string source; // object path, or "templates/Name"
    int step;           // extra copies at the first count; ten times as many at the second
    std::function<Vector3(int)> where;
};

GameObject* Source(const std::string& path) {
    const std::string prefix = "templates/";
    if (path.rfind(prefix, 0) == 0) return Engine::Get().activeScene().FindTemplate(path.substr(prefix.size()));
    return GameObject::Find(path);
}

// (s) CPU per game second of the city with `extra` more of `kind`.
double CostPerGameSecond(const Kind* kind, int extra) {
    Engine::Reset();
    Random::InitState(Random::kDefaultSeed);
    Engine::Get().waitForBackgroundLoads = true;
    Engine::Get().LoadSceneNow(City);
    if (kind && extra > 0) {
        GameObject* source = Source(kind->source);
        if (!source) {
            std::fprintf(stderr, "level: no %s in the city\n", kind->source.c_str());
            std::exit(1);
        }
        for (int i = 0; i < extra; ++i) {
            GameObject* copy = Instantiate(*source, kind->where(i), source->transform().rotation());
            copy->SetActive(true);
        }
    }
    Engine::Get().RunFrames(WarmFrames);
    double t0 = CpuSeconds();
    Engine::Get().RunFrames(TimedFrames);
    return (CpuSeconds() - t0) / (TimedFrames * Frame);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Measure(const Kind* kind, int extra, int runs) {
    std::vector<double> v;
    for (int r = 0; r < runs; ++r) v.push_back(CostPerGameSecond(kind, extra));
    return Median(v);
}

// Street crossings 50 m apart, away from the player's start and the basin.
Vector3 Crossing(int i) {
    std::vector<Vector3> spots;
    for (int x = -200; x <= 200; x += 50) {
        for (int z = -200; z <= 200; z += 50) {
            bool start = x == 0 && z == 0, basin = x == 100 && z < 0 && z > -150;
            if (!start && !basin) spots.push_back({static_cast<float>(x), 0.05f, static_cast<float>(z)});
        }
    }
    Vector3 p = spots[static_cast<size_t>(i) % spots.size()];
    return p + Vector3(0, 0, 8.0f * static_cast<float>(i / static_cast<int>(spots.size()))); // then along the street
}
} // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    Log::SetQuiet(true);
    AudioDevice::OpenSilent();
    PinToOneCore();

    std::vector<Kind> kinds = {
        {"rivals", "Rival1", 5, Crossing},
        {"enemy planes", "Bomber1", 5,
         [](int i) { return Vector3(-300.0f + 12.0f * static_cast<float>(i), 130.0f + 3.0f * static_cast<float>(i), -40.0f); }},
        // Dropped from high enough to be still falling when the timed frames end.
        {"bombs", "templates/Bomb", 50,
         [](int i) { return Vector3(-200.0f + 4.0f * static_cast<float>(i % 100), 2500.0f, 60.0f + 4.0f * static_cast<float>(i / 100)); }},
        // In the basin: ten across, 7 m apart, rows 6.5 m apart northwards.
        {"floating boats", "Boat", 10,
         [](int i) { return Vector3(66.0f + 7.0f * static_cast<float>(i % 10), -0.6f, -106.0f + 6.5f * static_cast<float>(i / 10)); }},
    };

    double base = Measure(nullptr, 0, runs);
    std::printf("the city as shipped (3 rivals, 2 bombers and their bombs, 1 boat, the player's car):\n");
    std::printf("  %.1f ms CPU per game second: %.0fx real time (goal: 500x)\n", base * 1e3, 1 / base);
    std::printf("one more of each (CPU per game second), at the first count and at ten times it:\n");
    std::fflush(stdout);
    for (const Kind& k : kinds) {
        double few = Measure(&k, k.step, runs), many = Measure(&k, 10 * k.step, runs);
        double each = (few - base) / k.step, eachMany = (many - base) / (10 * k.step);
        std::printf("  %-15s +%-3d %7.1f us each (%4.0fx real time)   +%-4d %7.1f us each (%4.0fx)   ratio %.2f\n",
                    k.name.c_str(), k.step, each * 1e6, 1 / few, 10 * k.step, eachMany * 1e6, 1 / many,
                    each > 0 ? eachMany / each : 0.0);
        std::fflush(stdout);
    }
    Engine::Reset();
    return 0;
}
