/*
 * Keeps the render system's record of live grading components in step with enabling and disabling,
 * and names the two fields that are serialised.
 */
#include "platform/render/color_grading.h"

#include "platform/core/field_codecs.h"
#include "platform/render/render_system.h"

namespace engine {

void ColorGrading::OnEnable() {
    RenderSystem::Register(*this);
}

void ColorGrading::OnDisable() {
    RenderSystem::Unregister(*this);
}

void ColorGrading::Describe(TypeBuilder<ColorGrading>& t) {
    t.Field("saturation", &ColorGrading::saturation)
        .Field("postExposure", &ColorGrading::postExposure);
}

}  // namespace engine
