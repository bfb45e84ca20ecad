#pragma once
#include "platform/math/math.h"
#include "platform/navigation/nav_mesh_types.h"

namespace engine {

class NavMeshWorld;

// Queries on the current scene's navigation mesh (Scene::Current()'s NavMeshWorld, agent
// type 0), with the semantics of NavMeshWorld's functions. Without a scene, a world or a
// baked mesh every query fails: hits report no point and paths are invalid.
namespace NavMesh {

// Every area (the mask of areas 0..15).
inline constexpr int AllAreas = NavMeshAreas::kAllAreas;

// The current scene's navigation world, or nullptr.
NavMeshWorld* World();

// The Euclidean nearest mesh point within maxDistance metres of point.
bool SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance, int areaMask);
// A path between the points over the areas of the mask; false when the path is invalid.
bool CalculatePath(const Vector3& from, const Vector3& to, int areaMask, NavMeshPath& path);
// The mesh boundary point nearest the point, with the inward horizontal normal.
bool FindClosestEdge(const Vector3& point, NavMeshHit& hit, int areaMask);
// True when the mesh boundary stops a walk from source towards target; hit is that point.
bool Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit, int areaMask);
// A random point on the mesh (engine::Random).
bool RandomPoint(NavMeshHit& hit, int areaMask);

// Seconds agents look ahead for avoidance, >= 0 (stored for the game; default 2).
float avoidancePredictionTime();
void SetAvoidancePredictionTime(float seconds);

}  // namespace NavMesh
}  // namespace engine
