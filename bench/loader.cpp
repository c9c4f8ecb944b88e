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

// With `frames`, the loaded scene also runs that many frames: colliders join the physics at the
// first fixed step.
void Load(benchmark::State& state, const std::string& path, int frames = 0) {
    Log::SetQuiet(true);
    for (auto _ : state) {
        Engine::Reset();
        try {
            Engine::Get().LoadSceneNow(path);
            Engine::Get().RunFrames(frames);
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
// Many colliders on one object, loose and on a body: each used to search all its neighbours.
void ManyColliders(benchmark::State& state) {
    std::string colliders;
    for (int64_t i = 0; i < state.range(0); ++i) {
        colliders += std::string(i ? "," : "") + R"({"type": "BoxCollider", "center": [)" + std::to_string(2 * i) + ", 0, 0]}";
    }
    std::string body = state.range(1) ? R"({"type": "Rigidbody"},)" : "";
    Load(state, Write("tw-bench-colliders.json", R"({"objects": [{"name": "o", "components": [)" + body + colliders + "]}]}"), 3);
}
BENCHMARK(ManyColliders)->Args({2000, 0})->Args({8000, 0})->Args({2000, 1})->Args({8000, 1})->Unit(benchmark::kMillisecond);
} // namespace
BENCHMARK_MAIN();
