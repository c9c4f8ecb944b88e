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

// Components that only hold data or answer events: most of a scene's components.
class Idle : public Behaviour {};

void AddObjects(int64_t count, int idlePerObject) {
    for (int64_t i = 0; i < count; ++i) {
        GameObject* go = GameObject::Create("o");
        for (int k = 0; k < idlePerObject; ++k) go->AddComponent<Idle>();
        go->AddComponent<Spinner>();
    }
}

// One updating component an object; with three idle ones beside it on each object (second argument).
void FrameWithObjects(benchmark::State& state) {
    Engine::Reset();
    AddObjects(state.range(0), static_cast<int>(state.range(1)));
    Engine::Get().RunFrames(2);
    for (auto _ : state) {
        Engine::Get().Frame(1.0 / 60.0);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Engine::Reset();
}
BENCHMARK(FrameWithObjects)->ArgsProduct({{1000, 10000}, {0, 3}})->Unit(benchmark::kMicrosecond);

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
