/*
 * In the late update, eases the Target pivot toward the player, turns the player to the pivot's
 * yaw, then blends camera offset, field of view and rig weight toward an aiming or a normal set of
 * values. The shared Aim flag picks the set, switches the crosshair and also lets a standing
 * player turn. Each blend covers a fraction of the remaining distance, so a change of stance
 * spreads over several frames.
 */
#include "player/player_camera.h"

#include <algorithm>

#include "platform/core/field_codecs.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "player/input_system.h"

namespace Dravik::PlayerCamera {

namespace {
using Input = Dravik::InputSystem::InputSystem;
using engine::Quaternion;
using engine::Vector3;

// Does not limit the factor itself: above 1 the result would overshoot, so callers clamp it first.
float Towards(float from, float to, float factor) {
    return from + (to - from) * factor;
}
}  // namespace

void PlayerCamera::Describe(engine::TypeBuilder<PlayerCamera>& type) {
    type.Field("Player", &PlayerCamera::Player)
        .Field("Target", &PlayerCamera::Target)
        .Field("CrossHair", &PlayerCamera::CrossHair)
        .Field("PlayerRig", &PlayerCamera::PlayerRig)
        .Field("FollowSpeed", &PlayerCamera::FollowSpeed)
        .Field("RigWeightSpeed", &PlayerCamera::RigWeightSpeed)
        .Field("AimxPosition", &PlayerCamera::AimxPosition)
        .Field("AimyPosition", &PlayerCamera::AimyPosition)
        .Field("Aimfov", &PlayerCamera::Aimfov);
}

void PlayerCamera::OnLateUpdate() {
    const float dt = engine::Time::deltaTime();
    // A speed of 10 over a 0.02 s frame closes 0.2 of the gap; a 0.5 s frame gives 5, clamped to
    // 1, which lands exactly on the goal.
    const float followFactor = std::clamp(FollowSpeed * dt, 0.0f, 1.0f);
    FollowPlayer(followFactor);
    if (Input::Aim) {
        Frame(AimxPosition, AimyPosition, Aimfov, 1.0f, followFactor);
        CrossHair->SetActive(true);
    } else {
        Frame(kNormalX, kNormalY, kNormalFieldOfView, 0.0f, followFactor);
        CrossHair->SetActive(false);
    }
}

void PlayerCamera::FollowPlayer(float followFactor) {
    engine::Transform& pivot = Target->transform();
    engine::Transform& player = Player->transform();
    pivot.SetPosition(Vector3::Lerp(pivot.position(), player.position(), followFactor));
    const Vector3 playerAngles = player.eulerAngles();
    // Only the yaw comes from the pivot; keeping the player's own pitch and roll stops looking up
    // or down from tilting the body.
    const Quaternion desired =
        Quaternion::Euler(playerAngles.x, pivot.eulerAngles().y, playerAngles.z);
    // Standing still and not aiming, the view orbits freely around the player.
    const bool moving = engine::VirtualInput::GetAxisRaw("Horizontal") != 0.0f ||
                        engine::VirtualInput::GetAxisRaw("Vertical") != 0.0f;
    if (moving || Input::Aim) {
        player.SetRotation(Quaternion::Lerp(player.rotation(), desired, followFactor));
    }
}

void PlayerCamera::Frame(float x, float y, float fieldOfView, float rigWeight, float followFactor) {
    engine::Transform& camera = transform();
    const Vector3 local = camera.localPosition();
    camera.SetLocalPosition(
        Vector3(Towards(local.x, x, followFactor), Towards(local.y, y, followFactor), local.z));
    engine::Camera* view = engine::Camera::main();
    // The camera offset has already moved by now, but field of view, rig weight and crosshair stay
    // as they were when this throws.
    if (!view) {
        throw engine::MissingReference("there is no main camera");
    }
    view->SetFieldOfView(Towards(view->fieldOfView, fieldOfView, followFactor));
    engine::Rig& rig = *PlayerRig;
    // The rig has its own speed, so the aim pose can blend in faster or slower than the camera
    // moves.
    const float rigFactor = std::clamp(RigWeightSpeed * engine::Time::deltaTime(), 0.0f, 1.0f);
    rig.SetWeight(Towards(rig.weight, rigWeight, rigFactor));
}

}  // namespace Dravik::PlayerCamera
