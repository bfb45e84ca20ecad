// Agents that die as ragdolls, lie on the ground and are revived into their patrol, in a
// steady cycle: ms per frame of the whole engine frame (physics of the lying bodies, the
// animators of the standing ones, the agents' own updates).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "ai/behaviours/normal_state_behaviour.h"
#include "ai/core/tarvix_ai.h"
#include "content/humanoid_animation.h"
#include "platform/animation/animation.h"
#include "platform/core/core.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"

namespace {

// One frame step in seconds, passed to every Scene::Step here, so the two frame constants below
// convert to time at 60 frames a second: 360 frames are 6 s and 720 are 12 s.
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kAgentLayer = 9;
constexpr int kRagdollLayer = 12;
constexpr int kCycleFrames = 360;  // 6 s: dies, lies for 3 s, revived, patrols for 3 s
constexpr int kTimedFrames = 720;

using engine::Vector3;

struct Graveyard {
    engine::Scene scene;
    // Points at components living on objects in the scene above, so the entries are good only
    // while the scene keeps those objects. An agent's index here also sets its phase in Cycle.
    std::vector<TarvixAI*> agents;

    explicit Graveyard(int agentCount) {
        engine::Log::SetStderrEnabled(false);
        // The clock and the generator are global, so both are put back before anything is built.
        // The 20 and 100 agent runs then start from the same time and seed, whichever ran before.
        engine::TimeState::Get().Reset();
        engine::Random::Seed(42);
        scene.AddSystem<engine::PhysicsWorld>();
        auto& nav = scene.AddSystem<engine::NavMeshWorld>();
        scene.AddSystem<engine::AnimationSystem>();
        nav.bakeOnSceneLoad = false;
        nav.walkableLayers = engine::LayerMask::Of(0);
        engine::GameObject& ground = scene.CreateObject("Ground");
        // The box is 1 m thick and centred at y = -0.5, so its top lies at y = 0 and it reaches 60
        // m from the origin on both horizontal axes. The bake has to follow it and come before the
        // loop, whose spawn points are drawn from the mesh.
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<engine::BoxCollider>().SetSize({120, 1, 120});
        nav.BakeFromScene(scene);
        for (int i = 0; i < agentCount; ++i) {
            engine::NavMeshHit hit;
            nav.RandomPoint(hit, engine::NavMeshAreas::kAllAreas);
            agents.push_back(&MakeAgent(hit.position));
        }
    }

    TarvixAI& MakeAgent(const Vector3& at) {
        engine::GameObject& object = engine::Humanoid::Build(scene, "Agent");
        engine::Humanoid::AddRagdoll(object, engine::Humanoid::RagdollMode::Animated);
        for (engine::Transform* bone : object.GetComponentsInChildren<engine::Transform>()) {
            bone->gameObject().SetLayer(kRagdollLayer);
        }
        // Set after the loop, so the root ends on the agent layer even if the search for child
        // transforms returned the root as well. The bones stay on the ragdoll layer.
        object.SetLayer(kAgentLayer);
        object.transform().SetPosition(at);
        TarvixAI& agent = object.AddComponent<TarvixAI>();
        object.AddComponent<engine::NavMeshAgent>();
        auto& capsule = object.AddComponent<engine::CapsuleCollider>();
        // With a height of 1.8 m and the centre at 0.9 m, the capsule runs from y = 0 to y = 1.8
        // and stands on the object's origin.
        capsule.SetCenter({0, 0.9f, 0});
        capsule.SetHeight(1.8f);
        capsule.SetRadius(0.3f);
        auto& animator = object.AddComponent<engine::Animator>();
        animator.controller = content::HumanoidAnimation::Controller();
        auto& patrol = object.AddComponent<TarvixAISpace::NormalStateBehaviour>();
        patrol.moveAnim = "Walk";
        patrol.idleAnim = {"Idle"};
        patrol.idleTime = {0.5f, 1.0f};
        agent.normalStateBehaviour = &patrol;
        agent.useNormalStateOnAwake = true;
        agent.waypoints.randomize = true;
        agent.waypoints.randomizeRadius = 15.0f;
        agent.useRagdoll = true;
        agent.hipBone = object.transform().Find(engine::Humanoid::BonePath(engine::Humanoid::Hips));
        agent.deathRagdollForce = {0, 10, -40};
        return agent;
    }

    // Agent i dies at its own phase of the cycle and is revived half a cycle later.
    void Cycle(int frame) {
        const int count = static_cast<int>(agents.size());
        for (int i = 0; i < count; ++i) {
            // Multiplying before dividing spreads the agents over the whole cycle. With 20 agents
            // the phases are 18 frames apart: agent 1 starts at phase 18, reaches 180 at frame 162
            // and 0 at frame 342. With 100 agents the gaps are 3 or 4 frames, as 360 / 100 is not
            // whole.
            const int phase = (frame + i * kCycleFrames / count) % kCycleFrames;
            if (phase == 0) {
                agents[i]->Death(false, nullptr, false);
            } else if (phase == kCycleFrames / 2) {
                agents[i]->ChangeState("normal");
            }
        }
    }
};

void BM_DyingAndRevivedAgents(benchmark::State& state) {
    const int agentCount = static_cast<int>(state.range(0));
    Graveyard graveyard(agentCount);
    int frame = 0;
    // Agents that start between phase 1 and 180 get their revive call before their first death, so
    // the mix is uneven until each one has passed both points. The frame number carries on into
    // the timed loop, which keeps the phases unbroken.
    for (; frame < kCycleFrames; ++frame) {  // one whole cycle to reach the steady mix
        graveyard.Cycle(frame);
        graveyard.scene.Step(kFrame);
    }
    double ms = 0.0;
    double frames = 0.0;
    double lying = 0.0;
    for (auto _ : state) {
        // 720 frames are two whole cycles, so every agent is sent to die twice and revived twice
        // inside the measurement, and no phase weighs more than another.
        for (int timed = 0; timed < kTimedFrames; ++timed, ++frame) {
            const auto started = std::chrono::steady_clock::now();
            graveyard.Cycle(frame);
            graveyard.scene.Step(kFrame);
            ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                            started)
                      .count();
            // Counted after the clock has been read, so this walk over the agents stays out of
            // ms_per_frame. The benchmark's own reported time does include it.
            for (const TarvixAI* agent : graveyard.agents) {
                lying += agent->state == TarvixAI::State::death ? 1.0 : 0.0;
            }
            frames += 1.0;
        }
    }
    state.counters["ms_per_frame"] = ms / frames;
    state.counters["us_per_agent_frame"] = ms * 1000.0 / (frames * agentCount);
    // The share of agent frames spent in the death state. Deaths and revivals are half a cycle
    // apart, so a figure far from 0.5 means the agents are not following the cycle.
    state.counters["lying_share"] = lying / (frames * agentCount);
}

BENCHMARK(BM_DyingAndRevivedAgents)
    ->Arg(20)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
