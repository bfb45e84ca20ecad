#pragma once
#include <vector>

#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh_filter.h"

// Dents a vehicle's meshes. On every contact begin of the object's colliders the impact
// becomes a force in [0, 1] (relative speed, its vertical part damped, times how squarely the
// contact faces the object's centre, over maxCollisionStrength), and the vertices within
// demolutionRange of the contact point move by up to maxMoveDelta, falling off linearly with
// the squared distance, in a direction blended between away from the impact and horizontally
// towards the object's centre. Only vertex positions and bounds change; dents accumulate.
class Damage : public engine::Component {
    SANDBOX_COMPONENT(Damage, engine::Component)

  public:
    // Scene-set fields.
    float maxMoveDelta = 1.0f;           // metres (object local) at force 1 and distance 0
    float maxCollisionStrength = 50.0f;  // impact strength that gives force 1, > 0
    float YforceDamp = 0.1f;             // factor on the vertical relative velocity
    float demolutionRange = 0.5f;        // metres (world) around the impact; read at start
    float impactDirManipulator = 0.0f;   // 0 away from the impact, 1 towards the centre
    // Meshes to dent; empty: every mesh filter of the object and its active children.
    std::vector<engine::Handle<engine::MeshFilter>> optionalMeshList;

    static void Describe(engine::TypeBuilder<Damage>& t);

    // Dents around the world point with strength `force` (clamped to [0, 1]); a non-finite
    // point or force dents nothing.
    void OnMeshForce(const engine::Vector3& originPos, float force);
    // The same with x, y, z the point and w the force.
    void OnMeshForce(const engine::Vector4& originPosAndForce);

    void OnStart() override;
    void OnCollisionBegin(const engine::Collision& collision) override;

    // Run-time state, chosen at start.
    std::vector<engine::Handle<engine::MeshFilter>> meshfilters;
    float sqrDemRange = 0.0f;

  private:
    void DentMesh(engine::MeshFilter& filter, const engine::Vector3& originPos, float force);
};
