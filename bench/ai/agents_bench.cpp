// Patrolling agents with vision in a city-sized scene: ms per frame, beside the raw floor of
// the platform queries those agents ask for (paths, mesh moves, overlaps, sight rays), timed
// alone on the same agents in the same run.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>
#include <vector>

#include "ai/behaviours/normal_state_behaviour.h"
#include "ai/core/tarvix_ai.h"
#include "platform/animation/animation.h"
#include "platform/core/core.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kHostileLayer = 8;
constexpr int kAgentLayer = 9;
constexpr int kTargets = 40;
constexpr int kWarmupFrames = 60;
constexpr int kTimedFrames = 120;

using engine::Vector3;

// 200 x 200 m of ground with a 10 x 10 grid of buildings, agents on random mesh points and
// hostile targets scattered between the buildings.
struct City {
    engine::Scene scene;
    engine::NavMeshWorld* nav = nullptr;
    std::vector<TarvixAI*> agents;

    explicit City(int agentCount) {
        engine::Log::SetStderrEnabled(false);
        engine::TimeState::Get().Reset();
        engine::Random::Seed(42);
        scene.AddSystem<engine::PhysicsWorld>();
        nav = &scene.AddSystem<engine::NavMeshWorld>();
        scene.AddSystem<engine::AnimationSystem>();
        nav->bakeOnSceneLoad = false;
        Box({0, -0.5f, 0}, {200, 1, 200});
        for (int i = 0; i < 10; ++i) {
            for (int j = 0; j < 10; ++j) {
                const float height = engine::Random::Range(6.0f, 30.0f);
                Box({-90.0f + i * 20.0f, height / 2, -90.0f + j * 20.0f}, {10, height, 10});
            }
        }
        nav->BakeFromScene(scene);
        auto controller = std::make_shared<engine::AnimatorController>("BenchAgent");
        controller->AddLayer("Base");
        controller->AddState(0, "Idle", nullptr);
        controller->AddState(0, "Walk", nullptr);
        for (int i = 0; i < kTargets; ++i) {
            MakeTarget(RandomMeshPoint());
        }
        for (int i = 0; i < agentCount; ++i) {
            agents.push_back(&MakeAgent(RandomMeshPoint(), controller));
        }
    }

    void Box(const Vector3& center, const Vector3& size) {
        engine::GameObject& object = scene.CreateObject("Block");
        object.transform().SetPosition(center);
        object.AddComponent<engine::BoxCollider>().SetSize(size);
    }
    Vector3 RandomMeshPoint() {
        engine::NavMeshHit hit;
        nav->RandomPoint(hit, engine::NavMeshAreas::kAllAreas);
        return hit.position;
    }
    void MakeTarget(const Vector3& at) {
        engine::GameObject& object = scene.CreateObject("Player");
        object.SetTag("Player");
        object.SetLayer(kHostileLayer);
        object.transform().SetPosition(at);
        object.AddComponent<engine::Rigidbody>().SetKinematic(true);
        auto& capsule = object.AddComponent<engine::CapsuleCollider>();
        capsule.SetCenter({0, 0.9f, 0});
        capsule.SetHeight(1.8f);
        capsule.SetRadius(0.3f);
    }
    TarvixAI& MakeAgent(const Vector3& at, std::shared_ptr<engine::AnimatorController> controller) {
        engine::GameObject& object = scene.CreateObject("Agent");
        object.SetLayer(kAgentLayer);
        object.transform().SetPosition(at);
        TarvixAI& agent = object.AddComponent<TarvixAI>();
        object.AddComponent<engine::NavMeshAgent>();
        auto& capsule = object.AddComponent<engine::CapsuleCollider>();
        capsule.SetCenter({0, 0.9f, 0});
        object.AddComponent<engine::Animator>().controller = controller;
        auto& patrol = object.AddComponent<TarvixAISpace::NormalStateBehaviour>();
        patrol.moveAnim = "Walk";
        patrol.idleAnim = {"Idle"};
        patrol.idleTime = {0.5f, 1.0f};
        agent.normalStateBehaviour = &patrol;
        agent.useNormalStateOnAwake = true;
        agent.waypoints.randomize = true;
        agent.waypoints.randomizeRadius = 20.0f;
        agent.vision.hostileTags = {"Player"};
        agent.vision.hostileAndAlertLayers = engine::LayerMask::Of(kHostileLayer);
        agent.vision.layersToDetect = engine::LayerMask::Of(0);
        // Agents keep patrolling whatever they see: the figure is the patrol-with-vision cost.
        agent.friendly = false;
        return agent;
    }
};

double Milliseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

// The platform calls one agent makes in one frame, without the agent: while walking, the two
// ground checks and the path of MoveTo and the move along the mesh; and on its pulse frame the
// overlap and three sight rays per hostile in the cone.
void RawAgentFrame(City& city, TarvixAI& agent, int frame, int index, engine::NavMeshPath& path,
                   std::array<engine::Collider*, 20>& found,
                   std::array<engine::RaycastHit, 64>& hits) {
    const Vector3 position = agent.transform().position();
    if (!agent.isIdle) {
        engine::NavMeshHit ground;
        city.nav->SamplePosition(position, ground, 0.3f, engine::NavMeshAreas::kAllAreas);
        city.nav->SamplePosition(agent.endDestination, ground, 0.3f,
                                 engine::NavMeshAreas::kAllAreas);
        city.nav->CalculatePath(position, agent.endDestination, engine::NavMeshAreas::kAllAreas,
                                path);
        if (path.corners.size() >= 2) {
            const Vector3 step = (path.corners[1] - position).normalized() * (3.0f * kFrame);
            agent.navmeshAgent->Move(step);
        }
    }
    if ((frame + index) % 11 != 0) {
        return;
    }
    const Vector3 eye = agent.transform().position() + agent.centerPosition;
    const int count = engine::Physics::OverlapSphereNonAlloc(position, 10.0f, found.data(),
                                                             static_cast<int>(found.size()),
                                                             engine::LayerMask::Of(kHostileLayer));
    for (int i = 0; i < count; ++i) {
        const Vector3 aim = found[i]->ClosestPoint(eye) - eye;
        if (Vector3::Angle(agent.transform().forward(), aim) > 45.0f) {
            continue;
        }
        for (int ray = 0; ray < 3; ++ray) {
            const int n = engine::Physics::RaycastNonAlloc(eye, aim, hits.data(),
                                                           static_cast<int>(hits.size()), 15.0f);
            engine::Physics::SortByDistance(hits.data(), n);
        }
    }
}

void BM_PatrollingAgents(benchmark::State& state) {
    const int agentCount = static_cast<int>(state.range(0));
    City city(agentCount);
    city.scene.Run(kWarmupFrames, kFrame);
    double agentsMs = 0.0;
    double floorMs = 0.0;
    double engineMs = 0.0;
    double frames = 0.0;
    engine::NavMeshPath path;
    std::array<engine::Collider*, 20> found{};
    std::array<engine::RaycastHit, 64> hits;
    for (auto _ : state) {
        auto started = std::chrono::steady_clock::now();
        city.scene.Run(kTimedFrames, kFrame);
        agentsMs += Milliseconds(started);

        // The same agents as they stand now, their platform queries alone; then the engine
        // frame of the same scene with the agents' components off (physics, animation, mesh
        // agents taking in the moves), for the breakdown.
        for (TarvixAI* agent : city.agents) {
            agent->SetEnabled(false);
        }
        for (int frame = 0; frame < kTimedFrames; ++frame) {
            started = std::chrono::steady_clock::now();
            for (int i = 0; i < agentCount; ++i) {
                RawAgentFrame(city, *city.agents[i], frame, i, path, found, hits);
            }
            floorMs += Milliseconds(started);
            started = std::chrono::steady_clock::now();
            city.scene.Step(kFrame);
            engineMs += Milliseconds(started);
        }
        for (TarvixAI* agent : city.agents) {
            agent->SetEnabled(true);
        }
        frames += kTimedFrames;
    }
    state.counters["ms_per_frame"] = agentsMs / frames;
    state.counters["floor_ms_per_frame"] = floorMs / frames;
    state.counters["engine_ms_per_frame"] = engineMs / frames;
    state.counters["ratio_to_floor"] = agentsMs / floorMs;
    state.counters["ratio_to_floor_and_engine"] = agentsMs / (floorMs + engineMs);
    state.counters["us_per_agent_frame"] = agentsMs * 1000.0 / (frames * agentCount);
}

BENCHMARK(BM_PatrollingAgents)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
