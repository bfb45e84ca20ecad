// The city as the game runs it, headless: loading it (layout, objects, vehicles, agents and
// the navigation bake), and a frame of its simulation with the city's own agents, vehicles
// and traffic, and with a crowd of 200 agents, 40 pedestrians and 20 cars in traffic.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "ai/core/tarvix_ai.h"
#include "game/game_scenes.h"
#include "game/headless_runner.h"
#include "platform/core/core.h"
#include "platform/core/scene_file.h"
#include "platform/core/template.h"
#include "platform/navigation/navigation.h"
#include "world/city/city_traffic.h"
#include "world/pedestrian.h"

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 60.0f;

struct CityRun {
    Scene scene;
    CityRun() {
        game::StartFreshRun(7);
        Log::SetStderrEnabled(false);
        SceneFile::SetDataRoot(PLAYGROUND_DATA_DIR);
        game::RegisterScenes();
        game::InstallSystems(scene, /*windowed=*/false);
    }
    ~CityRun() { Log::SetStderrEnabled(true); }
};

void BM_CityLoad(benchmark::State& state) {
    double bakeMs = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<CityRun>();
        state.ResumeTiming();
        run->scene.LoadSceneNow(1);
        run->scene.Run(1, kFrame);  // the bake the agents ask for runs by the first frame
        state.PauseTiming();
        bakeMs = run->scene.GetSystem<NavMeshWorld>()->lastBakeSeconds() * 1000.0;
        state.counters["objects"] = static_cast<double>(run->scene.objects().size());
        run.reset();
        state.ResumeTiming();
    }
    state.counters["bake_ms"] = bakeMs;
}
BENCHMARK(BM_CityLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

// Agents of the guard template at random mesh points, pedestrians on the pavements.
void AddCrowd(Scene& scene, int agents, int pedestrians) {
    std::shared_ptr<Template> guard = Template::FromFile("templates/agent.json");
    std::shared_ptr<Template> walker = Template::FromFile("templates/pedestrian.json");
    NavMeshWorld& nav = *scene.GetSystem<NavMeshWorld>();
    for (int i = 0; i < agents + pedestrians; ++i) {
        NavMeshHit hit;
        if (!nav.RandomPoint(hit, NavMeshAreas::kAllAreas)) {
            continue;
        }
        const Template& kind = i < agents ? *guard : *walker;
        kind.Instantiate(scene, hit.position, Quaternion::Euler(0, Random::Range(0.0f, 360.0f), 0));
    }
}

void RunCityFrames(benchmark::State& state, bool crowd) {
    CityRun run;
    if (!run.scene.LoadSceneNow(1)) {
        state.SkipWithError("the city did not load");
        return;
    }
    run.scene.Run(1, kFrame);
    if (crowd) {
        AddCrowd(run.scene, 200, 40);
        run.scene.FindObjectOfType<city::CityTraffic>()->maxCars = 20;
    }
    run.scene.Run(600, kFrame);  // traffic fills up, agents settle
    for (auto _ : state) {
        run.scene.Step(kFrame);
    }
    state.counters["objects"] = static_cast<double>(run.scene.objects().size());
    state.counters["agents"] = static_cast<double>(run.scene.FindObjectsOfType<TarvixAI>().size());
    state.counters["pedestrians"] =
        static_cast<double>(run.scene.FindObjectsOfType<Pedestrian>().size());
    state.counters["cars"] =
        static_cast<double>(run.scene.FindObjectOfType<city::CityTraffic>()->DrivingCount());
}

void BM_CityFrame(benchmark::State& state) {
    RunCityFrames(state, false);
}
void BM_CityFrameCrowd(benchmark::State& state) {
    RunCityFrames(state, true);
}
BENCHMARK(BM_CityFrame)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_CityFrameCrowd)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
