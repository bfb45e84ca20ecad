#pragma once
#include <algorithm>
// Bullet-side state of the physics module. Only the module's sources and benchmarks
// include this header; gameplay code sees the public headers alone.
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/transform.h"
#include "platform/math/math.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

namespace engine {
class CharacterController;
class CharacterJoint;
class WheelCollider;
}  // namespace engine

namespace engine::detail {

// The size of a transform's world scale on each axis (shapes cannot be mirrored).
inline Vector3 AbsoluteScale(const Transform& t) {
    const Vector3 s = t.lossyScale();
    return Vector3(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z));
}

inline btVector3 ToBt(const Vector3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vector3 FromBt(const btVector3& v) {
    return Vector3(static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z()));
}
inline btQuaternion ToBt(const Quaternion& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quaternion FromBt(const btQuaternion& q) {
    return Quaternion(static_cast<float>(q.x()), static_cast<float>(q.y()),
                      static_cast<float>(q.z()), static_cast<float>(q.w()));
}
inline btTransform ToBt(const Vector3& position, const Quaternion& rotation) {
    return btTransform(ToBt(rotation), ToBt(position));
}

// Which of our records a Bullet collision object belongs to (its user index).
enum ObjectKind : int { kNone = 0, kColliderObject = 1, kBodyObject = 2 };

// The values a collider's Bullet shape was built from; a difference means a rebuild.
struct ShapeKey {
    std::array<float, 10> sizes{};
    const Mesh* mesh = nullptr;
    uint64_t meshVersion = 0;
    bool convex = false;
    bool operator==(const ShapeKey&) const = default;
};
struct ColliderState;
ShapeKey KeyOf(const ColliderState& state);

// A collider's Bullet side. A trigger, a static collider and a character controller own a
// collision object; a solid collider under a rigid body is a child of the body's compound.
struct ColliderState {
    Collider* owner = nullptr;
    // What the per-step walk over every collider compares, kept together at the front.
    ShapeKey key;
    int layer = 0;
    bool trigger = false;
    float friction = 0.6f;
    float bounciness = 0.0f;
    // What a move reads.
    uint64_t seenStamp = 0;
    Vector3 builtScale = Vector3::one();
    bool controller = false;  // a character controller's capsule
    // The trigger calls that components on its object or its body's take, as last seen: a
    // trigger pair where neither side hears any is kept out of the broadphase.
    uint8_t hears = 0;
    Rigidbody* attached = nullptr;  // nearest body in the world (triggers too)
    BodyState* body = nullptr;      // compound holder, nullptr when it owns an object
    // The box given to its object's broadphase leaf when it last moved out of it (the leaf
    // holds at least this box); empty until then.
    Vector3 leafRoomLow;
    Vector3 leafRoomHigh;
    uint64_t movedAtSync = 0;  // the world's sync count when its transform last moved it
    // Triangle data Bullet reads in place (kept alive with the mesh shape, and so declared
    // before it and the object using it).
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
    WorldState* world = nullptr;
    uint64_t order = 0;  // instance id: the deterministic order of results
    int childIndex = -1;
    uint32_t watchKey = 0;  // its transform's key in the world's watch
    Vector3 controllerVelocity;
    void ForgetLeafRoom() {
        leafRoomLow = Vector3::one() * Physics::kInfinity;
        leafRoomHigh = Vector3::one() * -Physics::kInfinity;
    }
    // Colliders this one never touches (each side lists the other); kept out of the world too.
    std::vector<ColliderState*> ignoredPairs;

    bool IgnoresPair(const ColliderState& other) const {
        return std::find(ignoredPairs.begin(), ignoredPairs.end(), &other) != ignoredPairs.end();
    }

    // True for colliders that move (bodies, controllers) as opposed to static geometry.
    bool Movable() const;
    // The body that is simulated (not kinematic), or nullptr.
    bool Dynamic() const;
};

// A rigid body's Bullet side: one btRigidBody with a compound of its solid colliders.
struct BodyState {
    Rigidbody* owner = nullptr;
    WorldState* world = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderState*> colliders;  // compound children in order
    std::vector<ColliderState*> triggers;   // trigger colliders moving with the body
    Vector3 pendingForce;
    Vector3 pendingTorque;
    Vector3 velocity;  // kept while out of the world
    Vector3 angularVelocity;
    Vector3 centerOfMass;  // local, unscaled
    bool centerOfMassSet = false;
    Vector3 velocityBeforeStep;
    Vector3 positionBeforeStep;  // centre of mass
    float sweepRadius = 0.0f;    // metres; 0 for a body without shapes
    uint64_t seenStamp = 0;
    uint32_t watchKey = 0;  // its transform's key in the world's watch
    int depth = 0;
    uint32_t layers = 0;    // the layers of its colliders
    uint8_t hears = 0;      // the trigger calls heard by any of its solid colliders
    bool shapeless = true;  // no solid collider: as of the last ApplyActivation
    int wheelCount = 0;     // wheel colliders carrying it this step
    // Snapshot of the scene-set fields, to notice writes to them.
    float mass = 1.0f, drag = 0.0f, angularDrag = 0.05f, maxAngularVelocity = 50.0f;
    bool useGravity = true, isKinematic = false, canSleep = true;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    bool sleepingRequested = false;

    Transform& transform() const;
    // Kinematic without solid colliders: nothing can touch it.
    bool Untouchable() const;
};

// A wheel's simulation state between fixed steps.
struct WheelState {
    WheelCollider* owner = nullptr;
    WorldState* world = nullptr;
    bool grounded = false;
    WheelHit hit;
    float travel = 0.0f;       // metres the wheel hangs below its mount, [0, suspension]
    float compression = 0.0f;  // metres, suspension minus travel
    float spin = 0.0f;         // radians per second, positive rolling forward
    float spinAngle = 0.0f;    // degrees, [0, 360)
    float sprungMass = 0.0f;
    Rigidbody* body = nullptr;  // the body it carries, found each step
};

// A joint's Bullet constraint while both bodies are in the world.
struct JointState {
    CharacterJoint* owner = nullptr;
    WorldState* world = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    const Rigidbody* own = nullptr;  // the bodies it was built between
    const Rigidbody* other = nullptr;
    Rigidbody* ownBody = nullptr;  // its object's body, found again when its components change
    uint64_t ownBodySeen = 0;      // the object's componentsVersion() when ownBody was found
};

// One collider pair touching in a step.
struct ContactRecord {
    ColliderState* a = nullptr;  // lower order first
    ColliderState* b = nullptr;
    bool trigger = false;
    Vector3 impulse;          // on a, from b
    uint32_t firstPoint = 0;  // its points (as seen from a) in the world's contactPoints
    uint32_t pointCount = 0;
};

enum class ContactPhase : uint8_t { Begin, Stay, End };

// A contact event waiting for delivery. It names its colliders by their states while no
// collider has left the world since the step's delivery began; the first one to leave arms
// every event still waiting with handles, so that callbacks may destroy or disable anything.
// Taking handles only then keeps an event whose objects hear nothing as cheap as a record.
struct ContactEvent {
    ContactPhase phase = ContactPhase::Begin;
    bool trigger = false;
    bool armed = false;
    ColliderState* stateA = nullptr;  // until armed
    ColliderState* stateB = nullptr;
    Handle<Collider> a;  // once armed
    Handle<Collider> b;
    Vector3 velocityA;
    Vector3 velocityB;
    Vector3 impulse;
    uint32_t firstPoint = 0;  // in the world's contactPoints; none for an end
    uint32_t pointCount = 0;
};

// What a watched transform carries: the sync visits these when it moves.
struct PoseWatchers {
    BodyState* body = nullptr;
    std::vector<ColliderState*> colliders;
};

// The whole world: Bullet objects, our registries and the contact bookkeeping.
struct WorldState {
    explicit WorldState(PhysicsWorld& owner);
    ~WorldState();

    PhysicsWorld& owner;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    std::unique_ptr<btOverlapFilterCallback> filter;

    std::vector<ColliderState*> colliders;  // registration order
    // The transforms of bodies and colliders: the sync looks at the poses of those that moved.
    TransformWatch moves;
    std::vector<PoseWatchers> watchers;  // by watch key
    uint64_t poseVisits = 0;             // poses the sync has looked at, for tests
    std::vector<BodyState*> bodies;
    std::vector<WheelState*> wheels;
    std::vector<JointState*> joints;
    std::array<uint32_t, 32> matrix{};  // bit b of matrix[a]: layers a and b collide
    Vector3 gravity{0.0f, -9.81f, 0.0f};
    bool sleepingAllowed = true;
    int64_t steps = 0;
    Scene* stepScene = nullptr;     // the scene whose fixed step is running
    uint64_t hierarchySeen = 0;     // Transform::hierarchyVersion() at the last full sync
    uint64_t contactCallsSeen = 0;  // GameObject::contactCallsVersion() at the last sync
    uint64_t layersSeen = 0;        // GameObject::layersVersion() at the last full sync
    bool syncingAll = false;        // bodies are re-sorted after the sync's walk, not during it
    bool bodiesUnsorted = false;
    // Bumped when a body or wheel joins or leaves: the wheels' bodies are then found again.
    uint64_t wheelLinksVersion = 1;
    uint64_t wheelLinksSeen = 0;
    uint64_t wheelsHierarchySeen = 0;

    std::vector<ContactRecord> previousContacts;
    std::vector<ContactRecord> currentContacts;
    // Buffers the contact bookkeeping reuses from step to step.
    std::vector<ContactPoint> contactPoints;   // this step's points, pair by pair
    std::vector<ContactPoint> gatheredPoints;  // manifold by manifold, before merging
    std::vector<ContactRecord> mergedContacts;
    std::vector<ContactEvent> eventScratch;
    size_t nextEvent = 0;  // the event being delivered; those after it still wait
    bool delivering = false;
    uint64_t contactCallsMade = 0;  // calls on components so far, for tests and benchmarks
    std::vector<Component*> componentScratch;
    std::vector<Handle<Component>> receiverScratch;  // reused by each delivery
    Collision collisionScratch;

    // Scratch space reused by queries so they do not allocate per call.
    std::vector<RaycastHit> hitScratch;
    std::vector<ColliderState*> colliderScratch;
    std::vector<ColliderState*> overlapScratch;
    std::vector<const ColliderState*> startOverlapScratch;  // what a fast body's sweep starts in
    uint64_t syncCount = 0;                                 // SyncAll calls so far
    // Bumped by every change that a query can see (an object added, removed, moved, reshaped
    // or refiltered, a step): results cast at one value hold while it stays.
    uint64_t queryVersion = 1;
    std::vector<btDbvtProxy*> pairPartners;  // see ListPairPartners
    bool partnersListed = false;
    // Colliders in the world that hear trigger calls (those of trigger pairs no other can hear).
    std::vector<const ColliderState*> hearingColliders;
    int triggerControllers = 0;  // controllers' capsules that are triggers: never listed
    std::vector<const ColliderState*> enclosingScratch;  // what a controller's move starts in
    std::unique_ptr<btSphereShape> querySphere;
    std::unique_ptr<btCollisionObject> queryObject;

    // Registration from the components' enable and disable calls.
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void AddWheel(WheelCollider& wheel);
    void RemoveWheel(WheelCollider& wheel);
    void AddJoint(CharacterJoint& joint);
    void RemoveJoint(CharacterJoint& joint);

    // Shape and pose maintenance.
    void BuildShape(ColliderState& state);
    void Attach(ColliderState& state);
    void Detach(ColliderState& state);
    void ReattachUnder(const Transform& root);
    void RebuildBody(BodyState& body);
    void UpdateMassProperties(BodyState& body);
    void PlaceObject(ColliderState& state);
    void PlaceMovedStatic(ColliderState& state);
    // Lists the proxies a moved solid collider without a body can pair with (simulated bodies
    // and the triggers moving with bodies), when there are few enough; valid while the sync
    // places moved colliders and nothing joins or leaves the broadphase.
    void ListPairPartners();
    // Where a moved leaf's new pairs are looked for: Bullet's search of both trees, or only
    // the leaves of the listed partners or of what hears trigger calls.
    enum class PairSearch { Trees, Partners, Hearing };
    PairSearch SearchFor(const ColliderState& state) const;
    // Gives a proxy a leaf `room` metres around the box and adds the pairs it then has.
    void MoveLeaf(btDbvtProxy& proxy, const btVector3& low, const btVector3& high, float room,
                  PairSearch search);
    void PairIfOverlapping(btDbvtProxy& a, btDbvtProxy& b);
    void TeleportBody(BodyState& body);
    void PlaceAwakeObject(btCollisionObject& object);
    void ApplyBodySettings(BodyState& body);
    void ApplyActivation(BodyState& body);
    void RefreshFilter(btCollisionObject& object);
    // Takes up changes of who hears trigger contacts: pairs that have become audible are
    // found at once (their leaves may not move again), those that no longer are dropped.
    void RefreshHearing();
    // Adds the broadphase pairs the filter now allows between an object and the leaves its
    // leaf overlaps, keeping those it has (and their manifolds).
    void FindPairsOf(btCollisionObject& object);
    void RefreshJoints();
    // Rebuilds the joints of a body whose frame changed (centre of mass, shape).
    void ResetJointsOf(const BodyState& body);
    // `parentsMayHaveChanged` false skips looking for a new owning body (no reparenting
    // happened since the last sync).
    void SyncCollider(ColliderState& state, bool parentsMayHaveChanged = true);
    void SyncBody(BodyState& body);
    // The halves of the two above: fields written by scene code (every record, each step),
    // and the pose (records whose transform moved). True when the collider was rebuilt.
    // `layersMayHaveChanged` false skips the layer (no object's layer changed since the last
    // full sync).
    bool SyncColliderSettings(ColliderState& state, bool layersMayHaveChanged = true);
    void SyncColliderPose(ColliderState& state, bool parentsMayHaveChanged);
    void RebuildCollider(ColliderState& state);
    void SyncBodySettings(BodyState& body);
    void SyncBodyPose(BodyState& body);
    // Keys a record to its transform's watch (Add) and lets it go (Remove).
    uint32_t WatchPose(Transform& transform);
    void UnwatchPose(uint32_t key);
    void SyncAll();
    void SortBodies();  // parents before children, for the write-back
    void WriteBack();

    // The step.
    void Step(float seconds);
    void StepWheels(float seconds);
    void LinkWheels();
    void ApplyForces();
    void ClampFastBodies();
    void CollectContacts();
    void DispatchContacts();
    // Gives every waiting event handles: called before a collider or body leaves the world.
    void ArmWaitingEvents();
    void Deliver(Scene& scene, const ContactEvent& event, Collider& self, Collider& other,
                 bool selfIsA);

    static BodyState& StateOf(const Rigidbody& body) { return *body.state_; }
    static ColliderState& StateOf(const Collider& collider) { return *collider.state_; }

    bool LayersCollide(int a, int b) const { return (matrix[a] >> b) & 1u; }
    // Drops broadphase pairs that the pair filter no longer allows.
    void RemoveRefusedPairs();
    uint32_t LayersOf(const btCollisionObject& object) const;
    // The collider behind a Bullet object and compound child index.
    ColliderState* Resolve(const btCollisionObject* object, int childIndex) const;
};

// The contact calls taken on a collider's object and on its body's object: a superset of
// what hears the collider's contacts.
uint8_t CallsHeardBy(const Collider& collider);
constexpr uint8_t kTriggerCalls = kTriggerBeginCall | kTriggerStayCall | kTriggerEndCall;

// The world of the current scene, or nullptr.
WorldState* CurrentWorldState();
// The world a component's scene owns, or nullptr.
WorldState* WorldOf(const Component& component);

// Query filtering shared by the casts: layer mask, triggers and an optional ignored body.
struct QueryFilter {
    LayerMask mask = LayerMask::All();
    bool triggers = true;
    const Rigidbody* ignoreBody = nullptr;
    const ColliderState* ignoreCollider = nullptr;
    // Further colliders to skip (those a sweep starts inside), or nullptr.
    const std::vector<const ColliderState*>* ignoreAlso = nullptr;
    // The colliders of the thing that moves: what they ignore in pairs is skipped too.
    std::span<ColliderState* const> movingColliders;
    bool Accepts(const ColliderState& state) const;
    // A cheap first test on a whole Bullet object (a body's children are checked one by one
    // afterwards with Accepts).
    bool MayHit(const btCollisionObject& object) const;
};

// A ray of `length` metres along a unit direction; invalid (casting nothing) for a
// non-finite origin or direction, a zero direction or a length that is not positive.
struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit
    float length = 0.0f;
    bool valid = false;
};
Ray MakeRay(const Vector3& origin, const Vector3& direction, float maxDistance);
QueryFilter MakeFilter(LayerMask mask, QueryTriggers triggers);
RaycastHit MakeHit(ColliderState& state, const Vector3& point, const Vector3& normal,
                   float distance, int triangle);
