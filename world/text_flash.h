#pragma once
#include "platform/core/core.h"
#include "platform/render/mesh_renderer.h"

// Pulses a material's "_EmissionColor": baseColor times the gamma-space ping-pong of
// (game time x freqrency) over a random length drawn each frame from
// [minEmisson, maxEmisson], so the pulse jitters as it pulses.
class TextFlash : public engine::Component {
    SANDBOX_COMPONENT(TextFlash, engine::Component)

  public:
    static void Describe(engine::TypeBuilder<TextFlash>& t);

    engine::Handle<engine::MeshRenderer> objToFlash;  // none: the first renderer found below
    engine::Color baseColor{1.0f, 1.0f, 1.0f, 1.0f};
    float minEmisson = 0.1f;
    float maxEmisson = 1.1f;
    float freqrency = 0.5f;

    void OnStart() override;
    void OnUpdate() override;

    // The emission strength at game time `time` for length `length`: 0 when the length is
    // not a positive finite number.
    float Strength(float time, float length) const;

  private:
    engine::Handle<engine::MeshRenderer> _material;  // the renderer whose material pulses
};
