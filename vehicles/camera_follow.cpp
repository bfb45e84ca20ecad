/*
 * Moves the driving camera in two layers on each physics step: the camera gets a fixed offset
 * under the rig, and the rig glides after the vehicle. The vehicle comes from the
 * InputSystemManager instance, and its CarController tells whether the bike or the car offset
 * applies. With no vehicle, or one without that component, the step ends early and camera and rig
 * stay where they are.
 */
#include "vehicles/camera_follow.h"

#include "platform/core/field_codecs.h"
#include "player/input_system_manager.h"
#include "player/target_rotate.h"
#include "vehicles/car_controller.h"

using Dravik::INPUTSystemManger::InputSystemManager;
using engine::Quaternion;
using engine::Vector3;

void CameraFollow::Describe(engine::TypeBuilder<CameraFollow>& t) {
    t.Field("target", &CameraFollow::target)
        .Field("Target", &CameraFollow::Target)
        .Field("Camera", &CameraFollow::Camera)
        .Field("CamerasPosition", &CameraFollow::CamerasPosition)
        .Field("CameraRotation", &CameraFollow::CameraRotation)
        .Field("CameraBikePosition", &CameraFollow::CameraBikePosition)
        .Field("FollowSpeed", &CameraFollow::FollowSpeed)
        .Field("targetrotate", &CameraFollow::targetrotate)
        .Field("CarEnterButton", &CameraFollow::CarEnterButton);
}

void CameraFollow::OnFixedUpdate() {
    Car = engine::Require(InputSystemManager::Instance).Car;
    if (!Car) {
        return;
    }
    engine::GameObject& vehicle = *Car;
    auto* controller = vehicle.GetComponent<Dravik::CarController::CarController>();
    if (!controller) {
        return;
    }
    engine::Transform& camera = Camera->transform();
    camera.SetLocalPosition(controller->Bike ? CameraBikePosition : CamerasPosition);
    camera.SetLocalRotation(Quaternion::Euler(CameraRotation));

    // The fraction of the gap closed in this step. A FollowSpeed of 5 at 0.02 s gives 0.1, and a
    // speed of 100 would give 2 but is held at 1, so the rig cannot overshoot.
    const float step = engine::Mathf::Clamp01(FollowSpeed * engine::Time::deltaTime());
    engine::Transform& rig = *Target;
    // A world position is written as a local one, which agree only while the rig has no parent
    // that is moved, turned or scaled.
    rig.SetLocalPosition(Vector3::Lerp(rig.localPosition(), vehicle.transform().position(), step));
    // Tested after the move, so the rig still keeps up with the vehicle while the player looks
    // around.
    if (targetrotate->istouching) {
        return;
    }
    // Only the yaw is followed, which keeps the view level when the vehicle pitches or rolls.
    const float yaw = vehicle.transform().eulerAngles().y;
    rig.SetRotation(Quaternion::Lerp(rig.rotation(), Quaternion::Euler(0.0f, yaw, 0.0f), step));
}
