/*
 * Switches the scene between walking and driving by toggling components, button panels and the
 * camera's pose under its rig. CarControl hands the view to the CameraFollow on the rig, and
 * CarUnControl takes it back and also frees the player from its parent. Both reset the camera
 * through ZeroCameraUnderRig before anything else touches its pose. ControlIt stands apart and
 * works on the punch state that InputSystem holds as static data.
 */
#include "vehicles/animation_control.h"

#include "platform/animation/animator.h"
#include "platform/core/field_codecs.h"
#include "platform/physics/physics.h"
#include "player/input_system.h"
#include "player/player_camera.h"
#include "player/player_controller.h"
#include "vehicles/camera_follow.h"

using engine::Quaternion;
using engine::Vector3;
using Input = Dravik::InputSystem::InputSystem;

namespace {
template <class T>
T& RequireOn(engine::GameObject& object) {
    // Turns an absent component into an exception that names the object and the type, so callers
    // can use the reference without a null test.
    T* component = object.GetComponent<T>();
    if (!component) {
        throw engine::MissingReference("\"" + object.name() + "\" has no " + T::StaticType().name);
    }
    return *component;
}
}  // namespace

void AnimationControl::Describe(engine::TypeBuilder<AnimationControl>& t) {
    t.Field("PLayerAnimator", &AnimationControl::PLayerAnimator)
        .Field("Player", &AnimationControl::Player)
        .Field("Target", &AnimationControl::Target)
        .Field("Camera", &AnimationControl::Camera)
        .Field("CarUI", &AnimationControl::CarUI)
        .Field("PlayerUI", &AnimationControl::PlayerUI)
        .Operation("ControlIt", &AnimationControl::ControlIt)
        .Operation("CarControl", &AnimationControl::CarControl)
        .Operation("CarUnControl", &AnimationControl::CarUnControl);
}

void AnimationControl::ControlIt() {
    PLayerAnimator->SetBool("CrossPunch", false);
    PLayerAnimator->SetBool("punch", false);
    Input::PunchHim = false;
    // The next count is worked out from the current one, so calling this twice for one punch would
    // advance the count twice.
    Input::PunchCount = Input::NextPunchCount(Input::PunchCount);
}

void AnimationControl::ZeroCameraUnderRig() {
    Camera->transform().SetLocalRotation(Quaternion::identity());
    Camera->transform().SetLocalPosition(Vector3::zero());
}

void AnimationControl::CarControl() {
    ZeroCameraUnderRig();
    RequireOn<CameraFollow>(*Target).SetEnabled(true);
    CarUI->SetActive(true);
    PlayerUI->SetActive(false);
}

void AnimationControl::CarUnControl() {
    engine::GameObject& player = *Player;
    // Detached first, so that the player no longer moves with its former parent once its own
    // controllers are enabled.
    player.transform().SetParent(nullptr);
    RequireOn<engine::CharacterController>(player).SetEnabled(true);
    RequireOn<Dravik::PlayerContoller::PlayerController>(player).SetEnabled(true);
    // The identity rotation set here stays, while the zero position is replaced by the walking
    // offset a few lines down.
    ZeroCameraUnderRig();
    RequireOn<CameraFollow>(*Target).SetEnabled(false);
    // The follow component is disabled before this, otherwise its next physics step would turn the
    // rig back towards the vehicle.
    Target->transform().SetRotation(Quaternion::identity());
    RequireOn<Dravik::PlayerCamera::PlayerCamera>(*Camera).SetEnabled(true);
    Camera->transform().SetLocalPosition(kWalkingCameraPosition);
    CarUI->SetActive(false);
    PlayerUI->SetActive(true);
}
