/*
 * Computes paths and sight rays in parallel ahead of the agents' updates and hands them out on
 * exact match. PrefetchOnce drops dead slots, copies the agents' requests on the main thread, runs
 * the path jobs, then does the same for sight rays; Find and TakeSightRay serve the results for
 * the rest of the frame. agents_, results_ and sights_ are parallel arrays indexed by slot and
 * must grow, move and shrink together. Jobs need no locks because each writes to its own slot's
 * entry and its own thread's context.
 */
#include "ai/core/agent_path_prefetch.h"

#include <chrono>

#include "ai/core/tarvix_ai.h"
#include "platform/core/job_system.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"

namespace TarvixAISpace {
namespace {

constexpr float kPrefetchOnMeshRadius = 0.3f;  // metres; the agent's own on-mesh test

// Exactly equal, not within the engine's vector tolerance: a ray cast from a nearby point is
// another ray.
bool SameVector(const engine::Vector3& a, const engine::Vector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

}  // namespace

int AgentPathPrefetch::Register(TarvixAI& agent) {
    const int slot = agent.pathPrefetchSlot();
    // Compact renumbers slots, so a stored number counts only if the entry still refers to this
    // agent. The returned slot is not written to the agent here; the caller has to store it.
    if (slot >= 0 && slot < static_cast<int>(agents_.size()) && agents_[slot].get() == &agent) {
        return slot;
    }
    agents_.emplace_back(&agent);
    results_.emplace_back();
    sights_.emplace_back();
    return static_cast<int>(agents_.size()) - 1;
}

void AgentPathPrefetch::PrefetchOnce(engine::Scene& scene) {
    const int64_t frame = engine::Time::frameCount();
    if (frame == lastFrame_) {
        return;
    }
    // Marked before the checks below, so a frame with no job system or a pending bake is not tried
    // again by later agents.
    lastFrame_ = frame;
    engine::JobSystem* jobs = scene.GetSystem<engine::JobSystem>();
    const engine::NavMeshWorld* world = scene.GetSystem<engine::NavMeshWorld>();
    if (!jobs || !world || world->bakePending()) {
        return;
    }
    const auto started = std::chrono::steady_clock::now();
    // Must come first: both gathering steps dereference the agent handles without a null check.
    Compact();
    GatherRequests(frame, world->meshVersion());
    contexts_.resize(static_cast<size_t>(jobs->threadCount()));
    jobs->ParallelFor(static_cast<int>(requests_.size()), [&](int index, int thread) {
        Search(*world, requests_[index], thread, frame);
    });
    requested_ += static_cast<int64_t>(requests_.size());
    engine::PhysicsWorld* physics = scene.GetSystem<engine::PhysicsWorld>();
    // The query object is built for one physics world and one thread count, so a change in either
    // replaces it. Without a physics world no sight requests are gathered and no job uses it.
    if (physics != physics_ || !rayQueries_ || rayQueries_->threadCount() != jobs->threadCount()) {
        physics_ = physics;
        rayQueries_ = std::make_unique<engine::ParallelRayQueries>(physics, jobs->threadCount());
    }
    GatherSightRequests(frame);
    // The query phase: nothing moves in the scene until every job is done.
    jobs->ParallelFor(static_cast<int>(sightRequests_.size()), [&](int index, int thread) {
        CastSightRays(sights_[sightRequests_[index]], thread);
    });
    // Summed after the jobs are done, so they share no counter.
    for (int slot : sightRequests_) {
        raysCast_ += static_cast<int64_t>(sights_[slot].rayCount);
    }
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
    // Search leaves an entry untouched when it cannot serve a request, so an old path may still
    // lie here; the frame test rejects it.
    if (result.frame != lastFrame_ || result.frame != engine::Time::frameCount() ||
        result.meshVersion != meshVersion || result.from != from || result.goal != goal) {
        return nullptr;
    }
    ++taken_;
    // Points into results_, so it must not be kept past the next Register or the next batch.
    return &result.path;
}

// Closes gaps while keeping the order. With agents in slots 0, 1 and 2 and the second disabled,
// the third moves from 2 to 1 and is told so, and the arrays shrink to two. A disabled agent gets
// -1, which makes Register give it a new slot later.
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
            // Swapped rather than copied, so path and ray storage changes hands; the dropped
            // agent's data ends up in the tail that the resize removes.
            std::swap(results_[kept], results_[i]);
            std::swap(sights_[kept], sights_[i]);
            agent->SetPathPrefetchSlot(static_cast<int>(kept));
        }
        ++kept;
    }
    agents_.resize(kept);
    results_.resize(kept);
    sights_.resize(kept);
}

