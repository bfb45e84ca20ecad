/*
 * Tells RenderSystem about a light while its component is enabled, names its fields for the type
 * description and checks new intensities.
 */
#include "platform/render/light.h"

#include <cmath>

#include "platform/core/field_codecs.h"
#include "platform/core/log.h"
#include "platform/render/render_system.h"

namespace engine {

void Light::OnEnable() {
    RenderSystem::Register(*this);
}

void Light::OnDisable() {
    RenderSystem::Unregister(*this);
}

void Light::Describe(TypeBuilder<Light>& t) {
    t.Field("lightType", &Light::lightType)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range);
}

void Light::SetIntensity(float value) {
    // NaN compares false with 0, so it needs the finite check; 0 itself is accepted.
    if (!std::isfinite(value) || value < 0.0f) {
        Log::Warning("light: ignored intensity " + std::to_string(value));
        return;
    }
    intensity = value;
}

}  // namespace engine
