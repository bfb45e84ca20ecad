#pragma once
#include "platform/core/bounds.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/math/math.h"

namespace engine {

// Marks where agents may walk: when a scene holds enabled bake volumes, the mesh a scene
// load asks for is baked only over them (their world boxes, x and z), not over the whole
// ground. Put one over each patrol area and route of a large scene.
class NavMeshBakeVolume : public Component {
    SANDBOX_COMPONENT(NavMeshBakeVolume, Component)

  public:
    Vector3 center;                     // metres, in the object's frame
    Vector3 size{10.0f, 10.0f, 10.0f};  // metres per local axis (the sign is ignored)

    static void Describe(TypeBuilder<NavMeshBakeVolume>& t);

    // The world box around the volume.
    Bounds WorldBounds() const;
};

}  // namespace engine
