/*
 * Answers ray, sphere sweep and sphere overlap queries against the current scene's Bullet world,
 * and forwards gravity, layer and sync calls to it. A query first checks its input, then builds a
 * filter, collects hits through Bullet callbacks, and finally picks the nearest hit or puts the
 * hits in a stable order. Filtering happens twice: MayHit cheaply refuses whole collision objects,
 * and Accepts decides on the single collider that was hit. Many queries work in scratch vectors
 * owned by the world, so a later query overwrites what an earlier one left there.
 */
#include "platform/physics/physics.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/physics/physics_internal.h"

namespace engine {
namespace detail {

// The full test for one collider, in which every condition must pass. A collider is refused if its
// layer is outside the mask, if it is a trigger and triggers are not wanted, if it or its body is
// to be ignored, or if one of the moving colliders ignores it as a pair. A disabled or inactive
// collider is refused last.
bool QueryFilter::Accepts(const ColliderState& state) const {
    const Collider& collider = *state.owner;
    if (!mask.Contains(collider.gameObject().layer())) {
        return false;
    }
    if (state.trigger && !triggers) {
        return false;
    }
    if (&state == ignoreCollider || (ignoreBody && state.attached == ignoreBody)) {
        return false;
    }
    if (ignoreAlso &&
        std::find(ignoreAlso->begin(), ignoreAlso->end(), &state) != ignoreAlso->end()) {
        return false;
    }
    for (const ColliderState* moving : movingColliders) {
        if (moving->IgnoresPair(state)) {
            return false;
        }
    }
    return collider.isActiveAndEnabled();
}

// The coarse test for a whole collision object. The user index tells which type the user pointer
// has, so it must be checked before the cast; objects with any other index are refused.
bool QueryFilter::MayHit(const btCollisionObject& object) const {
    if (object.getUserIndex() == kColliderObject) {
        return Accepts(*static_cast<const ColliderState*>(object.getUserPointer()));
    }
    if (object.getUserIndex() == kBodyObject) {
        const auto& body = *static_cast<const BodyState*>(object.getUserPointer());
        // A body passes if its layer bits share at least one bit with the mask. That says nothing
        // about which of its colliders will be hit, so Accepts still has to run on the collider
        // found later.
        return body.owner != ignoreBody && (body.layers & mask.value) != 0;
    }
    return false;
}

namespace {

// Rays longer than this are cut here: Bullet needs a finite end point.
constexpr float kLongestRay = 100000.0f;

}  // namespace

// Validates a query's line and returns a ray that only becomes valid at the end, so callers must
// check `valid` before casting. The direction's length does not matter: direction (0,0,5) with
// maxDistance 10 gives direction (0,0,1) and length 10. An infinite distance is accepted and cut
// to kLongestRay.
Ray MakeRay(const Vector3& origin, const Vector3& direction, float maxDistance) {
    Ray ray;
    ray.direction = direction.normalized();
    // NaN needs its own test because the comparison `maxDistance <= 0` is false for it.
    if (!origin.IsFinite() || !direction.IsFinite() || ray.direction == Vector3::zero() ||
        std::isnan(maxDistance) || maxDistance <= 0.0f) {
        return ray;
    }
    ray.origin = origin;
    ray.length = std::min(maxDistance, kLongestRay);
    ray.valid = true;
    return ray;
}

// Builds the public hit record. The transform is the attached body's when there is one and the
// collider's own otherwise, and the triangle index is kept only for triangle meshes, since for
// other shapes the part number is not a triangle.
RaycastHit MakeHit(ColliderState& state, const Vector3& point, const Vector3& normal,
                   float distance, int triangle) {
    RaycastHit hit;
    hit.point = point;
    hit.normal = normal.normalized();
    hit.distance = distance;
    hit.collider = state.owner;
    hit.rigidbody = state.attached;
    hit.transform = state.attached ? &state.attached->transform() : &state.owner->transform();
    hit.triangleIndex = state.owner->shape() == ColliderShape::TriangleMesh ? triangle : -1;
    return hit;
}

// Keeps at most one hit per collider. A nearer hit replaces the stored one, and at equal distance
// the first one reported stays. The search is linear in the number of colliders hit so far.
void KeepNearest(std::vector<RaycastHit>& hits, const RaycastHit& hit) {
    for (RaycastHit& existing : hits) {
        if (existing.collider == hit.collider) {
            if (hit.distance < existing.distance) {
                existing = hit;
            }
            return;
        }
    }
    hits.push_back(hit);
}

namespace {

// Orders hits by collider instance id, so that results do not depend on the order in which Bullet
// reports them. Both hits must have a collider.
bool ByCreation(const RaycastHit& a, const RaycastHit& b) {
    return a.collider->instanceId() < b.collider->instanceId();
}

// Ray test through Bullet: `closest` stops at the nearest accepted hit, otherwise every
// accepted collider's nearest hit lands in `hits`.
void CastRay(WorldState& world, const Ray& ray, const QueryFilter& filter, bool closest,
             std::vector<RaycastHit>& hits) {
    struct Callback : btCollisionWorld::RayResultCallback {
        WorldState& world;
        const QueryFilter& filter;
        const Ray& ray;
        bool closest;
        std::vector<RaycastHit>& hits;
        Callback(WorldState& w, const QueryFilter& f, const Ray& r, bool c,
                 std::vector<RaycastHit>& h)
            : world(w), filter(f), ray(r), closest(c), hits(h) {
            // Mesh triangles that face away from the ray are not reported.
            m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
        }
        // Runs in the broadphase, before any shape is tested, so refused objects cost no narrow
        // test.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return filter.MayHit(*static_cast<const btCollisionObject*>(proxy->m_clientObject));
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                                 bool normalInWorld) override {
            const int part =
                result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
            ColliderState* state = world.Resolve(result.m_collisionObject, part);
            if (!state || !filter.Accepts(*state) || state->owner->ContainsPoint(ray.origin)) {
                // The return value tells Bullet how far along the ray to keep looking. Returning
                // the present limit means that a refused collider, or one that contains the ray's
                // origin, does not hide an accepted one behind it.
                return closest ? m_closestHitFraction : btScalar(1);
            }
            // A normal given in the object's local space only needs the rotation, so the basis is
            // applied without the translation.
            const btVector3 normal =
                normalInWorld ? result.m_hitNormalLocal
                              : result.m_collisionObject->getWorldTransform().getBasis() *
                                    result.m_hitNormalLocal;
            // The fraction runs from 0 to 1 over the whole ray: 0.25 on a ray of length 40 is a
            // distance of 10.
            const float distance = static_cast<float>(result.m_hitFraction) * ray.length;
            const RaycastHit hit = MakeHit(*state, ray.origin + ray.direction * distance,
                                           FromBt(normal), distance, part);
            // Lowering m_closestHitFraction makes Bullet skip anything farther, so each hit that
            // arrives here is nearer than the last and simply replaces it.
            if (closest) {
                hits.clear();
                hits.push_back(hit);
                m_closestHitFraction = result.m_hitFraction;
                m_collisionObject = result.m_collisionObject;
                return result.m_hitFraction;
            }
            KeepNearest(hits, hit);
            m_collisionObject = result.m_collisionObject;
            // Leaves the ray at full length, so colliders behind this one are still reported.
            return 1;
        }
    } callback(world, filter, ray, closest, hits);
    hits.clear();
    world.world.rayTest(ToBt(ray.origin), ToBt(ray.origin + ray.direction * ray.length), callback);
}

}  // namespace

QueryFilter MakeFilter(LayerMask mask, QueryTriggers triggers) {
    QueryFilter filter;
    filter.mask = mask;
    filter.triggers = triggers == QueryTriggers::Collide;
    return filter;
}

namespace {

// Colliders touching a sphere, unique, in creation order.
void Overlap(WorldState& world, const Vector3& center, float radius, const QueryFilter& filter,
             std::vector<ColliderState*>& found) {
    // Cleared before the input check, so an invalid center or radius gives an empty result and not
    // the previous query's.
    found.clear();
    if (!center.IsFinite() || !std::isfinite(radius) || radius < 0.0f) {
        return;
    }
    // The query sphere and its object are shared by the world and set anew for each query. The
    // lower bound keeps a radius of 0 usable as a tiny probe.
    world.querySphere->setUnscaledRadius(std::max(radius, 1e-4f));
    world.queryObject->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    ContactTest(world, *world.queryObject, filter,
                [&found](ColliderState& state, const Vector3&, const Vector3&, float) {
                    // A collider may touch the sphere at several contacts but must be listed once.
                    if (std::find(found.begin(), found.end(), &state) == found.end()) {
                        found.push_back(&state);
                    }
                });
    std::sort(found.begin(), found.end(),
              [](const ColliderState* a, const ColliderState* b) { return a->order < b->order; });
}

// The world normal of a triangle of a mesh collider, or zero.
Vector3 TriangleNormal(const ColliderState& state, int triangle) {
    const auto* meshCollider = dynamic_cast<const MeshCollider*>(state.owner);
    if (!meshCollider || !meshCollider->mesh || triangle < 0) {
        return Vector3::zero();
    }
    const Mesh& mesh = *meshCollider->mesh;
    // Each triangle takes three consecutive indices: triangle 2 uses entries 6, 7 and 8, so the
    // index list must hold at least 9.
    const size_t first = static_cast<size_t>(triangle) * 3;
    if (first + 2 >= mesh.triangles.size()) {
        return Vector3::zero();
    }
    const Transform& t = meshCollider->transform();
    const Vector3 a = t.TransformPoint(mesh.vertices[mesh.triangles[first]]);
    const Vector3 b = t.TransformPoint(mesh.vertices[mesh.triangles[first + 1]]);
    const Vector3 c = t.TransformPoint(mesh.vertices[mesh.triangles[first + 2]]);
    // Not normalized, since the caller only looks at the sign of a dot product. The corners are
    // transformed first, so the object's rotation and scale are already included.
    return Vector3::Cross(b - a, c - a);
}

// A sphere swept along a ray: every accepted collider's nearest hit, start overlaps apart.
void CastSphere(WorldState& world, const Ray& ray, float radius, const QueryFilter& filter,
                bool includeStart, std::vector<RaycastHit>& hits) {
    hits.clear();
    std::vector<ColliderState*>& start = world.overlapScratch;
    // Colliders touched at the starting position are found first, because they are either reported
    // separately or left out. This list has its own scratch vector, since `hits` may be the
    // world's hitScratch.
    Overlap(world, ray.origin, radius, filter, start);
    if (includeStart) {
        for (ColliderState* state : start) {
            // A start overlap has no meaningful contact point, so it gets a zero point, a normal
            // facing back along the ray and distance 0.
            hits.push_back(MakeHit(*state, Vector3::zero(), -ray.direction, 0.0f, -1));
        }
    }
    btSphereShape sphere(std::max(radius, 1e-4f));
    const btTransform from(btQuaternion::getIdentity(), ToBt(ray.origin));
    const btTransform to(btQuaternion::getIdentity(),
                         ToBt(ray.origin + ray.direction * ray.length));
    SweepConvex(world, sphere, from, to, filter,
                [&](ColliderState& state, float fraction, const Vector3& point,
                    const Vector3& normal, int triangle) {
                    // Already handled as a start overlap, so the sweep must not report it again
                    // with another distance.
                    if (std::find(start.begin(), start.end(), &state) != start.end()) {
                        return;
                    }
                    // Sweeps get no back-face flag here, so mesh triangles are checked by hand. A
                    // zero normal gives a dot product of 0 and is skipped as well.
                    if (state.owner->shape() == ColliderShape::TriangleMesh &&
                        Vector3::Dot(TriangleNormal(state, triangle), ray.direction) >= 0.0f) {
                        return;  // a back face
                    }
                    KeepNearest(hits,
                                MakeHit(state, point, normal, fraction * ray.length, triangle));
                });
}

}  // namespace

// Sorts before cutting, so when the hits outnumber the capacity the ones kept have the lowest
// instance ids, not the smallest distances: 5 hits with capacity 3 give the first 3 by id.
// `results` must have room for `capacity` entries.
int CopyOut(std::vector<RaycastHit>& hits, RaycastHit* results, int capacity) {
    std::sort(hits.begin(), hits.end(), ByCreation);
    const int count = std::min(static_cast<int>(hits.size()), std::max(capacity, 0));
    std::copy_n(hits.begin(), count, results);
    return count;
}

namespace {

// Equal distances are settled by instance id, so the same set of hits gives the same answer in any
// order. With no hits, `hit` is left untouched.
bool Nearest(std::vector<RaycastHit>& hits, RaycastHit& hit) {
    if (hits.empty()) {
        return false;
    }
    hit = *std::min_element(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        return a.distance != b.distance ? a.distance < b.distance : ByCreation(a, b);
    });
    return true;
}

}  // namespace

