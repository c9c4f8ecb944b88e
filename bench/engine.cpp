// The cost of one frame with many updating objects, and the garage's load time.
#include <benchmark/benchmark.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"
#include "platform/log/Log.h"

using namespace tw;

namespace {
// A typical small behaviour: reads its transform and moves a little every frame.
class Spinner : public Behaviour {
public:
    void Update() override {
        Transform& t = gameObject()->transform();
        t.setLocalPosition(t.localPosition() + Vector3(0, 0, speed * 0.001f));
    }
    float speed = 1; // (m/s)
};

void FrameWithObjects(benchmark::State& state) {
    Engine::Reset();
    for (int64_t i = 0; i < state.range(0); ++i) {
        GameObject::Create("o")->AddComponent<Spinner>();
    }
    Engine::Get().RunFrames(2);
    for (auto _ : state) {
        Engine::Get().Frame(1.0 / 60.0);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Engine::Reset();
}
BENCHMARK(FrameWithObjects)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Destroying many objects in one frame (wrecks, debris, a scene unload) stays linear.
void DestroyInOneFrame(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Engine::Reset();
        std::vector<GameObject*> objects;
        for (int64_t i = 0; i < state.range(0); ++i) {
            GameObject* go = GameObject::Create("o");
            go->AddComponent<Spinner>();
            objects.push_back(go);
        }
        Engine::Get().RunFrames(1);
        state.ResumeTiming();
        for (GameObject* go : objects) Destroy(go);
        Engine::Get().Frame(1.0 / 60.0);
    }
    Engine::Reset();
}
BENCHMARK(DestroyInOneFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void LoadGarage(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine::Reset();
    for (auto _ : state) {
        Engine::Get().LoadSceneNow(0);
    }
    Engine::Reset();
}
BENCHMARK(LoadGarage)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
