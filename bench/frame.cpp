// The frame cost of the garage, split into simulation, UI and drawing.
// Run it headless, or under `xvfb-run -a build/bench/frame` for the drawn parts.
#include <cstdlib>

#include <benchmark/benchmark.h>
#include <imgui.h>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIDraw.h"
#include "platform/window/Window.h"

using namespace tw;

namespace {
void LoadGarage() {
    Log::SetQuiet(true);
    Engine::Reset();
    Engine::Get().LoadSceneNow(0);
    Engine::Get().RunFrames(30); // past the screens' opening fades
}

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

// The whole drawn frame in a 1280x720 window: the scene, the UI and the swap.
void Drawing(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    std::string error;
    if (!Window::Open(1280, 720, "bench", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    LoadGarage();
    for (auto _ : state) Window::Draw();
    Engine::Reset();
    Window::Close();
}
BENCHMARK(Drawing)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
