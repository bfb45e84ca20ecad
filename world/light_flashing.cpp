/*
 * Drives a light's intensity and mirrors it in the alpha of a glow material. OnStart finds the
 * light and the renderer and, in stepped mode, schedules OneLightChange. OnUpdate does the smooth
 * mode itself and, in both modes, derives the alpha from the current intensity through GlowAlpha.
 * mColor holds the tint read at start.
 */
#include "world/light_flashing.h"

#include "platform/core/field_codecs.h"

#include <algorithm>

namespace {
constexpr const char* kTint = "_TintColor";
}  // namespace

void LightFlashing::Describe(engine::TypeBuilder<LightFlashing>& t) {
    t.Field("time", &LightFlashing::time)
        .Field("min", &LightFlashing::min)
        .Field("max", &LightFlashing::max)
        .Field("useSmooth", &LightFlashing::useSmooth)
        .Field("smoothTime", &LightFlashing::smoothTime)
        .Field("mGlow", &LightFlashing::mGlow)
        .Operation("OneLightChange", &LightFlashing::OneLightChange);
}

void LightFlashing::OnStart() {
    mLight = gameObject().GetComponent<engine::Light>();
    mMaterial = engine::Require(mGlow).GetComponent<engine::MeshRenderer>();
    mColor = engine::Require(mMaterial).material()->GetColor(kTint);
    if (!useSmooth && mLight) {
        InvokeRepeating("OneLightChange", time, time);
    }
}

void LightFlashing::OneLightChange() {
    engine::Require(mLight).SetIntensity(engine::Random::Range(min, max));
}

float LightFlashing::GlowAlpha(float intensity) const {
    // An empty range has no position in it: full glow rather than a division by zero.
    if (max == min) {
        return 1.0f;
    }
    // With a range of 0.5 to 5, an intensity of 2.75 is halfway and gives 0.5 + 0.5 * 0.5 = 0.75.
    return 0.5f + (intensity - min) / (max - min) * 0.5f;
}

void LightFlashing::OnUpdate() {
    engine::Light* light = mLight.get();
    if (!light) {
        return;
    }
    if (useSmooth) {
        const float target = engine::Random::Range(min, max);
        // Capped at 1 so that a long frame lands on the target instead of overshooting.
        const float rate = std::clamp(engine::Time::deltaTime() * smoothTime, 0.0f, 1.0f);
        light->SetIntensity(light->intensity + (target - light->intensity) * rate);
    }
    mColor.a = GlowAlpha(light->intensity);
    engine::Require(mMaterial).material()->SetColor(kTint, mColor);
}