// Like Physics::Raycast, but the caller supplies the world and a complete filter, which may carry
// ignore rules that MakeFilter does not set. It overwrites the world's hitScratch.
bool ClosestRay(WorldState& world, const Vector3& origin, const Vector3& direction, float length,
                const QueryFilter& filter, RaycastHit& hit) {
    const Ray ray = MakeRay(origin, direction, length);
    if (!ray.valid) {
        return false;
    }
    CastRay(world, ray, filter, true, world.hitScratch);
    return Nearest(world.hitScratch, hit);
}

}  // namespace detail

namespace Physics {

using detail::ColliderState;
using detail::CurrentWorldState;
using detail::WorldState;

bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
             LayerMask mask, QueryTriggers triggers) {
    WorldState* world = CurrentWorldState();
    const detail::Ray ray = detail::MakeRay(origin, direction, maxDistance);
    if (!world || !ray.valid) {
        return false;
    }
    detail::CastRay(*world, ray, detail::MakeFilter(mask, triggers), true, world->hitScratch);
    return detail::Nearest(world->hitScratch, hit);
}

bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
             QueryTriggers triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, mask, triggers);
}

// Returns one hit per collider, sorted by instance id and not by distance; SortByDistance can
// reorder them. Without a world or a valid ray the vector is empty.
std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                   float maxDistance, LayerMask mask, QueryTriggers triggers) {
    std::vector<RaycastHit> hits;
    WorldState* world = CurrentWorldState();
    const detail::Ray ray = detail::MakeRay(origin, direction, maxDistance);
    if (world && ray.valid) {
        detail::CastRay(*world, ray, detail::MakeFilter(mask, triggers), false, hits);
        std::sort(hits.begin(), hits.end(), detail::ByCreation);
    }
    return hits;
}