// Keeps the nearer of two hits on one collider, or adds a hit for a new collider.
void KeepNearest(std::vector<RaycastHit>& hits, const RaycastHit& hit);
// Sorts the hits by collider creation and copies at most `capacity` of them out.
int CopyOut(std::vector<RaycastHit>& hits, RaycastHit* results, int capacity);

// The closest accepted hit along a ray of `length` metres (direction of unit length).
bool ClosestRay(WorldState& world, const Vector3& origin, const Vector3& direction, float length,
                const QueryFilter& filter, RaycastHit& hit);

// Sweeps a convex shape from one pose to another and calls `visit(collider, fraction, point,
// normal, triangle)` for each accepted hit (world point and normal; triangle of a mesh or -1).
template <class Visit>
void SweepConvex(WorldState& world, const btConvexShape& shape, const btTransform& from,
                 const btTransform& to, const QueryFilter& filter, Visit&& visit) {
    struct Callback : btCollisionWorld::ConvexResultCallback {
        WorldState& world;
        const QueryFilter& filter;
        Visit& visit;
        Callback(WorldState& w, const QueryFilter& f, Visit& v) : world(w), filter(f), visit(v) {}
        // Rejecting here, before Bullet computes anything, matters: a controller's sweep
        // starts inside its own capsule, which would cost a penetration solve every time.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return filter.MayHit(*static_cast<const btCollisionObject*>(proxy->m_clientObject));
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                                 bool normalInWorld) override {
            const int child =
                result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
            ColliderState* state = world.Resolve(result.m_hitCollisionObject, child);
            if (state && filter.Accepts(*state)) {
                const btVector3 normal =
                    normalInWorld ? result.m_hitNormalLocal
                                  : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                        result.m_hitNormalLocal;
                const int triangle =
                    result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
                visit(*state, static_cast<float>(result.m_hitFraction),
                      FromBt(result.m_hitPointLocal), FromBt(normal), triangle);
            }
            return m_closestHitFraction;
        }
    } callback(world, filter, visit);
    world.world.convexSweepTest(&shape, from, to, callback, 0.0);
}

