/*
 * Times the animation of a crowd of humanoids, first through the animation system alone and then
 * through a whole scene step. Both benchmarks build the same seeded Crowd outside the timed loop,
 * and call KeepFading before each frame so that half of the crowd goes on blending. That call is
 * inside the timed loop, so its cost is part of both figures.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "content/humanoid_animation.h"
#include "platform/animation/animation.h"
#include "platform/core/core.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Humanoids in a grid, each playing one base-layer state; every other one keeps
// cross-fading between Walk and Run.
struct Crowd {
    explicit Crowd(int count) {
        TimeState::Get().Reset();
        Random::Seed(1);
        Log::SetStderrEnabled(false);
        system = &scene.AddSystem<AnimationSystem>();
        const auto& states = content::HumanoidAnimation::BaseStateNames();
        for (int i = 0; i < count; ++i) {
            Animator& animator = content::HumanoidAnimation::BuildAnimated(scene, "Person");
            // Rows of 40, 1.5 m apart: person 85 is in column 5 of row 2, at (7.5, 0, 3).
            animator.transform().SetPosition({(i % 40) * 1.5f, 0, (i / 40) * 1.5f});
            bool fading = i % 2 == 1;
            animator.Play(fading ? "Walk" : states[i % states.size()], 0,
                          Random::Range(0.0f, 1.0f));
            (fading ? faders : steady).push_back(&animator);
        }
        // One step before any timing, so the first measured frame is not the crowd's first.
        scene.Step(kFrame);
    }
    ~Crowd() { Log::SetStderrEnabled(true); }

    void KeepFading() {
        for (Animator* animator : faders) {
            // A fade in progress is left to finish, as starting another each frame would keep it
            // from ever completing. Once it ends, the current state decides the direction: Walk
            // fades to Run, anything else to Walk.
            if (!animator->IsInTransition(0)) {
                bool walking = animator->GetCurrentStateInfo(0).IsName("Walk");
                animator->CrossFadeInFixedTime(walking ? "Run" : "Walk", 0.5f);
            }
        }
    }

    Scene scene;
    AnimationSystem* system = nullptr;
    std::vector<Animator*> faders;
    std::vector<Animator*> steady;
};

void BM_AnimateHumanoids(benchmark::State& state) {
    Crowd crowd(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        crowd.KeepFading();
        crowd.system->Animate(crowd.scene, kFrame);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnimateHumanoids)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same through the whole frame (one scene step with only the animation system).
void BM_FrameWithHumanoids(benchmark::State& state) {
    Crowd crowd(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        crowd.KeepFading();
        crowd.scene.Step(kFrame);
    }
}
BENCHMARK(BM_FrameWithHumanoids)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();
