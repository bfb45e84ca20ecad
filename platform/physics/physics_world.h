#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/layers.h"
#include "platform/core/system.h"
#include "platform/math/math.h"

namespace engine {

class Collider;
class Scene;
namespace detail {
struct WorldState;
}  // namespace detail

// The scene's rigid-body world (on Bullet). Each fixed step it takes in transform writes
// (static colliders, kinematic bodies, teleported dynamic bodies), applies the frame's
// forces, runs one simulation step of the fixed step's length, writes dynamic poses back to
// transforms and then calls the contact and trigger callbacks of that step (begin, stay,
// end; in a deterministic order) on every component, enabled or not, of the two colliders'
// objects and of their rigid bodies' objects whose type overrides the call (Component::
// contactCalls): contacts between objects where nothing listens cost no call. Collision callbacks need a simulated body on
// one side; trigger callbacks a body or character controller. A collider that leaves the
// world (disabled, destroyed) ends its contacts without end calls. Colliders and bodies join
// from their enable calls; a scene without a PhysicsWorld simply has no physics.
class PhysicsWorld : public System {
  public:
    PhysicsWorld();
    // Also takes in the colliders and bodies already enabled in the scene.
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void FixedStep(Scene& scene, float seconds) override;

    // Metres per second squared; applies to every body at once (default (0, -9.81, 0)).
    Vector3 gravity() const;
    void SetGravity(const Vector3& gravity);  // non-finite refused

    // The layer collision matrix (symmetric; every pair collides by default). Pairs already
    // touching stop reporting at the next step. Layers outside [0, 31] are refused.
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    // The layers that a collider on `layer` collides with.
    LayerMask CollisionMask(int layer) const;

    // Bodies at rest may sleep (default true).
    void SetSleepingAllowed(bool allowed);

    // Takes in transform writes at once instead of at the next fixed step.
    void SyncTransforms();

    // Calls `visit` for every enabled non-trigger collider on an active object that has no
    // rigid body (static geometry), in registration order.
    void ForEachStaticCollider(const std::function<void(Collider&)>& visit) const;

    // Fixed steps simulated so far.
    int64_t stepCount() const;
    // Colliders registered now (bodies' colliders included).
    int colliderCount() const;

    // Internal state for the module's own sources and benchmarks.
    detail::WorldState& state() { return *state_; }

  private:
    std::unique_ptr<detail::WorldState> state_;
};

}  // namespace engine
