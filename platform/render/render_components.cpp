#include "platform/core/reflection.h"
#include "platform/render/camera.h"
#include "platform/render/color_grading.h"
#include "platform/render/light.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_system.h"

namespace engine {

void RegisterRenderComponents() {
    RegisterComponent<Camera>();
    RegisterComponent<Light>();
    RegisterComponent<MeshFilter>();
    RegisterComponent<MeshRenderer>();
    RegisterComponent<ColorGrading>();
}

}  // namespace engine
