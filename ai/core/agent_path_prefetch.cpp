#include "ai/core/agent_path_prefetch.h"

#include <chrono>

#include "ai/core/tarvix_ai.h"
#include "platform/core/job_system.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"

namespace TarvixAISpace {
namespace {

constexpr float kPrefetchOnMeshRadius = 0.3f;  // metres; the agent's own on-mesh test

}  // namespace

int AgentPathPrefetch::Register(TarvixAI& agent) {
    const int slot = agent.pathPrefetchSlot();
    if (slot >= 0 && slot < static_cast<int>(agents_.size()) && agents_[slot].get() == &agent) {
        return slot;
    }
    agents_.emplace_back(&agent);
    results_.emplace_back();
    return static_cast<int>(agents_.size()) - 1;
}

void AgentPathPrefetch::PrefetchOnce(engine::Scene& scene) {
    const int64_t frame = engine::Time::frameCount();
    if (frame == lastFrame_) {
        return;
    }
    lastFrame_ = frame;
    engine::JobSystem* jobs = scene.GetSystem<engine::JobSystem>();
    const engine::NavMeshWorld* world = scene.GetSystem<engine::NavMeshWorld>();
    if (!jobs || !world || world->bakePending()) {
        return;
    }
    const auto started = std::chrono::steady_clock::now();
    Compact();
    GatherRequests(frame, world->meshVersion());
    contexts_.resize(static_cast<size_t>(jobs->threadCount()));
    jobs->ParallelFor(static_cast<int>(requests_.size()), [&](int index, int thread) {
        Search(*world, requests_[index], thread, frame);
    });
    requested_ += static_cast<int64_t>(requests_.size());
    batchSeconds_ +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

const engine::NavMeshPath* AgentPathPrefetch::Find(int slot, const engine::Vector3& from,
                                                   const engine::Vector3& goal,
                                                   uint64_t meshVersion) const {
    if (slot < 0 || slot >= static_cast<int>(results_.size())) {
        return nullptr;
    }
    const Result& result = results_[slot];
    if (result.frame != lastFrame_ || result.frame != engine::Time::frameCount() ||
        result.meshVersion != meshVersion || result.from != from || result.goal != goal) {
        return nullptr;
    }
    ++taken_;
    return &result.path;
}

void AgentPathPrefetch::Compact() {
    size_t kept = 0;
    for (size_t i = 0; i < agents_.size(); ++i) {
        TarvixAI* agent = agents_[i].get();
        if (!agent || !agent->isActiveAndEnabled()) {
            if (agent) {
                agent->SetPathPrefetchSlot(-1);
            }
            continue;
        }
        if (kept != i) {
            agents_[kept] = agents_[i];
            std::swap(results_[kept], results_[i]);
            agent->SetPathPrefetchSlot(static_cast<int>(kept));
        }
        ++kept;
    }
    agents_.resize(kept);
    results_.resize(kept);
}

// On the main thread: the agents' own state is read here, never on the job threads.
void AgentPathPrefetch::GatherRequests(int64_t frame, uint64_t meshVersion) {
    requests_.clear();
    for (size_t slot = 0; slot < agents_.size(); ++slot) {
        const TarvixAI& agent = *agents_[slot].get();
        if (agent.WalkedLastFrame(frame)) {
            requests_.push_back({static_cast<int>(slot), agent.transform().position(),
                                 agent.PathGoal(), agent.PathGoalOnMesh(meshVersion)});
        }
    }
}

// On a job thread: the search IsPathReachable would make, when both ends are on the mesh as
// they are; an end off the mesh needs a physics ray, which only the main thread casts.
void AgentPathPrefetch::Search(const engine::NavMeshWorld& world, const Request& request,
                               int thread, int64_t frame) {
    Result& result = results_[request.slot];
    engine::NavMeshQueryContext& context = contexts_[thread];
    engine::NavMeshHit hit;
    auto onMesh = [&](const engine::Vector3& point) {
        return world.SamplePosition(point, hit, kPrefetchOnMeshRadius,
                                    engine::NavMeshAreas::kAllAreas, 0, context);
    };
    if (!onMesh(request.from) || (!request.goalOnMesh && !onMesh(request.goal))) {
        return;
    }
    world.CalculatePath(request.from, request.goal, engine::NavMeshAreas::kAllAreas, result.path, 0,
                        context);
    result.from = request.from;
    result.goal = request.goal;
    result.meshVersion = world.meshVersion();
    result.frame = frame;
}

}  // namespace TarvixAISpace