int RaycastNonAlloc(const Vector3& origin, const Vector3& direction, RaycastHit* results,
                    int capacity, float maxDistance, LayerMask mask, QueryTriggers triggers) {
    WorldState* world = CurrentWorldState();
    const detail::Ray ray = detail::MakeRay(origin, direction, maxDistance);
    if (!world || !ray.valid || !results || capacity <= 0) {
        return 0;
    }
    // Collecting into the world's scratch vector lets its storage be reused from one call to the
    // next.
    detail::CastRay(*world, ray, detail::MakeFilter(mask, triggers), false, world->hitScratch);
    return detail::CopyOut(world->hitScratch, results, capacity);
}

// The segment serves as both direction and length: from (0,0,0) to (0,3,4) the ray is 5 long. If
// both ends coincide the length is 0, the ray is invalid and the result is false.
bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, LayerMask mask,
              QueryTriggers triggers) {
    const Vector3 segment = end - start;
    return Raycast(start, segment, hit, segment.magnitude(), mask, triggers);
}

bool Linecast(const Vector3& start, const Vector3& end, LayerMask mask, QueryTriggers triggers) {
    RaycastHit hit;
    return Linecast(start, end, hit, mask, triggers);
}

bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                float maxDistance, LayerMask mask, QueryTriggers triggers) {
    WorldState* world = CurrentWorldState();
    const detail::Ray ray = detail::MakeRay(origin, direction, maxDistance);
    if (!world || !ray.valid || !std::isfinite(radius) || radius < 0.0f) {
        return false;
    }
    // With includeStart false, colliders that the sphere already touches at the origin are left
    // out, so they cannot win as the nearest hit.
    detail::CastSphere(*world, ray, radius, detail::MakeFilter(mask, triggers), false,
                       world->hitScratch);
    return detail::Nearest(world->hitScratch, hit);
}

