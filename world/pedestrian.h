#pragma once
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/navigation/nav_mesh_types.h"
#include "platform/physics/collision.h"
#include "player/hit_receiver.h"

namespace engine {
class NavMeshAgent;
}

// An ambient pedestrian: walks the points of the scene's path object (the children of the
// object named `pathName`, in order and round again), starting at the nearest one, and
// removes itself once it is farther than `removeDistance` from the main camera or older than
// `lifetime`, so spawners that never stop keep a bounded crowd. Without a path it walks
// straight ahead. An animator on its object plays the humanoid's walk while it walks (set
// walkSpeed to the walk clip's pace so the feet keep to the ground).
//
// When the scene has a baked navigation mesh it starts on the mesh point nearest its spawn
// (within `placeDistance`; with none it leaves at once) and walks between its points along
// mesh paths, corner by corner, never off the mesh. Without a mesh it walks straight between
// them. A bullet, a punch or a heavy body (a car) striking its collider faster than
// `knockDownSpeed` knocks it down: it falls as a ragdoll and is removed `lieDownFor` seconds
// later. The car keeps most of its speed, as when striking a body of a pedestrian's mass.
class Pedestrian : public Dravik::HitReceiver {
    SANDBOX_COMPONENT(Pedestrian, Dravik::HitReceiver)

  public:
    static void Describe(engine::TypeBuilder<Pedestrian>& t);

    std::string pathName = "PedestrianPath";
    float walkSpeed = 1.4f;        // metres per second, >= 0
    float turnSpeed = 6.0f;        // per second, heading follow rate, >= 0
    float lifetime = 120.0f;       // seconds
    float removeDistance = 70.0f;  // metres from the main camera
    float arriveDistance = 0.5f;   // metres: a point or path corner counts as reached within this
    float placeDistance = 12.0f;   // metres from the spawn searched for the mesh, > 0
    float knockDownSpeed = 3.0f;   // metres per second of a heavy body's impact, > 0
    float knockDownMass = 100.0f;  // kilograms: lighter bodies (bullets, shells) do not count
    float lieDownFor = 8.0f;       // seconds a fallen pedestrian lies before it goes, >= 0

    static constexpr float kBodyMass = 70.0f;  // kilograms, what a car strikes

    void OnStart() override;
    void OnUpdate() override;
    void OnCollisionBegin(const engine::Collision& collision) override;
    void TakePlayerHit(float damage, Dravik::HitKind kind, engine::GameObject* attacker) override;

    // Falls as a ragdoll whose bodies start at `push` (metres per second); once only.
    void KnockDown(const engine::Vector3& push);

    float age() const { return age_; }
    bool down() const { return down_; }
    // Whether it walks on the navigation mesh (placed on one at start).
    bool onNavigationMesh() const;
    // The mesh path of the current leg (empty without a mesh).
    const std::vector<engine::Vector3>& route() const { return route_.corners; }

  private:
    bool ShouldLeave() const;
    bool PlaceOnMesh();
    void WalkTowards(const engine::Vector3& goal);
    void WalkStraightAlong(engine::Transform& path);
    void WalkMeshRoute(engine::Transform& path);
    void PlanLeg(engine::Transform& path);
    int NearestPoint(const engine::Transform& path) const;

    engine::Handle<engine::Transform> path_;
    engine::Handle<engine::NavMeshAgent> agent_;
    engine::NavMeshPath route_;
    size_t nextCorner_ = 0;
    int nextPoint_ = 0;
    float age_ = 0.0f;
    bool down_ = false;
};
