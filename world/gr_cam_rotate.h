#pragma once
#include "platform/core/core.h"

// Turns its object 0.3 degrees about its own up axis every frame, whatever the frame time
// (a turntable whose speed follows the frame rate).
class GRCamRotate : public engine::Component {
    SANDBOX_COMPONENT(GRCamRotate, engine::Component)

  public:
    static void Describe(engine::TypeBuilder<GRCamRotate>&) {}

    static constexpr float kDegreesPerFrame = 0.3f;

    void OnUpdate() override;
};
