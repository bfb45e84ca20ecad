#pragma once
#include "platform/core/core.h"

// A keyboard-and-mouse fly camera for desktop use: the right mouse button looks around
// (pitch held within +-89.5 degrees), the "Vertical" and "Horizontal" key axes move it in
// its own axes, faster while left Shift is held.
class CameraFreeflight : public engine::Component {
    SANDBOX_COMPONENT(CameraFreeflight, engine::Component)

  public:
    static void Describe(engine::TypeBuilder<CameraFreeflight>& t);

    float speedNormal = 10.0f;  // metres per second
    float speedFast = 50.0f;    // metres per second
    float mouseSensitivityX = 5.0f;
    float mouseSensitivityY = 5.0f;
    float rotY = 0.0f;  // pitch, degrees

    static constexpr float kPitchLimit = 89.5f;  // degrees

    void OnUpdate() override;
};
