/*
 * Casts rays against Bullet's broadphase trees and shapes from several threads, in two stages.
 * Cast gathers each result on the objects the quick filter lets through into RayCandidates,
 * together with the ray and the world and layer versions it saw. KeepAccepted then drops refused
 * colliders and builds the hits, either at once in RaycastNonAlloc or later in Resolve, which
 * first compares the versions. The thread number picks the scratch buffers a cast writes to, while
 * the world's own state is shared between the threads and only read.
 */
#include "platform/physics/physics_parallel_queries.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>

#include "platform/physics/physics_internal.h"

namespace engine {

struct ParallelRayQueries::Stack {
    // Kept between casts, so the walk can reuse the room it has already grown.
    btAlignedObjectArray<const btDbvtNode*> nodes;
};

namespace {

using detail::ColliderState;
using detail::FromBt;
using detail::ToBt;
using detail::WorldState;

// Notes every result Bullet reports on an object the filter may accept: the collider's own
// filter runs later on the main thread. Like the filtered all-hits cast it keeps the whole
// ray for every object.
struct GatherEveryHit : btCollisionWorld::RayResultCallback {
    RayCandidates& out;
    const detail::QueryFilter& filter;
    GatherEveryHit(RayCandidates& candidates, const detail::QueryFilter& f)
        : out(candidates), filter(f) {
        // Triangles met from behind are not reported.
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.MayHit(*static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorld) override {
        const btVector3 normal = normalInWorld
                                     ? result.m_hitNormalLocal
                                     : result.m_collisionObject->getWorldTransform().getBasis() *
                                           result.m_hitNormalLocal;
        // Without shape info there is no child or triangle to name; for -1, WorldState::Resolve
        // falls back to a body's first collider.
        const int part = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        out.met.push_back({result.m_collisionObject, part, static_cast<float>(result.m_hitFraction),
                           FromBt(normal)});
        m_collisionObject = result.m_collisionObject;
        // Bullet takes the returned fraction as the new limit of the ray. Returning 1 and leaving
        // m_closestHitFraction alone means a near hit never hides a farther one.
        return 1;
    }
};

// The broadphase leaf visit of Bullet's world ray test: each object whose box the ray
// crosses gets its shape tested.
struct TestLeafShapes : btDbvt::ICollide {
    const btTransform& from;
    const btTransform& to;
    GatherEveryHit& callback;
    TestLeafShapes(const btTransform& f, const btTransform& t, GatherEveryHit& c)
        : from(f), to(t), callback(c) {}
    void Process(const btDbvtNode* leaf) override {
        auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!callback.needsCollision(proxy)) {
            return;
        }
        btCollisionWorld::rayTestSingle(from, to, object, object->getCollisionShape(),
                                        object->getWorldTransform(), callback);
    }
};

// The filtered all-hits cast's choice among the candidates, in the order Bullet met them: the
// collider's filter and the collider holding the origin (the object's quick test passed
// when they were cast, and holds while no layer changes and the world stays as it was).
void KeepAccepted(WorldState& state, const RayCandidates& candidates,
                  std::vector<RaycastHit>& hits) {
    // The candidates hold the trigger choice as a bool, so it is turned back into the enum to
    // build the same kind of filter Cast used.
    const detail::QueryFilter filter = detail::MakeFilter(
        candidates.mask, candidates.triggers ? QueryTriggers::Collide : QueryTriggers::Ignore);
    for (const RayCandidates::Met& met : candidates.met) {
        const auto* object = static_cast<const btCollisionObject*>(met.object);
        ColliderState* collider = state.Resolve(object, met.part);
        // No collider comes back for a body without solid ones. A collider that holds the origin
        // is dropped whole, whichever of its parts was met.
        if (!collider || !filter.Accepts(*collider) ||
            collider->owner->ContainsPoint(candidates.origin)) {
            continue;
        }
        // The direction has unit length, so a fraction of 0.25 on a 40 metre ray gives 10 metres.
        const float distance = met.fraction * candidates.length;
        const Vector3 point = candidates.origin + candidates.direction * distance;
        detail::KeepNearest(hits,
                            detail::MakeHit(*collider, point, met.normal, distance, met.part));
    }
}

}  // namespace

ParallelRayQueries::ParallelRayQueries(PhysicsWorld* world, int threads) : world_(world) {
    // One thread number indexes all three lists, so they get the same size, and a count of 0 or
    // less still gives one slot.
    const int slots = std::max(threads, 1);
    for (int i = 0; i < slots; ++i) {
        stacks_.push_back(std::make_unique<Stack>());
        rays_.push_back(std::make_unique<RayCandidates>());
    }
    hits_.resize(static_cast<size_t>(slots));
}

// Defined here because destroying the stacks needs the full Stack type, which the header only
// declares.
ParallelRayQueries::~ParallelRayQueries() = default;

// The thread number is not checked: it must lie in [0, threadCount()), and two casts running at
// once must not share one, although the method is const.
void ParallelRayQueries::Cast(int thread, const Vector3& origin, const Vector3& direction,
                              float maxDistance, RayCandidates& out, LayerMask mask,
                              QueryTriggers triggers) const {
    const detail::Ray ray = detail::MakeRay(origin, direction, maxDistance);
    // Cleared before the early return, so an invalid ray leaves no results from the previous cast.
    out.met.clear();
    out.origin = ray.origin;
    out.direction = ray.direction;
    out.length = ray.length;
    out.valid = ray.valid && world_;
    out.mask = mask;
    out.triggers = triggers == QueryTriggers::Collide;
    out.worldVersion = WorldVersion(world_);
    out.layersVersion = GameObject::layersVersion();
    if (!out.valid) {
        return;
    }
    WorldState& state = world_->state();
    const btVector3 from = ToBt(ray.origin);
    const btVector3 to = ToBt(ray.origin + ray.direction * ray.length);
    const btTransform fromFrame(btQuaternion::getIdentity(), from);
    const btTransform toFrame(btQuaternion::getIdentity(), to);
    // The ray set-up of Bullet's world ray test, so the trees are walked the same way.
    btVector3 unit = to - from;
    unit.normalize();
    btVector3 inverse;
    unsigned int signs[3];
    for (int axis = 0; axis < 3; ++axis) {
        // An axis the ray does not move along would divide by zero, so it gets a huge inverse
        // instead. A ray straight down, (0, -1, 0), gets an inverse of -1 on y, the huge value on
        // x and z, and signs 0, 1, 0.
        inverse[axis] = unit[axis] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : 1 / unit[axis];
        signs[axis] = inverse[axis] < 0;
    }
    const btScalar lambdaMax = unit.dot(to - from);
    const detail::QueryFilter filter = detail::MakeFilter(mask, triggers);
    GatherEveryHit callback(out, filter);
    TestLeafShapes leaves(fromFrame, toFrame, callback);
    btAlignedObjectArray<const btDbvtNode*>& stack = stacks_[thread]->nodes;
    // Zero extents leave the tree's boxes as they are; a swept shape would widen them by its own
    // size.
    const btVector3 noBox(0, 0, 0);
    // Bullet keeps moving and resting objects in separate trees, so both are walked.
    for (const btDbvt& tree : state.broadphase.m_sets) {
        tree.rayTestInternal(tree.m_root, from, to, inverse, signs, lambdaMax, noBox, noBox, stack,
                             leaves);
    }
}

int ParallelRayQueries::RaycastNonAlloc(int thread, const Vector3& origin, const Vector3& direction,
                                        RaycastHit* results, int capacity, float maxDistance,
                                        LayerMask mask, QueryTriggers triggers) const {
    if (!results || capacity <= 0) {
        return 0;
    }
    RayCandidates& candidates = *rays_[thread];
    Cast(thread, origin, direction, maxDistance, candidates, mask, triggers);
    // Each thread has its own list here, since the world's hitScratch is a single buffer that
    // parallel casts would overwrite.
    std::vector<RaycastHit>& hits = hits_[thread];
    hits.clear();
    if (!candidates.valid) {
        return 0;
    }
    KeepAccepted(world_->state(), candidates, hits);
    return detail::CopyOut(hits, results, capacity);
}

int ParallelRayQueries::Resolve(PhysicsWorld* world, const RayCandidates& candidates,
                                RaycastHit* results, int capacity) {
    // Compared before any candidate's object pointer is followed: Detach raises queryVersion when
    // it frees an object, so outdated candidates return -1 without being read. An invalid ray also
    // returns -1, not 0, if a version has changed.
    if (WorldVersion(world) != candidates.worldVersion ||
        GameObject::layersVersion() != candidates.layersVersion) {
        return -1;
    }
    if (!world || !candidates.valid || !results || capacity <= 0) {
        return 0;
    }
    WorldState& state = world->state();
    std::vector<RaycastHit>& hits = state.hitScratch;
    hits.clear();
    KeepAccepted(state, candidates, hits);
    return detail::CopyOut(hits, results, capacity);
}

uint64_t ParallelRayQueries::WorldVersion(PhysicsWorld* world) {
    return world ? world->state().queryVersion : 0;
}

}  // namespace engine
