/*
 * Keeps an agent's simulated position and polygon on the baked surface and in step with its
 * transform. Placing and warping search for the nearest mesh point, while moves walk on from the
 * stored polygon. The transform's change stamp and position are remembered after each write, so
 * that later changes from outside can be told apart and taken in before the next move. A stored
 * polygon is valid only for the mesh version recorded with it.
 */
#include "platform/navigation/nav_mesh_agent.h"

#include <algorithm>
#include <cmath>

#include "platform/core/field_codecs.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/navigation/nav_mesh_state.h"
#include "platform/navigation/nav_mesh_world.h"

namespace engine {

void NavMeshAgent::Describe(TypeBuilder<NavMeshAgent>& t) {
    t.Field("agentTypeID", &NavMeshAgent::agentTypeID)
        .Field("radius", &NavMeshAgent::radius)
        .Field("height", &NavMeshAgent::height)
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .Field("obstacleAvoidanceType", &NavMeshAgent::obstacleAvoidanceType)
        .Field("avoidancePriority", &NavMeshAgent::avoidancePriority)
        .Field("areaMask", &NavMeshAgent::areaMask);
}

void NavMeshAgent::SetRadius(float metres) {
    if (std::isfinite(metres) && metres > 0.0f) {
        radius = metres;
    }
}

void NavMeshAgent::SetHeight(float metres) {
    if (std::isfinite(metres) && metres > 0.0f) {
        height = metres;
    }
}

void NavMeshAgent::SetStoppingDistance(float metres) {
    if (std::isfinite(metres) && metres >= 0.0f) {
        stoppingDistance = metres;
    }
}

void NavMeshAgent::SetAvoidancePriority(int priority) {
    // Out-of-range priorities are pulled in, not refused: 120 becomes 99 and -5 becomes 0.
    avoidancePriority = std::clamp(priority, 0, 99);
}

void NavMeshAgent::SetObstacleAvoidanceType(ObstacleAvoidanceType type) {
    const int value = static_cast<int>(type);
    if (value >= 0 && value <= static_cast<int>(ObstacleAvoidanceType::HighQuality)) {
        obstacleAvoidanceType = type;
    }
}

bool NavMeshAgent::isOnNavMesh() const {
    // The version test makes the answer false between a new bake and the agent's next placement.
    return placed_ && world_ && isActiveAndEnabled() && meshVersion_ == world_->meshVersion();
}

void NavMeshAgent::OnEnable() {
    if (NavMeshWorld* world = scene().GetSystem<NavMeshWorld>()) {
        AttachToWorld(*world);
    }
    // Runs without a world too, so that nextPosition starts at the transform's position.
    PlaceOnMesh();
}

void NavMeshAgent::OnDisable() {
    DetachFromWorld();
}

void NavMeshAgent::OnDestroy() {
    DetachFromWorld();
}

void NavMeshAgent::AttachToWorld(NavMeshWorld& world) {
    // Leaves any earlier world first, so the agent is never registered twice.
    DetachFromWorld();
    world_ = &world;
    world_->AddAgent(*this);
}

void NavMeshAgent::DetachFromWorld() {
    if (world_) {
        world_->RemoveAgent(*this);
    }
    world_ = nullptr;
}

void NavMeshAgent::PlaceOnMesh() {
    placed_ = false;
    nextPosition_ = transform().position();
    const detail::NavSurface* surface = world_ ? world_->QuerySurface(agentTypeID) : nullptr;
    if (!surface) {
        return;
    }
    // Recorded before the search, so an agent that finds no mesh nearby does not search again
    // every frame, only after a new bake or an outside move.
    meshVersion_ = world_->meshVersion();
    const detail::MeshPoint found =
        surface->Nearest(nextPosition_, surface->MappingRadius(), areaMask);
    if (found.polygon == 0) {
        return;
    }
    placed_ = true;
    polygon_ = found.polygon;
    nextPosition_ = found.position;
    WriteTransform();
}

bool NavMeshAgent::Warp(const Vector3& position) {
    const detail::NavSurface* surface = world_ ? world_->QuerySurface(agentTypeID) : nullptr;
    // Every check comes before the first assignment, so a failed warp leaves the agent as it was.
    if (!surface || !isActiveAndEnabled()) {
        return false;
    }
    const detail::MeshPoint found = surface->Nearest(position, surface->MappingRadius(), areaMask);
    if (found.polygon == 0) {
        return false;
    }
    placed_ = true;
    meshVersion_ = world_->meshVersion();
    polygon_ = found.polygon;
    nextPosition_ = found.position;
    WriteTransform();
    return true;
}

void NavMeshAgent::TakeTransformWrites() {
    if (!world_ || !isActiveAndEnabled()) {
        return;
    }
    // Polygon references belong to one bake, so after a new one the agent is placed afresh from
    // its transform instead of moved.
    if (meshVersion_ != world_->meshVersion()) {
        PlaceOnMesh();
        return;
    }
    const Transform& own = transform();
    // An equal stamp means nothing has touched the transform since the last write or check, which
    // spares the position comparison.
    if (own.changeStamp() == writtenStamp_) {
        return;
    }
    const Vector3 position = own.position();
    writtenStamp_ = own.changeStamp();
    if (position.x == writtenPosition_.x && position.y == writtenPosition_.y &&
        position.z == writtenPosition_.z) {
        return;  // only the rotation or a parent's unrelated change
    }
    // An agent off the mesh has no polygon to walk from, so an outside move is a fresh chance to
    // snap on.
    if (!placed_) {
        PlaceOnMesh();
        return;
    }
    // The outside position is only a target: the agent walks towards it from its last mesh point,
    // and the transform is then set to where it got.
    MoveAlongSurface(position);
    WriteTransform();
}

void NavMeshAgent::MoveAlongSurface(const Vector3& target) {
    const detail::NavSurface* surface = world_->QuerySurface(agentTypeID);
    if (!surface) {
        placed_ = false;
        return;
    }
    const detail::MeshPoint from{static_cast<dtPolyRef>(polygon_), nextPosition_, 0.0f};
    const detail::MeshPoint moved = surface->MoveAlong(from, target, areaMask);
    polygon_ = moved.polygon;
    nextPosition_ = moved.position;
}

void NavMeshAgent::SetNextPosition(const Vector3& position) {
    if (!position.IsFinite()) {
        return;
    }
    // Outside writes go first, so the walk starts from where the game last put the agent.
    TakeTransformWrites();
    if (!isOnNavMesh()) {
        return;
    }
    MoveAlongSurface(position);
}

void NavMeshAgent::Move(const Vector3& offset) {
    if (!offset.IsFinite()) {
        return;
    }
    TakeTransformWrites();
    if (!isOnNavMesh()) {
        return;
    }
    // The offset counts from the simulated position, not the transform: at x = 1 with an offset of
    // 0.5 the target is x = 1.5, even if the transform lags behind.
    MoveAlongSurface(nextPosition_ + offset);
    WriteTransform();
}

void NavMeshAgent::WriteTransform() {
    Transform& own = transform();
    own.SetPosition(nextPosition_);
    // Stamp and position are read back after the write, so the agent's own change is not mistaken
    // for an outside one and the exact comparison uses the value the transform really reports.
    writtenStamp_ = own.changeStamp();
    writtenPosition_ = own.position();
}

}  // namespace engine
