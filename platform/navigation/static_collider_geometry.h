#pragma once
#include "platform/core/layers.h"
#include "platform/navigation/nav_mesh_geometry.h"
#include "platform/navigation/nav_mesh_types.h"

namespace engine {

class Scene;

// The bake input of a scene: every enabled, non-trigger collider on an active object that
// moves with no rigid body (character controllers excluded). Boxes become solid boxes, other
// shapes their surface triangles. Colliders on walkableLayers are walkable (area 0, or the
// area of a NavMeshModifier above them); the others only block. Modifiers can leave colliders
// out.
NavMeshGeometry GatherStaticColliderGeometry(const Scene& scene, LayerMask walkableLayers);

}  // namespace engine
