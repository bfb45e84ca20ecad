/*
 * Fills the mesh library with the built-in shapes under fixed names, then registers the render
 * component types with the reflection system. Shapes are built only when their name is free, so a
 * mesh added earlier under such a name stays in place.
 */
#include "platform/core/assets.h"
#include "platform/core/reflection.h"
#include "platform/render/camera.h"
#include "platform/render/color_grading.h"
#include "platform/render/decal.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/mesh_shapes.h"
#include "platform/render/particle_effect.h"
#include "platform/render/render_system.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/render/trail_renderer.h"

namespace engine {

namespace {

// Looks the name up before calling `make`, so no geometry is generated for a name already taken.
// The captureless lambdas passed in convert to this plain function pointer and fix the arguments.
void AddMissingMesh(const char* name, std::shared_ptr<Mesh> (*make)()) {
    if (!AssetLibrary<Mesh>::Find(name)) {
        AssetLibrary<Mesh>::Add(name, make());
    }
}

}  // namespace

void RegisterRenderComponents() {
    AddMissingMesh("Cube", [] { return Mesh::Cube(); });
    AddMissingMesh("Sphere", [] { return Mesh::Sphere(); });
    AddMissingMesh("Capsule", [] { return Mesh::Capsule(); });
    AddMissingMesh("Plane", [] { return Mesh::Plane(10, 10); });
    AddMissingMesh("Cylinder", [] { return MeshShapes::Cylinder(); });
    RegisterComponent<Camera>();
    RegisterComponent<Light>();
    RegisterComponent<MeshFilter>();
    RegisterComponent<MeshRenderer>();
    RegisterComponent<ColorGrading>();
    RegisterComponent<SkinnedMeshRenderer>();
    RegisterComponent<LineRenderer>();
    RegisterComponent<TrailRenderer>();
    RegisterComponent<ParticleEffect>();
    RegisterComponent<Decal>();
}

}  // namespace engine
