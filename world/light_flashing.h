#pragma once
#include "platform/core/core.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"

// Flickers the light on its object between `min` and `max` (a new random intensity every
// `time` seconds, or smoothly every frame with `useSmooth`) and makes the glow material's
// "_TintColor" alpha follow the intensity, mapped onto 0.5..1.
class LightFlashing : public engine::Component {
    SANDBOX_COMPONENT(LightFlashing, engine::Component)

  public:
    static void Describe(engine::TypeBuilder<LightFlashing>& t);

    float time = 0.2f;  // seconds between stepped changes
    float min = 0.5f;   // light intensity range
    float max = 5.0f;
    bool useSmooth = false;
    float smoothTime = 10.0f;  // per second
    engine::Handle<engine::GameObject> mGlow;
    engine::Color mColor;
    engine::Handle<engine::Light> mLight;
    engine::Handle<engine::MeshRenderer>
        mMaterial;  // the glow's renderer, whose material is driven

    void OnStart() override;
    void OnUpdate() override;
    void OneLightChange();

    // The glow alpha for an intensity: 0.5 at `min`, 1 at `max`; 1 when the range is empty.
    float GlowAlpha(float intensity) const;
};
