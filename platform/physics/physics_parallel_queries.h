#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/layers.h"
#include "platform/math/math.h"
#include "platform/physics/physics.h"

namespace engine {

class PhysicsWorld;

// What a ray met in the world's collision objects that its layer mask and trigger choice let
// through, before the filters that may change while no object moves (the collider holding
// the origin): gathered on any thread, filtered on the main thread. Reused from cast to cast
// without allocating once its lists have grown.
struct RayCandidates {
    struct Met {
        const void* object = nullptr;  // the world's own record, opaque here
        int part = -1;                 // compound child or mesh triangle, or -1
        float fraction = 0.0f;         // along the ray, [0, 1]
        Vector3 normal;                // world
    };
    Vector3 origin;
    Vector3 direction;  // unit
    float length = 0.0f;
    bool valid = false;
    LayerMask mask;
    bool triggers = true;
    uint64_t worldVersion = 0;   // ParallelRayQueries::WorldVersion when cast
    uint64_t layersVersion = 0;  // GameObject::layersVersion when cast
    std::vector<Met> met;
};

// Ray casts from several threads at once over one physics world, within a read-only query
// phase: while a phase lasts no body may move and nothing may be added, removed, enabled,
// disabled, reshaped or refiltered (no step, no sync, no collider or body setter), and no
// scene object may change. Bullet's own ray test shares one traversal stack, so each thread
// here walks the broadphase trees with a stack of its own (its slot), then tests the shapes.
// Without a world every cast meets nothing.
class ParallelRayQueries {
  public:
    // Slots for `threads` threads (at least 1); thread i casts through slot i only.
    ParallelRayQueries(PhysicsWorld* world, int threads);
    ~ParallelRayQueries();
    ParallelRayQueries(const ParallelRayQueries&) = delete;
    ParallelRayQueries& operator=(const ParallelRayQueries&) = delete;

    int threadCount() const { return static_cast<int>(stacks_.size()); }

    // Any thread, in a phase: what the ray of `maxDistance` metres meets on the mask's layers.
    void Cast(int thread, const Vector3& origin, const Vector3& direction, float maxDistance,
              RayCandidates& out, LayerMask mask = LayerMask::All(),
              QueryTriggers triggers = QueryTriggers::Collide) const;
    // Any thread, in a phase: Physics::RaycastNonAlloc's result for the ray.
    int RaycastNonAlloc(int thread, const Vector3& origin, const Vector3& direction,
                        RaycastHit* results, int capacity, float maxDistance = Physics::kInfinity,
                        LayerMask mask = LayerMask::All(),
                        QueryTriggers triggers = QueryTriggers::Collide) const;

    // Main thread: what Physics::RaycastNonAlloc would report now for the candidates' ray,
    // mask and trigger choice, or -1 when the world or any object's layer has changed since
    // they were cast (cast again). The collider holding the origin is told apart as it
    // stands now.
    static int Resolve(PhysicsWorld* world, const RayCandidates& candidates, RaycastHit* results,
                       int capacity);
    // Changes whenever anything a query can see changes in the world (0 without one).
    static uint64_t WorldVersion(PhysicsWorld* world);

  private:
    struct Stack;
    PhysicsWorld* world_;
    std::vector<std::unique_ptr<Stack>> stacks_;
    mutable std::vector<std::vector<RaycastHit>> hits_;         // by thread
    mutable std::vector<std::unique_ptr<RayCandidates>> rays_;  // by thread
};

}  // namespace engine
