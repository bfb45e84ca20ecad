#pragma once
#include "platform/core/component.h"

namespace engine {

// The colour-grading step after the 3D picture: the colour is multiplied by 2^postExposure
// (exposure offset in EV), then its saturation scaled: 0 grey (Rec. 709 luminance), 1
// unchanged, up to 2 doubly saturated. The first live one in the scene applies.
class ColorGrading : public Component {
    SANDBOX_COMPONENT(ColorGrading, Component)

  public:
    static void Describe(TypeBuilder<ColorGrading>& t);

    void OnEnable() override;
    void OnDisable() override;

    float saturation = 1.0f;    // 0..2 (clamped when drawn)
    float postExposure = 0.0f;  // EV, -10..10 (clamped when drawn)
};

}  // namespace engine
