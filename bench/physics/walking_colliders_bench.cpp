// The fixed step under crowds of walking agents as physics sees them: capsule colliders without
// a rigid body that their transforms move every frame, at the patrol benchmark's density (1,000
// on 200 x 200 m between 10 x 10 buildings, other counts on the area that keeps it) with four
// kinematic targets per hundred. ms per step and us per walker and step, by count.
//
// Measured (pinned to one core, alternated with the build before, medians of 3, load 6 to 7;
// the machine drifts, so each pair is one round):
//   ms_per_step    1,000: 0.30 -> 0.17 and 0.20 -> 0.16     4,000: 2.33 -> 1.19 and 1.14 -> 0.60
// Before, a walker's leaf went from Bullet's resting set to its moving one with a search of both
// trees whenever it left its room, and back two steps later.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "platform/core/core.h"
#include "platform/physics/physics.h"

namespace engine {
namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr float kWalkSpeed = 1.4f;  // metres per second
constexpr int kWalkerLayer = 9;
constexpr int kTargetLayer = 8;
constexpr int kTargetsPerHundred = 4;

struct Crowd {
    Scene scene;
    PhysicsWorld& world = scene.AddSystem<PhysicsWorld>();
    std::vector<Transform*> walkers;
    std::vector<Vector3> starts;
    std::vector<Vector3> headings;
    int64_t steps = 0;

    explicit Crowd(int count) {
        TimeState::Get().Reset();
        Log::SetStderrEnabled(false);
        Random::Seed(42);
        const float side = 200.0f * std::sqrt(static_cast<float>(count) / 1000.0f);
        const int blocks = std::max(1, static_cast<int>(side / 20.0f));
        Box({0, -0.5f, 0}, {side, 1, side});
        const float first = -10.0f * static_cast<float>(blocks - 1);
        for (int i = 0; i < blocks; ++i) {
            for (int j = 0; j < blocks; ++j) {
                const float height = Random::Range(6.0f, 30.0f);
                Box({first + i * 20.0f, height / 2, first + j * 20.0f}, {10, height, 10});
            }
        }
        // Streets run between the blocks, 10 m from their centres.
        auto street = [&] {
            const float along = Random::Range(-side * 0.45f, side * 0.45f);
            const float line = first - 10.0f + 20.0f * static_cast<float>(Random::Range(0, blocks));
            return Random::Value() < 0.5f ? Vector3(along, 0, line) : Vector3(line, 0, along);
        };
        for (int i = 0; i < count * kTargetsPerHundred / 100; ++i) {
            GameObject& target = scene.CreateObject("target");
            target.SetLayer(kTargetLayer);
            target.transform().SetPosition(street());
            target.AddComponent<Rigidbody>().SetKinematic(true);
            target.AddComponent<CapsuleCollider>().SetCenter({0, 0.9f, 0});
        }
        for (int i = 0; i < count; ++i) {
            GameObject& walker = scene.CreateObject("walker");
            walker.SetLayer(kWalkerLayer);
            starts.push_back(street());
            const float angle = Random::Range(0.0f, 6.2831853f);
            headings.push_back({std::cos(angle), 0, std::sin(angle)});
            walker.transform().SetPosition(starts.back());
            walker.AddComponent<CapsuleCollider>().SetCenter({0, 0.9f, 0});
            walkers.push_back(&walker.transform());
        }
    }

    void Box(const Vector3& center, const Vector3& size) {
        GameObject& object = scene.CreateObject("block");
        object.transform().SetPosition(center);
        object.AddComponent<BoxCollider>().SetSize(size);
    }

    // Each walker paces 8 m back and forth along its heading; returns the step's seconds.
    double Step() {
        ++steps;
        const float t = static_cast<float>(steps) * kStep * kWalkSpeed;
        for (size_t i = 0; i < walkers.size(); ++i) {
            const float phase = std::fmod(t + static_cast<float>(i), 16.0f);
            const float offset = phase < 8.0f ? phase : 16.0f - phase;
            walkers[i]->SetPosition(starts[i] + headings[i] * offset);
        }
        const auto start = std::chrono::steady_clock::now();
        world.FixedStep(scene, kStep);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

void BM_WalkingCollidersStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Crowd crowd(count);
    for (int i = 0; i < 60; ++i) {
        crowd.Step();
    }
    double seconds = 0.0;
    for (auto _ : state) {
        seconds += crowd.Step();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ms_per_step"] = seconds * 1e3 / n;
    state.counters["us_per_walker_step"] = seconds * 1e6 / (n * count);
}
BENCHMARK(BM_WalkingCollidersStep)
    ->Arg(1000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600);

}  // namespace
}  // namespace engine
