#pragma once
#include "platform/core/core.h"
#include "player/vehicle_rig.h"

class TargetRotate;

// The driving camera, on the camera rig root. Each physics step it places the camera under
// the rig at the car or bike offset, moves the rig towards the control panel's current vehicle
// and, unless a finger is on the touch-look panel, turns the rig towards the vehicle's heading.
// Enabled while driving; the door handlers and the animation events switch it.
class CameraFollow : public Dravik::VehicleFollowCamera {
    SANDBOX_COMPONENT(CameraFollow, Dravik::VehicleFollowCamera)

  public:
    // Scene-set fields.
    engine::Handle<engine::Transform> target;   // last vehicle handed over by a door; kept only
    engine::Handle<engine::Transform> Target;   // the rig root that is moved and turned
    engine::Handle<engine::GameObject> Camera;  // the camera under the rig
    engine::Vector3 CamerasPosition;            // metres, camera local position behind a car
    engine::Vector3 CameraRotation;             // degrees, camera local Euler angles
    engine::Vector3 CameraBikePosition;         // metres, camera local position behind a bike
    float FollowSpeed = 0.0f;  // per second, position and heading follow rate, >= 0
    engine::Handle<::TargetRotate> targetrotate;        // touch look: pauses the heading follow
    engine::Handle<engine::GameObject> CarEnterButton;  // given to spawned vehicles' doors

    static void Describe(engine::TypeBuilder<CameraFollow>& t);

    void OnFixedUpdate() override;

    // Run-time state: the driven vehicle, re-read each physics step from the control panel.
    engine::Handle<engine::GameObject> Car;
};
