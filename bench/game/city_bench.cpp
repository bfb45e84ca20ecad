// The city as the game runs it: loading it (layout, objects, vehicles, agents and the
// navigation bake), a headless frame of its simulation with the city's own agents, vehicles
// and traffic, and with a crowd of 200 agents, 40 pedestrians and 20 cars in traffic, and
// that crowded frame drawn from the player's camera at 1280 x 720 at each quality level.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "ai/core/tarvix_ai.h"
#include "game/game_scenes.h"
#include "game/headless_runner.h"
#include "platform/core/core.h"
#include "platform/core/scene_file.h"
#include "platform/core/template.h"
#include "platform/navigation/navigation.h"
#include "platform/render/offscreen_context.h"
#include "platform/render/quality.h"
#include "platform/render/render_system.h"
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

constexpr float kCrowdAround = 50.0f;  // metres round the player the pedestrians start within
constexpr int kCrowdCars = 20;

// Agents of the guard template at random mesh points, and pedestrians at those near the
// player, where they stay (they leave once far from the camera).
void AddCrowd(Scene& scene, int agents, int pedestrians) {
    std::shared_ptr<Template> guard = Template::FromFile("templates/agent.json");
    std::shared_ptr<Template> walker = Template::FromFile("templates/pedestrian.json");
    NavMeshWorld& nav = *scene.GetSystem<NavMeshWorld>();
    const Vector3 player = scene.Find("Player")->transform().position();
    int walkers = 0;
    for (int draw = 0; draw < 20000 && (agents > 0 || walkers < pedestrians); ++draw) {
        NavMeshHit hit;
        if (!nav.RandomPoint(hit, NavMeshAreas::kAllAreas)) {
            continue;
        }
        const Quaternion facing = Quaternion::Euler(0, Random::Range(0.0f, 360.0f), 0);
        if (agents > 0) {
            guard->Instantiate(scene, hit.position, facing);
            --agents;
        } else if (Vector3::Distance(hit.position, player) < kCrowdAround) {
            walker->Instantiate(scene, hit.position, facing);
            ++walkers;
        }
    }
}

// Traffic up to `cars` at once, on the lanes that start within the traffic's reach of the
// player, nearest first.
void FillTraffic(Scene& scene, int cars) {
    auto& traffic = *scene.FindObjectOfType<city::CityTraffic>();
    traffic.maxCars = cars;
    const Vector3 player = scene.Find("Player")->transform().position();
    const auto& lanes = traffic.layout().lanes;
    for (size_t lane = 0; lane < lanes.size() && traffic.DrivingCount() < cars; ++lane) {
        if (Vector3::Distance(lanes[lane].from, player) < traffic.removeDistance * 0.8f) {
            traffic.SpawnOn(static_cast<int>(lane));
        }
    }
}

// Loads the city, with the crowd when asked, and runs it until traffic fills up and the
// agents settle. False (the benchmark skipped) when the city does not load.
bool StartCity(benchmark::State& state, CityRun& run, bool crowd) {
    if (!run.scene.LoadSceneNow(1)) {
        state.SkipWithError("the city did not load");
        return false;
    }
    run.scene.Run(1, kFrame);
    if (crowd) {
        AddCrowd(run.scene, 200, 40);
        FillTraffic(run.scene, kCrowdCars);
    }
    run.scene.Run(600, kFrame);
    return true;
}

void CountCrowd(benchmark::State& state, CityRun& run) {
    state.counters["objects"] = static_cast<double>(run.scene.objects().size());
    state.counters["agents"] = static_cast<double>(run.scene.FindObjectsOfType<TarvixAI>().size());
    state.counters["pedestrians"] =
        static_cast<double>(run.scene.FindObjectsOfType<Pedestrian>().size());
    state.counters["cars"] =
        static_cast<double>(run.scene.FindObjectOfType<city::CityTraffic>()->DrivingCount());
}

void RunCityFrames(benchmark::State& state, bool crowd) {
    CityRun run;
    if (!StartCity(state, run, crowd)) {
        return;
    }
    for (auto _ : state) {
        run.scene.Step(kFrame);
    }
    CountCrowd(state, run);
}

void BM_CityFrame(benchmark::State& state) {
    RunCityFrames(state, false);
}
void BM_CityFrameCrowd(benchmark::State& state) {
    RunCityFrames(state, true);
}
BENCHMARK(BM_CityFrame)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_CityFrameCrowd)->Unit(benchmark::kMillisecond)->Iterations(300);

// Notes when the frame's drawing starts: added before the render system, its Render runs
// just before the renderer's, after every simulation step of the frame.
struct DrawingStartProbe : System {
    std::chrono::steady_clock::time_point at;
    void Render(Scene&) override { at = std::chrono::steady_clock::now(); }
};

double MillisecondsBetween(std::chrono::steady_clock::time_point from,
                           std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The crowded city drawn each frame at quality level range(0) (0 Low, 1 Medium, 2 High), with
// the sun's shadows when range(1) is 1. Per frame: the simulation's CPU (the frame up to its
// drawing), the renderer's own CPU (the Render call less the calls that hand work to the software
// rasteriser, as bench/render measures it), and the draw calls (the most in a frame). The
// benchmark's time is the whole frame with glFinish, the rasteriser's work included.
void BM_CityFrameDrawn(benchmark::State& state) {
    std::string error;
    static std::unique_ptr<OffscreenContext> context = OffscreenContext::Create(error);
    if (!context) {
        state.SkipWithError(("no OpenGL context: " + error).c_str());
        return;
    }
    context->MakeCurrent();
    CityRun run;
    auto& probe = run.scene.AddSystem<DrawingStartProbe>();
    auto& renderer = run.scene.AddSystem<RenderSystem>(1280, 720);
    if (!StartCity(state, run, true)) {
        return;
    }
    const std::vector<QualityLevel> levels = QualitySettings::levels();
    std::vector<QualityLevel> measured = levels;
    measured[state.range(0)].shadows = state.range(1) == 1;
    QualitySettings::SetLevels(measured);
    QualitySettings::SetQualityLevel(static_cast<int>(state.range(0)));
    run.scene.SetRendering(true);
    run.scene.Step(kFrame);
    double simulation = 0, ours = 0, submits = 0;
    int drawCalls = 0, frames = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        run.scene.Step(kFrame);
        renderer.WaitForGpu();
        const RenderStats& stats = renderer.stats();
        simulation += MillisecondsBetween(start, probe.at);
        ours += stats.frameMilliseconds - stats.submitMilliseconds;
        submits += stats.submitMilliseconds;
        drawCalls = std::max(drawCalls, stats.drawCalls);
        ++frames;
    }
    run.scene.SetRendering(false);
    QualitySettings::SetLevels(levels);
    QualitySettings::SetQualityLevel(1);
    CountCrowd(state, run);
    state.counters["simulation_ms"] = simulation / frames;
    state.counters["render_our_cpu_ms"] = ours / frames;
    state.counters["in_gpu_calls_ms"] = submits / frames;
    state.counters["draw_calls_max"] = drawCalls;
    state.counters["triangles"] = renderer.stats().triangles;
}
BENCHMARK(BM_CityFrameDrawn)
    ->Unit(benchmark::kMillisecond)
    ->ArgNames({"quality", "shadows"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Iterations(60);

}  // namespace
