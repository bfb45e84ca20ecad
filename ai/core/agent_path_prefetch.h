#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/system.h"
#include "platform/math/math.h"
#include "platform/navigation/nav_mesh_types.h"
#include "platform/navigation/nav_mesh_world.h"
#include "platform/physics/physics_parallel_queries.h"

class TarvixAI;

namespace engine {
class Collider;
class GameObject;
class JobSystem;
class PhysicsWorld;
class Scene;
}  // namespace engine

namespace TarvixAISpace {

// The paths and sight rays a scene's agents are about to ask for, searched and cast on the
// scene's job threads before the first agent's update of each frame. A walking agent asks
// every frame for the path from where it stands to its goal; the batch searches that path for
// each agent that asked last frame and has both ends on the mesh. An agent whose vision pulses
// this frame casts its sight rays at the objects it looked at in its last pulse; the batch
// casts those rays in a read-only physics query phase. An agent takes a result only when it
// asks for exactly that path (same start, goal, frame and mesh) or ray (same origin,
// direction, length and layers, in a world unchanged since), and searches or casts on its own
// thread otherwise, so what agents do is the same with or without the batch and on any number
// of threads. Add it, and an engine::JobSystem, to the scene before its agents; without a job
// system it does nothing.
class AgentPathPrefetch : public engine::System {
  public:
    // The agent's slot; agents register when enabled and drop out once gone or disabled.
    int Register(TarvixAI& agent);
    // Runs the frame's batch unless it ran this frame already.
    void PrefetchOnce(engine::Scene& scene);
    // The path searched for the agent in `slot` from `from` to `goal` this frame on the
    // mesh of `meshVersion`, or nullptr.
    const engine::NavMeshPath* Find(int slot, const engine::Vector3& from,
                                    const engine::Vector3& goal, uint64_t meshVersion) const;
    // The agent in `slot` starts a vision pulse: the objects it ray-tests from now on are
    // those the batch aims at before its next pulse.
    void BeginSightNotes(int slot);
    void NoteSightTarget(int slot, engine::GameObject& target);
    // Physics::RaycastNonAlloc's result for the agent's sight ray when the batch cast exactly
    // that ray this frame and the world has not changed since; -1 otherwise.
    int TakeSightRay(int slot, const engine::Vector3& origin, const engine::Vector3& direction,
                     float length, engine::LayerMask layers, engine::RaycastHit* hits,
                     int capacity);

    // Paths the batches were asked to search so far, and those agents took, for benchmarks;
    // the same for sight rays.
    int64_t pathsRequested() const { return requested_; }
    int64_t pathsTaken() const { return taken_; }
    int64_t sightRaysCast() const { return raysCast_; }
    int64_t sightRaysTaken() const { return raysTaken_; }
    // Wall-clock seconds spent in the batches so far.
    double batchSeconds() const { return batchSeconds_; }

  private:
    struct Result {
        engine::Vector3 from;
        engine::Vector3 goal;
        uint64_t meshVersion = 0;
        int64_t frame = -1;
        engine::NavMeshPath path;
    };
    struct Request {
        int slot = 0;
        engine::Vector3 from;
        engine::Vector3 goal;
        bool goalOnMesh = false;  // known already: not sampled again
    };
    struct SightRay {
        engine::Vector3 origin;
        engine::Vector3 direction;
        float length = 0.0f;
        engine::LayerMask layers;
        engine::RayCandidates candidates;
    };
    // One agent's sight: what it looked at in its last pulse and the rays cast at it.
    struct Sight {
        std::vector<engine::Handle<engine::GameObject>> targets;
        std::vector<engine::Collider*> colliders;  // of the live targets, gathered for a batch
        std::vector<SightRay> rays;                // the first rayCount are this frame's
        size_t rayCount = 0;
        size_t nextRay = 0;  // where the agent's next ray is looked for first
        engine::Vector3 eye;
        engine::Vector3 position;
        engine::LayerMask layers;
        int64_t frame = -1;
    };

    // Drops agents that are gone or disabled; moved agents learn their new slot.
    void Compact();
    void GatherSightRequests(int64_t frame);
    void CastSightRays(Sight& sight, int thread);
    void GatherRequests(int64_t frame, uint64_t meshVersion);
    void Search(const engine::NavMeshWorld& world, const Request& request, int thread,
                int64_t frame);

    std::vector<engine::Handle<TarvixAI>> agents_;
    std::vector<Result> results_;  // by slot
    std::vector<Request> requests_;
    std::vector<engine::NavMeshQueryContext> contexts_;  // by job thread
    std::vector<Sight> sights_;                          // by slot
    std::vector<int> sightRequests_;                     // slots whose pulse is due
    std::vector<engine::Collider*> colliderScratch_;
    engine::PhysicsWorld* physics_ = nullptr;
    std::unique_ptr<engine::ParallelRayQueries> rayQueries_;
    int64_t lastFrame_ = -1;
    int64_t requested_ = 0;
    mutable int64_t taken_ = 0;
    int64_t raysCast_ = 0;
    int64_t raysTaken_ = 0;
    double batchSeconds_ = 0.0;
};

}  // namespace TarvixAISpace
