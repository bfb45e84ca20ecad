#include "platform/navigation/static_collider_geometry.h"

#include <cmath>

#include "platform/core/scene.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"

namespace engine {
namespace {

bool IsStatic(const Collider& collider) {
    return collider.isActiveAndEnabled() && !collider.isTrigger &&
           collider.attachedRigidbody() == nullptr &&
           dynamic_cast<const CharacterController*>(&collider) == nullptr;
}

void AddCollider(const Collider& collider, bool walkable, NavMeshGeometry& geometry,
                 std::vector<Vector3>& vertices, std::vector<uint32_t>& indices) {
    if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        const Transform& t = box->transform();
        const Vector3 scale = t.lossyScale();
        const Vector3 size(box->size.x * std::fabs(scale.x), box->size.y * std::fabs(scale.y),
                           box->size.z * std::fabs(scale.z));
        geometry.AddBox(t.TransformPoint(box->center), t.rotation(), size, NavMeshAreas::kWalkable,
                        walkable);
        return;
    }
    vertices.clear();
    indices.clear();
    collider.AppendWorldTriangles(vertices, indices);
    geometry.AddTriangles(vertices, indices, NavMeshAreas::kWalkable, walkable);
}

}  // namespace

NavMeshGeometry GatherStaticColliderGeometry(const Scene& scene, LayerMask walkableLayers) {
    NavMeshGeometry geometry;
    std::vector<Vector3> vertices;
    std::vector<uint32_t> indices;
    for (Collider* collider : scene.FindObjectsOfType<Collider>()) {
        if (IsStatic(*collider)) {
            const bool walkable = walkableLayers.Contains(collider->gameObject().layer());
            AddCollider(*collider, walkable, geometry, vertices, indices);
        }
    }
    return geometry;
}

}  // namespace engine
