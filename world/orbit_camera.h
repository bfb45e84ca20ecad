#pragma once
#include "platform/core/core.h"

// A mouse orbit camera around `target`: dragging with the left button spins it, the scroll
// wheel zooms between distanceMin and distanceMax, "r" toggles auto-rotation and left Shift
// speeds it up; the spin eases out at smoothTime. When something lies between the target and
// the camera, the whole hit distance is taken off the orbit distance.
class OrbitCamera : public engine::Component {
    SANDBOX_COMPONENT(OrbitCamera, engine::Component)

  public:
    static void Describe(engine::TypeBuilder<OrbitCamera>& t);

    engine::Handle<engine::Transform> target;
    bool autoRotateOn = false;
    bool autoRotateReverse = false;
    float autoRotateSpeed = 1.0f;
    float originalAutoRotateSpeed = 0.0f;
    float autoRotateSpeedFast = 5.0f;
    float autoRotateValue = 1.0f;  // +1 or -1
    float distance = 1.5f;         // metres
    float xSpeed = 1.0f;
    float ySpeed = 1.0f;
    float yMinLimit = -20.0f;    // degrees
    float yMaxLimit = 80.0f;     // degrees
    float distanceMin = 1.0f;    // metres
    float distanceMax = 3.0f;    // metres
    float smoothTime = 2.0f;     // per second
    float rotationYAxis = 0.0f;  // yaw, degrees
    float rotationXAxis = 0.0f;  // pitch, degrees
    float velocityX = 0.0f;      // degrees per frame
    float velocityY = 0.0f;      // degrees per frame
    bool faster = false;
    bool rkeyActive = false;

    void OnStart() override;
    void OnUpdate() override;
    void OnLateUpdate() override;

  private:
    void AutoRotationKeys();
    void Zoom();
};
