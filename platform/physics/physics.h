#pragma once
#include <limits>
#include <vector>

#include "platform/core/layers.h"
#include "platform/math/math.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

namespace engine {

// Whether a query reports trigger colliders.
enum class QueryTriggers { Collide, Ignore };

// One hit of a ray or sphere cast. Pointers stay valid until the end of the frame.
struct RaycastHit {
    Vector3 point;          // world metres; (0, 0, 0) for a sphere cast's start overlap
    Vector3 normal;         // unit, the surface normal (minus the direction for a start overlap)
    float distance = 0.0f;  // metres along the direction, >= 0
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's body, or nullptr
    // The collider's rigid body's transform when it has one, else the collider's own.
    Transform* transform = nullptr;
    int triangleIndex = -1;  // triangle of a triangle mesh hit, else -1
};

// Queries against the current scene's physics world (Scene::Current()). Every query takes
// a layer mask tested against the collider's object layer only, reports triggers unless
// told to ignore them, skips disabled colliders and inactive objects, ignores back faces of
// triangle meshes and never reports a collider containing the ray's origin. Directions need
// not be unit length (a zero direction hits nothing). Results come in a deterministic
// order: by collider creation unless sorted. Without a world every query finds nothing.
namespace Physics {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The closest hit along the ray within maxDistance metres.
bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
             float maxDistance = kInfinity, LayerMask mask = LayerMask::All(),
             QueryTriggers triggers = QueryTriggers::Collide);
bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
             LayerMask mask = LayerMask::All(), QueryTriggers triggers = QueryTriggers::Collide);
// One hit (the nearest) per collider along the ray, unsorted.
std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                   float maxDistance = kInfinity, LayerMask mask = LayerMask::All(),
                                   QueryTriggers triggers = QueryTriggers::Collide);
// RaycastAll into the caller's array: returns the count, at most `capacity`.
int RaycastNonAlloc(const Vector3& origin, const Vector3& direction, RaycastHit* results,
                    int capacity, float maxDistance = kInfinity, LayerMask mask = LayerMask::All(),
                    QueryTriggers triggers = QueryTriggers::Collide);
// The closest hit along the segment from start to end.
bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit,
              LayerMask mask = LayerMask::All(), QueryTriggers triggers = QueryTriggers::Collide);
bool Linecast(const Vector3& start, const Vector3& end, LayerMask mask = LayerMask::All(),
              QueryTriggers triggers = QueryTriggers::Collide);

// A sphere of `radius` metres swept along the direction: the closest hit, not counting
// colliders the sphere overlaps at its start.
bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                float maxDistance = kInfinity, LayerMask mask = LayerMask::All(),
                QueryTriggers triggers = QueryTriggers::Collide);
// One hit per collider along the sweep; colliders overlapping the start sphere are reported
// with distance 0, point (0, 0, 0) and normal minus the direction.
std::vector<RaycastHit> SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                      float maxDistance = kInfinity,
                                      LayerMask mask = LayerMask::All(),
                                      QueryTriggers triggers = QueryTriggers::Collide);
int SphereCastNonAlloc(const Vector3& origin, float radius, const Vector3& direction,
                       RaycastHit* results, int capacity, float maxDistance = kInfinity,
                       LayerMask mask = LayerMask::All(),
                       QueryTriggers triggers = QueryTriggers::Collide);

// Colliders touching or inside the sphere.
std::vector<Collider*> OverlapSphere(const Vector3& center, float radius,
                                     LayerMask mask = LayerMask::All(),
                                     QueryTriggers triggers = QueryTriggers::Collide);
// Into the caller's array: returns the count, at most `capacity` (the first ones in the
// deterministic order).
int OverlapSphereNonAlloc(const Vector3& center, float radius, Collider** results, int capacity,
                          LayerMask mask = LayerMask::All(),
                          QueryTriggers triggers = QueryTriggers::Collide);
// Whether any collider touches the sphere.
bool CheckSphere(const Vector3& center, float radius, LayerMask mask = LayerMask::All(),
                 QueryTriggers triggers = QueryTriggers::Collide);

// Sorts hits by distance, nearest first (ties by collider creation).
void SortByDistance(RaycastHit* hits, int count);
void SortByDistance(std::vector<RaycastHit>& hits);

// Global gravity of the current world, metres per second squared ((0, -9.81, 0) without one).
Vector3 gravity();
void SetGravity(const Vector3& gravity);
// The current world's layer collision matrix.
void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
bool GetIgnoreLayerCollision(int layerA, int layerB);
// One pair of colliders that never touch (no contact, no collision or trigger event, and a
// fast body's sweep passes through), whatever their layers; undone with ignore false, and
// forgotten when either collider is destroyed. A pair already touching stops reporting at the
// next step. Queries are not affected. Needs no world: the pair holds across worlds.
void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
bool GetIgnoreCollision(const Collider& a, const Collider& b);
void SyncTransforms();
// The current scene's world, or nullptr.
PhysicsWorld* CurrentWorld();

}  // namespace Physics

// Registers the module's component types for scene files.
void RegisterPhysicsComponents();

}  // namespace engine
