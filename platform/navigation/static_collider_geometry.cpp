/*
 * Turns the colliders of a scene that stay put into bake geometry in one pass. Each collider is
 * filtered, matched with the modifier that governs it, and handed on as an exact box or as world
 * triangles.
 */
#include "platform/navigation/static_collider_geometry.h"

#include <cmath>

#include "platform/core/scene.h"
#include "platform/navigation/nav_mesh_modifier.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"

namespace engine {
namespace {

// Character controllers need their own test, because they move through their transform and have no
// rigid body to give them away.
bool IsStatic(const Collider& collider) {
    return collider.isActiveAndEnabled() && !collider.isTrigger &&
           collider.attachedRigidbody() == nullptr &&
           dynamic_cast<const CharacterController*>(&collider) == nullptr;
}

// The nearest enabled modifier on the collider's object or above it, or nullptr.
const NavMeshModifier* ModifierOf(const Collider& collider) {
    for (const Transform* t = &collider.transform(); t; t = t->parent()) {
        const NavMeshModifier* modifier = t->gameObject().GetComponent<NavMeshModifier>();
        if (modifier && modifier->enabled()) {
            return modifier;
        }
    }
    return nullptr;
}

void AddCollider(const Collider& collider, int area, bool walkable, NavMeshGeometry& geometry,
                 std::vector<Vector3>& vertices, std::vector<uint32_t>& indices) {
    if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        const Transform& t = box->transform();
        const Vector3 scale = t.lossyScale();
        // A mirrored object has a negative scale, but a box size must be positive: size 2 at scale
        // -3 gives 6.
        const Vector3 size(box->size.x * std::fabs(scale.x), box->size.y * std::fabs(scale.y),
                           box->size.z * std::fabs(scale.z));
        geometry.AddBox(t.TransformPoint(box->center), t.rotation(), size, area, walkable);
        return;
    }
    // The vectors are shared by all calls to save allocations. AppendWorldTriangles only appends,
    // so without clearing, the previous collider's triangles would be added again.
    vertices.clear();
    indices.clear();
    collider.AppendWorldTriangles(vertices, indices);
    geometry.AddTriangles(vertices, indices, area, walkable);
}

}  // namespace

NavMeshGeometry GatherStaticColliderGeometry(const Scene& scene, LayerMask walkableLayers) {
    NavMeshGeometry geometry;
    std::vector<Vector3> vertices;
    std::vector<uint32_t> indices;
    for (Collider* collider : scene.FindObjectsOfType<Collider>()) {
        if (!IsStatic(*collider)) {
            continue;
        }
        const NavMeshModifier* modifier = ModifierOf(*collider);
        if (modifier && modifier->ignoreFromBuild) {
            continue;
        }
        // A modifier without overrideArea can still exclude colliders, but it leaves the area at
        // the default.
        const int area =
            modifier && modifier->overrideArea ? modifier->area : NavMeshAreas::kWalkable;
        const bool walkable = walkableLayers.Contains(collider->gameObject().layer());
        AddCollider(*collider, area, walkable, geometry, vertices, indices);
    }
    return geometry;
}

}  // namespace engine