// Unlike SphereCast, this includes colliders touched at the start, with distance 0 and a zero
// point, so callers should check the distance before using the point.
std::vector<RaycastHit> SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                      float maxDistance, LayerMask mask, QueryTriggers triggers) {
    std::vector<RaycastHit> hits;
    WorldState* world = CurrentWorldState();
    const detail::Ray ray = detail::MakeRay(origin, direction, maxDistance);
    if (world && ray.valid && std::isfinite(radius) && radius >= 0.0f) {
        detail::CastSphere(*world, ray, radius, detail::MakeFilter(mask, triggers), true, hits);
        std::sort(hits.begin(), hits.end(), detail::ByCreation);
    }
    return hits;
}

int SphereCastNonAlloc(const Vector3& origin, float radius, const Vector3& direction,
                       RaycastHit* results, int capacity, float maxDistance, LayerMask mask,
                       QueryTriggers triggers) {
    WorldState* world = CurrentWorldState();
    const detail::Ray ray = detail::MakeRay(origin, direction, maxDistance);
    if (!world || !ray.valid || !results || capacity <= 0 || !std::isfinite(radius) ||
        radius < 0.0f) {
        return 0;
    }
    detail::CastSphere(*world, ray, radius, detail::MakeFilter(mask, triggers), true,
                       world->hitScratch);
    return detail::CopyOut(world->hitScratch, results, capacity);
}

std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, LayerMask mask,
                                     QueryTriggers triggers) {
    std::vector<Collider*> colliders;
    if (WorldState* world = CurrentWorldState()) {
        detail::Overlap(*world, center, radius, detail::MakeFilter(mask, triggers),
                        world->colliderScratch);
        // The scratch list is already unique and in creation order, and that order carries over to
        // the result.
        for (detail::ColliderState* state : world->colliderScratch) {
            colliders.push_back(state->owner);
        }
    }
    return colliders;
}

