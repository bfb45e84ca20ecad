#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/system.h"
#include "platform/math/math.h"
#include "platform/navigation/nav_mesh_types.h"
#include "platform/navigation/nav_mesh_world.h"

class TarvixAI;

namespace engine {
class JobSystem;
class Scene;
}  // namespace engine

namespace TarvixAISpace {

// The paths a scene's walking agents are about to ask for, searched on the scene's job
// threads before the first agent's update of each frame. A walking agent asks every frame for
// the path from where it stands to its goal; the batch searches that path for each agent that
// asked last frame and has both ends on the mesh. An agent takes its result only when it asks
// for exactly that path (same start, goal, frame and mesh), and searches on its own thread
// otherwise, so what agents do is the same with or without the batch and on any number of
// threads. Add it, and an engine::JobSystem, to the scene before its agents; without a job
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
    // Paths the batches were asked to search so far, and those agents took, for benchmarks.
    int64_t pathsRequested() const { return requested_; }
    int64_t pathsTaken() const { return taken_; }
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
    // Drops agents that are gone or disabled; moved agents learn their new slot.
    void Compact();
    void GatherRequests(int64_t frame, uint64_t meshVersion);
    void Search(const engine::NavMeshWorld& world, const Request& request, int thread,
                int64_t frame);

    std::vector<engine::Handle<TarvixAI>> agents_;
    std::vector<Result> results_;  // by slot
    std::vector<Request> requests_;
    std::vector<engine::NavMeshQueryContext> contexts_;  // by job thread
    int64_t lastFrame_ = -1;
    int64_t requested_ = 0;
    mutable int64_t taken_ = 0;
    double batchSeconds_ = 0.0;
};

}  // namespace TarvixAISpace
