// The engine's own overhead floor: 10,000 objects with 3 components each, stepped headless.
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/core/core.h"

namespace {

// A component whose update does the least possible real work, so the figure is dispatch cost.
class Counter : public engine::Component {
    SANDBOX_COMPONENT(Counter, engine::Component)

  public:
    int updates = 0;
    void OnUpdate() override { ++updates; }
};

constexpr int kObjects = 10000;
constexpr int kComponentsPerObject = 3;
constexpr int kFrames = 1000;

void BM_ComponentUpdates(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    engine::TimeState::Get().Reset();
    engine::Random::Seed(1);
    engine::Scene scene;
    for (int i = 0; i < kObjects; ++i) {
        engine::GameObject& object = scene.CreateObject("object");
        for (int c = 0; c < kComponentsPerObject; ++c) {
            object.AddComponent<Counter>();
        }
    }
    scene.Step(1.0f / 60.0f);
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int frame = 0; frame < kFrames; ++frame) {
            scene.Step(1.0f / 60.0f);
        }
    }
    const double nanoseconds =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - started)
            .count();
    // Each frame calls update and late update on every component, and fixed update on
    // 50 of every 60 frames.
    const double frames = static_cast<double>(state.iterations()) * kFrames;
    state.counters["ns_per_component_frame"] =
        nanoseconds / (frames * kObjects * kComponentsPerObject);
    state.counters["ms_per_frame"] = nanoseconds / frames / 1e6;
}
BENCHMARK(BM_ComponentUpdates)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CreateAndDestroy(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    engine::TimeState::Get().Reset();
    engine::Scene scene;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            engine::GameObject& object = scene.CreateObject("object");
            object.AddComponent<Counter>();
            scene.Destroy(object);
        }
        scene.Step(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_CreateAndDestroy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
