#pragma once
#include "platform/core/core.h"

// Another keyboard-and-mouse fly camera: right mouse button to look, W/A/S/D to move in its
// own axes, Q/E down and up in world y; holding left Shift accelerates the longer it is held.
class FlyCamera : public engine::Component {
    SANDBOX_COMPONENT(FlyCamera, engine::Component)

  public:
    static void Describe(engine::TypeBuilder<FlyCamera>& t);

    float mainSpeed = 100.0f;  // metres per second
    float shiftAdd = 250.0f;
    float maxShift = 1000.0f;
    float totalRun = 1.0f;  // seconds Shift has been held
    bool isRotating = false;
    float speedMultiplier = 0.0f;  // this frame's vertical step, metres
    float mouseSensitivity = 5.0f;
    float rotationY = 0.0f;  // pitch, degrees

    void OnUpdate() override;

  private:
    void Look();
    engine::Vector3 KeyInput() const;
};
