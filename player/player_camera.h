#pragma once
#include "platform/animation/rig.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace Dravik::PlayerCamera {

// On the player camera, a child of the camera pivot. After the frame's updates it moves the
// pivot after the player, turns the player root towards the pivot's yaw while the player moves
// or aims (so movement follows the view), and blends between the normal and the aiming framing:
// camera offset, the main camera's field of view, the arm-aiming rig weight and the crosshair.
class PlayerCamera : public engine::Component {
    SANDBOX_COMPONENT(PlayerCamera, engine::Component)

  public:
    // ----- scene-set fields
    engine::Handle<engine::GameObject> Player;     // the player root
    engine::Handle<engine::GameObject> Target;     // the camera pivot, this object's parent
    engine::Handle<engine::GameObject> CrossHair;  // crosshair widget
    engine::Handle<engine::Rig> PlayerRig;         // the arm-aiming rig
    float FollowSpeed = 0.0f;     // per second: pivot, player turn, offset and view blends
    float RigWeightSpeed = 0.0f;  // per second: rig-weight blend
    float AimxPosition = 0.0f;    // metres: camera local x while aiming
    float AimyPosition = 0.0f;    // metres: camera local y while aiming
    float Aimfov = 0.0f;          // degrees: vertical field of view while aiming

    // The framing when not aiming; the camera's local z is never changed here.
    static constexpr float kNormalX = 0.0f;
    static constexpr float kNormalY = 1.21f;
    static constexpr float kNormalFieldOfView = 60.0f;

    static void Describe(engine::TypeBuilder<PlayerCamera>& type);

    void OnLateUpdate() override;

  private:
    void FollowPlayer(float followFactor);
    void Frame(float x, float y, float fieldOfView, float rigWeight, float followFactor);
};

}  // namespace Dravik::PlayerCamera
