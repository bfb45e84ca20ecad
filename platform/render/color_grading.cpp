#include "platform/render/color_grading.h"

#include "platform/core/field_codecs.h"

namespace engine {

void ColorGrading::Describe(TypeBuilder<ColorGrading>& t) {
    t.Field("saturation", &ColorGrading::saturation)
        .Field("postExposure", &ColorGrading::postExposure);
}

}  // namespace engine
