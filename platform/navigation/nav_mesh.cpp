/*
 * Forwards navigation queries to the current scene's NavMeshWorld, looked up anew on every call,
 * so no pointer is kept across a scene change. The queries reset their output before the lookup,
 * so a call that finds no world leaves an empty result instead of the caller's old one.
 */
#include "platform/navigation/nav_mesh.h"

#include "platform/core/scene.h"
#include "platform/navigation/nav_mesh_world.h"

namespace engine::NavMesh {

NavMeshWorld* World() {
    Scene* scene = Scene::Current();
    return scene ? scene->GetSystem<NavMeshWorld>() : nullptr;
}

bool SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance, int areaMask) {
    hit = NavMeshHit{};
    NavMeshWorld* world = World();
    return world && world->SamplePosition(point, hit, maxDistance, areaMask);
}

bool CalculatePath(const Vector3& from, const Vector3& to, int areaMask, NavMeshPath& path) {
    path.ClearCorners();
    NavMeshWorld* world = World();
    return world && world->CalculatePath(from, to, areaMask, path);
}

bool FindClosestEdge(const Vector3& point, NavMeshHit& hit, int areaMask) {
    hit = NavMeshHit{};
    NavMeshWorld* world = World();
    return world && world->FindClosestEdge(point, hit, areaMask);
}

bool Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit, int areaMask) {
    hit = NavMeshHit{};
    NavMeshWorld* world = World();
    // Unlike the other queries this yields true without a world: the walk counts as stopped, with
    // a default hit.
    return !world || world->Raycast(source, target, hit, areaMask);
}

bool RandomPoint(NavMeshHit& hit, int areaMask) {
    hit = NavMeshHit{};
    NavMeshWorld* world = World();
    return world && world->RandomPoint(hit, areaMask);
}

float avoidancePredictionTime() {
    NavMeshWorld* world = World();
    return world ? world->avoidancePredictionTime() : 2.0f;
}

void SetAvoidancePredictionTime(float seconds) {
    // Without a world the value is dropped, and the getter goes on answering 2.
    if (NavMeshWorld* world = World()) {
        world->SetAvoidancePredictionTime(seconds);
    }
}

}  // namespace engine::NavMesh
