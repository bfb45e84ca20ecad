#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/field_names.h"
#include "platform/core/reflection.h"
#include "platform/math/math.h"
#include "platform/navigation/nav_mesh_types.h"

namespace engine {

class NavMeshWorld;

// Quality of the avoidance an agent would run (stored for the game; agents here are moved
// only by Move and next-position writes, never steered).
enum class ObstacleAvoidanceType { None, LowQuality, MedQuality, GoodQuality, HighQuality };

template <>
struct EnumNames<ObstacleAvoidanceType> {
    static constexpr std::array<std::string_view, 5> names{
        "NoObstacleAvoidance", "LowQualityObstacleAvoidance", "MedQualityObstacleAvoidance",
        "GoodQualityObstacleAvoidance", "HighQualityObstacleAvoidance"};
};

// Keeps its object on the scene's navigation mesh (agent type `agentTypeID`). Enabling it
// snaps it onto the nearest mesh point within the agent type's height. `Move` and writes to
// the transform from outside (taken in at the start of each frame and before each agent call)
// are constrained moves along the surface, the height taken from the mesh; Move writes the
// transform at once, SetNextPosition does not. An agent away from the mesh does not move. A
// disabled agent keeps its last next position and ignores moves.
class NavMeshAgent : public Component {
    SANDBOX_COMPONENT(NavMeshAgent, Component)

  public:
    // Scene-set fields (the setters below check their limits). Radius and height are stored
    // for the game; the mesh keeps the clearances its agent type was baked with.
    int agentTypeID = 0;
    float radius = 0.5f;            // metres, > 0
    float height = 2.0f;            // metres, > 0
    float stoppingDistance = 0.0f;  // metres, >= 0
    ObstacleAvoidanceType obstacleAvoidanceType = ObstacleAvoidanceType::HighQuality;
    int avoidancePriority = 50;              // [0, 99], lower is more important
    int areaMask = NavMeshAreas::kAllAreas;  // areas the agent may walk on

    static void Describe(TypeBuilder<NavMeshAgent>& t);

    // Non-finite or out-of-limit values are refused (priority is clamped to [0, 99]).
    void SetRadius(float metres);
    void SetHeight(float metres);
    void SetStoppingDistance(float metres);
    void SetAvoidancePriority(int priority);
    void SetObstacleAvoidanceType(ObstacleAvoidanceType type);

    // The simulated position on the mesh, world metres.
    Vector3 nextPosition() const { return nextPosition_; }
    // Moves the simulated position towards `position` along the surface (the transform stays).
    void SetNextPosition(const Vector3& position);
    // Moves by a world offset along the surface and writes the transform.
    void Move(const Vector3& offset);
    // Jumps to the mesh point nearest `position` (within the agent type's height); false and
    // no change when there is none.
    bool Warp(const Vector3& position);
    // Enabled, active and standing on the current mesh.
    bool isOnNavMesh() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Called by NavMeshWorld: when it starts, after a bake, at the start of each frame, and
    // when it goes.
    void AttachToWorld(NavMeshWorld& world);
    void PlaceOnMesh();
    void TakeTransformWrites();
    void DetachFromWorld();

  private:
    void MoveAlongSurface(const Vector3& target);
    void WriteTransform();

    // Run-time state.
    NavMeshWorld* world_ = nullptr;
    Vector3 nextPosition_;
    uint64_t polygon_ = 0;
    uint64_t meshVersion_ = 0;
    uint64_t writtenStamp_ = 0;
    Vector3 writtenPosition_;
    bool placed_ = false;
};

}  // namespace engine
