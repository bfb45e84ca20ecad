#include "platform/core/reflection.h"
#include "platform/render/camera.h"
#include "platform/render/color_grading.h"
#include "platform/render/decal.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_effect.h"
#include "platform/render/render_system.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/render/trail_renderer.h"

namespace engine {

void RegisterRenderComponents() {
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
