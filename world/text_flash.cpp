/*
 * Drives a material's emission from game time. Start settles which renderer to use, falling back
 * to a search of the object's children, and each update draws a new length, turns it into a
 * strength and writes the scaled colour.
 */
#include "world/text_flash.h"

#include <cmath>

#include "platform/core/field_codecs.h"
#include "platform/math/mathf.h"

void TextFlash::Describe(engine::TypeBuilder<TextFlash>& t) {
    t.Field("objToFlash", &TextFlash::objToFlash)
        .Field("baseColor", &TextFlash::baseColor)
        .Field("minEmisson", &TextFlash::minEmisson)
        .Field("maxEmisson", &TextFlash::maxEmisson)
        .Field("freqrency", &TextFlash::freqrency);
}

void TextFlash::OnStart() {
    engine::Random::Seed(static_cast<uint64_t>(engine::Random::Range(0, 2147483647)));
    if (!objToFlash) {
        objToFlash = gameObject().GetComponentInChildren<engine::MeshRenderer>();
    }
    _material = objToFlash;
}

float TextFlash::Strength(float time, float length) const {
    const float phase = time * freqrency;
    if (!(length > 0.0f) || !std::isfinite(length) || !std::isfinite(phase)) {
        return 0.0f;
    }
    // Folds the phase into [0, 2 x length), then mirrors the upper half: phase 2.5 with length 1
    // wraps to 0.5 and gives 0.5, while 1.5 also gives 0.5.
    const float wrapped = phase - std::floor(phase / (2.0f * length)) * (2.0f * length);
    const float pingPong = length - std::abs(wrapped - length);
    return engine::Mathf::LinearToGammaSpace(std::max(0.0f, pingPong));
}

void TextFlash::OnUpdate() {
    const float length = engine::Random::Range(minEmisson, maxEmisson);
    const float strength = Strength(engine::Time::time(), length);
    engine::Require(_material).material()->SetColor("_EmissionColor", baseColor * strength);
}
