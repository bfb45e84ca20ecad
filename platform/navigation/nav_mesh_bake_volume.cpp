/*
 * Turns a local box, which the object may rotate, into the world-aligned box that encloses it.
 */
#include "platform/navigation/nav_mesh_bake_volume.h"

#include <cmath>

#include "platform/core/field_codecs.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"

namespace engine {

void NavMeshBakeVolume::Describe(TypeBuilder<NavMeshBakeVolume>& t) {
    t.Field("center", &NavMeshBakeVolume::center).Field("size", &NavMeshBakeVolume::size);
}

Bounds NavMeshBakeVolume::WorldBounds() const {
    const Transform& t = transform();
    const Vector3 half(std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f,
                       std::fabs(size.z) * 0.5f);
    // Seeding with the transformed centre means the box grows only around points of the volume.
    Bounds box(t.TransformPoint(center), Vector3::zero());
    for (int i = 0; i < 8; ++i) {
        // Three bits pick the signs: i = 5 gives +x, -y, +z.
        const Vector3 corner(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y,
                             i & 4 ? half.z : -half.z);
        box.Encapsulate(t.TransformPoint(center + corner));
    }
    return box;
}

}  // namespace engine