// On the main thread: the agents' own state is read here, never on the job threads.
void AgentPathPrefetch::GatherRequests(int64_t frame, uint64_t meshVersion) {
    requests_.clear();
    for (size_t slot = 0; slot < agents_.size(); ++slot) {
        const TarvixAI& agent = *agents_[slot].get();
        if (agent.WalkedLastFrame(frame)) {
            // At most one request per slot, so no two search jobs write the same result.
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
    // An end more than 0.3 metres from the mesh leaves the result with its old frame number; Find
    // then refuses it and the agent searches for itself.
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

// ---- Sight rays.

void AgentPathPrefetch::BeginSightNotes(int slot) {
    // A slot of -1, as held by an agent that was dropped, is ignored here and in NoteSightTarget.
    if (slot >= 0 && slot < static_cast<int>(sights_.size())) {
        sights_[slot].targets.clear();
    }
}

void AgentPathPrefetch::NoteSightTarget(int slot, engine::GameObject& target) {
    if (slot >= 0 && slot < static_cast<int>(sights_.size())) {
        sights_[slot].targets.emplace_back(&target);
    }
}

// On the main thread: what the job threads read is taken from the agents here, and the
// transforms they read are brought up to date (a transform refreshes its world pose when
// first asked, which must not happen on two threads at once).
void AgentPathPrefetch::GatherSightRequests(int64_t frame) {
    sightRequests_.clear();
    for (size_t slot = 0; slot < agents_.size(); ++slot) {
        Sight& sight = sights_[slot];
        sight.rayCount = 0;
        sight.nextRay = 0;
        // These are raw pointers, so they are gathered anew from the handles for each batch and
        // never carried over from an earlier frame.
        sight.colliders.clear();
        const TarvixAI& agent = *agents_[slot].get();
        // An agent that has noted no targets yet, as before its first pulse, gets no rays and
        // casts its own.
        if (!physics_ || sight.targets.empty() || !agent.VisionPulseDue()) {
            continue;
        }
        for (const engine::Handle<engine::GameObject>& handle : sight.targets) {
            if (engine::GameObject* target = handle.get()) {
                target->GetComponentsInChildren(colliderScratch_);
                for (engine::Collider* collider : colliderScratch_) {
                    collider->transform().position();
                    sight.colliders.push_back(collider);
                }
            }
        }
        sight.position = agent.transform().position();
        sight.eye = agent.Eye();
        sight.layers = agent.SightRayLayers();
        sight.frame = frame;
        sightRequests_.push_back(static_cast<int>(slot));
    }
}

// On a job thread: the rays MultiRayVisible would cast at the noted targets.
void AgentPathPrefetch::CastSightRays(Sight& sight, int thread) {
    // Sized before the loop so that references into rays stay valid. The vector never shrinks,
    // which keeps the candidate buffers for reuse; rayCount tells how many entries are current.
    // AimsAt must not give more than kSightRaysPerCollider points, or the index would run past the
    // end.
    const size_t needed = sight.colliders.size() * TarvixAI::kSightRaysPerCollider;
    if (sight.rays.size() < needed) {
        sight.rays.resize(needed);
    }
    for (const engine::Collider* collider : sight.colliders) {
        const TarvixAI::SightAims aims = TarvixAI::AimsAt(*collider, sight.eye, sight.position);
        for (const engine::Vector3& aim : aims.points) {
            SightRay& ray = sight.rays[sight.rayCount++];
            ray.origin = sight.eye;
            // Left unnormalised: TakeSightRay compares it component by component, so the asking
            // agent must form its direction in the same way.
            ray.direction = aim - sight.eye;
            ray.length = aims.length;
            ray.layers = sight.layers;
            rayQueries_->Cast(thread, ray.origin, ray.direction, ray.length, ray.candidates,
                              ray.layers);
        }
    }
}

int AgentPathPrefetch::TakeSightRay(int slot, const engine::Vector3& origin,
                                    const engine::Vector3& direction, float length,
                                    engine::LayerMask layers, engine::RaycastHit* hits,
                                    int capacity) {
    if (slot < 0 || slot >= static_cast<int>(sights_.size()) || !physics_ ||
        engine::Physics::CurrentWorld() != physics_) {
        return -1;
    }
    Sight& sight = sights_[slot];
    if (sight.frame != engine::Time::frameCount()) {
        return -1;
    }
    // Rays come in the order they were planned while nothing changed: look there first.
    for (size_t tried = 0; tried < sight.rayCount; ++tried) {
        // Wraps around: with 6 rays and nextRay at 4 the order is 4, 5, 0, 1, 2, 3. With no rays
        // the loop is not entered, so the remainder never divides by zero.
        const size_t index = (sight.nextRay + tried) % sight.rayCount;
        const SightRay& ray = sight.rays[index];
        if (!SameVector(ray.origin, origin) || !SameVector(ray.direction, direction) ||
            ray.length != length || ray.layers != layers) {
            continue;
        }
        const int count =
            engine::ParallelRayQueries::Resolve(physics_, ray.candidates, hits, capacity);
        // Zero is a valid answer, a ray that hit nothing, and counts as taken. A negative count
        // means the candidates could not be used; it is passed on so that the caller casts the ray
        // itself.
        if (count >= 0) {
            sight.nextRay = index + 1;
            ++raysTaken_;
        }
        return count;
    }
    return -1;
}

}  // namespace TarvixAISpace