// Contacts of a probe object (not in the world) with every accepted collider: calls
// `visit(collider, point on collider, normal from the collider towards the probe, depth)`.
template <class Visit>
void ContactTest(WorldState& world, btCollisionObject& probe, const QueryFilter& filter,
                 Visit&& visit) {
    struct Callback : btCollisionWorld::ContactResultCallback {
        WorldState& world;
        const QueryFilter& filter;
        const btCollisionObject* probe;
        Visit& visit;
        Callback(WorldState& w, const QueryFilter& f, const btCollisionObject* p, Visit& v)
            : world(w), filter(f), probe(p), visit(v) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return filter.MayHit(*static_cast<const btCollisionObject*>(proxy->m_clientObject));
        }
        btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int,
                                 int indexA, const btCollisionObjectWrapper* b, int,
                                 int indexB) override {
            const bool probeIsA = a->getCollisionObject() == probe;
            const btCollisionObjectWrapper* other = probeIsA ? b : a;
            const int child = probeIsA ? indexB : indexA;
            ColliderState* state = world.Resolve(other->getCollisionObject(), child);
            if (state && filter.Accepts(*state)) {
                // m_normalWorldOnB points from B towards A.
                const Vector3 normal = FromBt(point.m_normalWorldOnB) * (probeIsA ? 1.0f : -1.0f);
                const Vector3 onOther =
                    FromBt(probeIsA ? point.getPositionWorldOnB() : point.getPositionWorldOnA());
                visit(*state, onOther, normal, -static_cast<float>(point.getDistance()));
            }
            return 0;
        }
    } callback(world, filter, &probe, visit);
    world.world.contactTest(&probe, callback);
}

}  // namespace engine::detail