int OverlapSphereNonAlloc(const Vector3& center, float radius, Collider** results, int capacity,
                          LayerMask mask, QueryTriggers triggers) {
    WorldState* world = CurrentWorldState();
    if (!world || !results || capacity <= 0) {
        return 0;
    }
    detail::Overlap(*world, center, radius, detail::MakeFilter(mask, triggers),
                    world->colliderScratch);
    // When there are more colliders than room, the earliest in creation order are kept.
    const int count = std::min(static_cast<int>(world->colliderScratch.size()), capacity);
    for (int i = 0; i < count; ++i) {
        results[i] = world->colliderScratch[i]->owner;
    }
    return count;
}

// Runs the complete overlap and only looks at whether anything was found; it does not stop at the
// first contact.
bool CheckSphere(const Vector3& center, float radius, LayerMask mask, QueryTriggers triggers) {
    WorldState* world = CurrentWorldState();
    if (!world) {
        return false;
    }
    detail::Overlap(*world, center, radius, detail::MakeFilter(mask, triggers),
                    world->colliderScratch);
    return !world->colliderScratch.empty();
}

// Sorts nearest first, with instance id as the tie-break. A negative count is treated as 0.
void SortByDistance(RaycastHit* hits, int count) {
    std::sort(hits, hits + std::max(count, 0), [](const RaycastHit& a, const RaycastHit& b) {
        return a.distance != b.distance ? a.distance < b.distance : detail::ByCreation(a, b);
    });
}

void SortByDistance(std::vector<RaycastHit>& hits) {
    SortByDistance(hits.data(), static_cast<int>(hits.size()));
}

// Null when there is no current scene or the scene has no physics world, so each caller here tests
// the result.
PhysicsWorld* CurrentWorld() {
    Scene* scene = Scene::Current();
    return scene ? scene->GetSystem<PhysicsWorld>() : nullptr;
}

// Without a world this reports a default of 9.81 downward, while SetGravity does nothing in that
// case.
Vector3 gravity() {
    PhysicsWorld* world = CurrentWorld();
    return world ? world->gravity() : Vector3(0.0f, -9.81f, 0.0f);
}

void SetGravity(const Vector3& value) {
    if (PhysicsWorld* world = CurrentWorld()) {
        world->SetGravity(value);
    }
}

void IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (PhysicsWorld* world = CurrentWorld()) {
        world->IgnoreLayerCollision(layerA, layerB, ignore);
    }
}

// The pair is recorded on both colliders and both lists must change together. Leaving early when
// the state already matches also keeps a repeated call from adding duplicates. The lists belong to
// the colliders, so this works even when they are in no world.
void IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    ColliderState& first = WorldState::StateOf(a);
    ColliderState& second = WorldState::StateOf(b);
    if (&first == &second || first.IgnoresPair(second) == ignore) {
        return;
    }
    if (ignore) {
        first.ignoredPairs.push_back(&second);
        second.ignoredPairs.push_back(&first);
    } else {
        std::erase(first.ignoredPairs, &second);
        std::erase(second.ignoredPairs, &first);
    }
    // Only two colliders with objects of their own pair up in the broadphase; a body's
    // colliders are filtered shape by shape at every step, so nothing is cached to drop.
    if (ignore && first.object && second.object && first.world && first.world == second.world) {
        // Pairs formed before the call would otherwise outlive the new rule. Nothing similar is
        // needed when ignoring ends, since there is no pair to remove.
        first.world->RemoveRefusedPairs();
    }
}

// Asking one side is enough, because IgnoreCollision keeps both lists mirrored.
bool GetIgnoreCollision(const Collider& a, const Collider& b) {
    return WorldState::StateOf(a).IgnoresPair(WorldState::StateOf(b));
}

bool GetIgnoreLayerCollision(int layerA, int layerB) {
    PhysicsWorld* world = CurrentWorld();
    return world && world->GetIgnoreLayerCollision(layerA, layerB);
}

void SyncTransforms() {
    if (PhysicsWorld* world = CurrentWorld()) {
        world->SyncTransforms();
    }
}

}  // namespace Physics

// Registers the concrete component types; the Collider base that the queries work with is not
// registered itself.
void RegisterPhysicsComponents() {
    RegisterComponent<BoxCollider>();
    RegisterComponent<SphereCollider>();
    RegisterComponent<CapsuleCollider>();
    RegisterComponent<MeshCollider>();
    RegisterComponent<Rigidbody>();
    RegisterComponent<CharacterController>();
    RegisterComponent<WheelCollider>();
    RegisterComponent<CharacterJoint>();
}

}  // namespace engine
