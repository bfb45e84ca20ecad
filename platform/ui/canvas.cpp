#include "platform/ui/canvas.h"

#include "platform/core/field_codecs.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Canvas::Describe(TypeBuilder<Canvas>& t) {
    t.Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("sortOrder", &Canvas::sortOrder);
}

float Canvas::ScaleFactor(int screenWidth, int screenHeight) const {
    const auto usable = [](float value) { return std::isfinite(value) && value > 0.0f; };
    if (!usable(referenceResolution.x) || !usable(referenceResolution.y)) {
        return 1.0f;
    }
    const float match =
        std::isfinite(matchWidthOrHeight) ? std::clamp(matchWidthOrHeight, 0.0f, 1.0f) : 0.5f;
    const float logWidth = std::log2(std::max(screenWidth, 1) / referenceResolution.x);
    const float logHeight = std::log2(std::max(screenHeight, 1) / referenceResolution.y);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

}  // namespace engine
