// Scene files of hostile shapes: loading stays linear in the file's size.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneLoader.h"
#include "platform/log/Log.h"

using namespace tw;

namespace {
std::string Write(const std::string& name, const std::string& text) {
    std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream(path) << text;
    return path;
}

void Load(benchmark::State& state, const std::string& path) {
    Log::SetQuiet(true);
    for (auto _ : state) {
        Engine::Reset();
        try {
            Engine::Get().LoadSceneNow(path);
        } catch (const LoadError&) {
        }
    }
    Engine::Reset();
    std::filesystem::remove(path);
}

// Children nested as deep as a scene may go.
void DeepChildren(benchmark::State& state) {
    std::string o = R"({"name": "c"})";
    for (int64_t i = 0; i < state.range(0); ++i) o = R"({"name": "c", "children": [)" + o + "]}";
    Load(state, Write("tw-bench-deep.json", R"({"objects": [)" + o + "]}"));
}
BENCHMARK(DeepChildren)->Arg(50)->Arg(95)->Unit(benchmark::kMicrosecond);

// Many root objects: each used to be searched for among all the others.
void WideScene(benchmark::State& state) {
    std::string objects;
    for (int64_t i = 0; i < state.range(0); ++i) objects += std::string(i ? "," : "") + R"({"name": "o", "position": [1, 0, 0]})";
    Load(state, Write("tw-bench-wide.json", R"({"objects": [)" + objects + "]}"));
}
BENCHMARK(WideScene)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Far too deep: refused while parsing, whatever the depth.
void RefusedNesting(benchmark::State& state) {
    Load(state, Write("tw-bench-nest.json", R"({"objects": [{"name": "a", "position": )" +
                                                std::string(static_cast<size_t>(state.range(0)), '[') +
                                                std::string(static_cast<size_t>(state.range(0)), ']') + "}]}"));
}
BENCHMARK(RefusedNesting)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
} // namespace
BENCHMARK_MAIN();
