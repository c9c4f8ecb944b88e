// The frame cost of the garage, split into simulation, UI and drawing.
// Run it headless, or under `xvfb-run -a build/bench/frame` for the drawn parts.
#include <sched.h>

#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>
#include <imgui.h>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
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
// scene's build index (0 the garage, 1 the drive, 3 the airfield, the busiest), the cores (0
// all) and whether the frame is kept. CPU time counts the rasteriser's threads too: on a busy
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
    ->ArgsProduct({{0, 1, 3}, {1, 2, 0}, {1, 0}})
    ->UseRealTime()
    ->MeasureProcessCPUTime()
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
