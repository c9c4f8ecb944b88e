// The frame cost of the garage and the levels, split into simulation, UI and drawing (shadows, scene,
// UI), on one, two and all cores.
// Run it headless, or under `xvfb-run -a build/bench/frame` for the drawn parts.
#include <sched.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>
#include <imgui.h>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIDraw.h"
#include "platform/window/Window.h"

using namespace tw;

namespace {
void LoadScene(int buildIndex) {
    Log::SetQuiet(true);
    Engine::Reset();
    Engine::Get().LoadSceneNow(buildIndex);
    Engine::Get().RunFrames(30); // past the screens' opening fades
}
void LoadGarage() { LoadScene(0); }

// Keeps the process, and the software rasteriser's threads, on the first `cores` allowed
// cores (0: all of them) until it goes out of scope.
class Cores {
public:
    explicit Cores(int cores) {
        sched_getaffinity(0, sizeof(saved_), &saved_);
        if (cores <= 0) return;
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < cores; ++cpu) {
            if (CPU_ISSET(cpu, &saved_)) {
                CPU_SET(cpu, &set);
                ++kept;
            }
        }
        sched_setaffinity(0, sizeof(set), &set);
        setenv("LP_NUM_THREADS", std::to_string(cores).c_str(), 1);
    }
    ~Cores() {
        sched_setaffinity(0, sizeof(saved_), &saved_);
        unsetenv("LP_NUM_THREADS");
    }

private:
    cpu_set_t saved_;
};

// Every hook, fixed step and routine of one frame; nothing drawn.
void Simulation(benchmark::State& state) {
    LoadGarage();
    for (auto _ : state) Engine::Get().Frame(1.0 / 60.0);
    Engine::Reset();
}
BENCHMARK(Simulation)->Unit(benchmark::kMicrosecond);

// Layout and ImGui draw lists of every canvas, without a GL context.
void UIDrawLists(benchmark::State& state) {
    LoadGarage();
    Canvas::SetScreenSize(1280, 720);
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1280, 720);
    unsigned char* pixels;
    int w, h;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    for (auto _ : state) {
        ImGui::NewFrame();
        UIDraw::Draw(*ImGui::GetBackgroundDrawList());
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
    }
    ImGui::DestroyContext();
    Engine::Reset();
}
BENCHMARK(UIDrawLists)->Unit(benchmark::kMicrosecond);

// The whole drawn frame in a 1280x720 window: the scene, the UI and the swap. Arguments: the
// scene's build index (0 the garage, 3 the airfield, 5 the city, the busiest), the cores (0 all)
// and whether the frame is kept. CPU time counts the rasteriser's threads too: on a busy
// machine it shows the work where the wall time shows the wait.
void Drawing(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    Cores cores(static_cast<int>(state.range(1)));
    // As the game plays (0), or kept for a screenshot and copied to the window (1).
    Window::KeepFrames(state.range(2) != 0);
    std::string error;
    if (!Window::Open(1280, 720, "bench", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    LoadScene(static_cast<int>(state.range(0)));
    for (auto _ : state) Window::Draw();
    state.counters["draws"] = Renderer::lastFrame().drawCalls;
    Engine::Reset();
    Window::Close();
    Window::KeepFrames(true);
}
BENCHMARK(Drawing)
    ->ArgsProduct({{0, 3, 5}, {1, 2, 0}, {0}})
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Drawing)
    ->Args({0, 2, 1})
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
// Where the drawn frame goes on two cores, at a quality level: the sun's shadow map, the rest of the
// scene, and the UI with the swap (the frame less the other two). Arguments: the scene's build index
// and the quality level (2 the default, 0 the lowest). The GPU is waited for after each part, so the
// total is a little above the Drawing figure.
void DrawingSplit(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    Cores cores(2);
    Window::KeepFrames(false);
    std::string error;
    if (!Window::Open(1280, 720, "bench", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    LoadScene(static_cast<int>(state.range(0)));
    int quality = QualitySettings::GetQualityLevel();
    QualitySettings::SetQualityLevel(static_cast<int>(state.range(1)));
    Renderer::SetTimed(true);
    double shadows = 0;
    double scene = 0;
    double total = 0;
    int maps = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        Window::Draw();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        shadows += Renderer::lastFrame().shadowMs;
        scene += Renderer::lastFrame().sceneMs;
        maps += Renderer::lastFrame().shadowMaps;
    }
    auto n = static_cast<double>(state.iterations());
    state.counters["shadow_ms"] = shadows / n;
    state.counters["scene_ms"] = scene / n;
    state.counters["ui_swap_ms"] = (total - shadows - scene) / n;
    state.counters["casters"] = Renderer::lastFrame().shadowCasters;
    // Under a still camera with nothing moving the sun's map is kept: the share of frames that drew it.
    state.counters["maps_drawn"] = maps / n;
    state.counters["draws"] = Renderer::lastFrame().drawCalls;
    state.counters["triangles"] = Renderer::lastFrame().triangles;
    state.counters["particles"] = Renderer::lastFrame().particles;
    state.counters["cameras"] = Renderer::lastFrame().cameras;
    Renderer::SetTimed(false);
    QualitySettings::SetQualityLevel(quality);
    Engine::Reset();
    Window::Close();
    Window::KeepFrames(true);
}
BENCHMARK(DrawingSplit)
    ->ArgsProduct({{0, 3, 5}, {2, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A level load in a window as the game does it: the scene built, woken and drawn once.
void LoadDrawn(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    Window::KeepFrames(false);
    std::string error;
    if (!Window::Open(1280, 720, "bench", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    LoadGarage();
    Window::Draw();
    for (auto _ : state) {
        Engine::Get().LoadSceneNow(static_cast<int>(state.range(0)));
        Engine::Get().Frame(1.0 / 60.0);
        Window::Draw();
    }
    Engine::Reset();
    Window::Close();
    Window::KeepFrames(true);
}
BENCHMARK(LoadDrawn)->Arg(1)->Arg(2)->Arg(3)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
