// Loading the city: laying it out from a seed, building its objects and colliders, and baking
// its navigation mesh on four threads (the load's goal is a bake of at most 300 ms).
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/core/core.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "world/city/city_builder.h"

namespace {

using namespace engine;

city::CitySettings Settings() {
    city::CitySettings settings;
    settings.seed = 1;
    return settings;
}

void BM_CityLayout(benchmark::State& state) {
    for (auto _ : state) {
        const city::CityLayout layout = city::GenerateCity(Settings());
        benchmark::DoNotOptimize(layout.buildings.data());
    }
    const city::CityLayout layout = city::GenerateCity(Settings());
    state.counters["side_m"] = layout.bounds.width();
    state.counters["buildings"] = static_cast<double>(layout.buildings.size());
}
BENCHMARK(BM_CityLayout)->Unit(benchmark::kMillisecond);

// A scene with physics and navigation and the city's objects in it.
struct CityScene {
    Scene scene;
    NavMeshWorld* world = nullptr;
    city::CityLayout layout = city::GenerateCity(Settings());
    CityScene() {
        Log::SetStderrEnabled(false);
        TimeState::Get().Reset();
        Random::Seed(7);
        scene.AddSystem<PhysicsWorld>(scene);
        world = &scene.AddSystem<NavMeshWorld>();
        world->bakeOnSceneLoad = false;
        world->SetAgentTypes({city::CityNavigationSettings()});
        world->bakeThreads = 4;
    }
};

void BM_CityBuild(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto city = std::make_unique<CityScene>();
        state.ResumeTiming();
        city::BuildCity(city->scene, city->layout);
        city->scene.Run(1, 1.0f / 60.0f);  // colliders join the physics world on their start
        state.PauseTiming();
        state.counters["objects"] = static_cast<double>(city->scene.objects().size());
        city.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CityBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CityBake(benchmark::State& state) {
    CityScene city;
    city::BuildCity(city.scene, city.layout);
    city.scene.Run(1, 1.0f / 60.0f);
    for (auto _ : state) {
        city.world->BakeWhereAgentsWalk(city.scene);
    }
    state.counters["bake_ms"] = city.world->lastBakeSeconds() * 1000.0;
    state.counters["tiles"] = city.world->TileCount();
    state.counters["polygons"] = city.world->PolygonCount();
}
BENCHMARK(BM_CityBake)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
