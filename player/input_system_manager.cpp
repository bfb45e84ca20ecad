/*
 * Turns on-screen button events into the shared InputSystem flags and moves the player between
 * walking, driving and riding. OnUpdate places the ragdoll, shows the speed, measures the joystick
 * angle, settles the stance and then samples Velocity, which the next frame's speedometer and
 * DoorClose read. The door handlers switch components, cameras and panels at once and leave
 * delayed steps to routines. Each entry or exit raises doorTrip_, and a routine keeps the number
 * it was started with, so one left over from an earlier trip stops when it wakes.
 */
#include "player/input_system_manager.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/humanoid.h"
#include "platform/core/field_codecs.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "player/input_system.h"
#include "player/player_camera.h"
#include "player/player_controller.h"
#include "player/scene_helpers.h"
#include "player/target_rotate.h"
#include "player/vehicle_rig.h"

namespace Dravik::INPUTSystemManger {

namespace {

using Input = Dravik::InputSystem::InputSystem;
using Dravik::VehicleCinematicView;
using Dravik::VehicleController;
using Dravik::VehicleDoor;
using Dravik::VehicleFollowCamera;
using Dravik::VehicleHealth;
using Dravik::VehicleParkingBrake;
using Dravik::PlayerCamera::PlayerCamera;
using Dravik::PlayerContoller::PlayerController;
using engine::Animator;
using engine::CharacterController;
using engine::GameObject;
using engine::Quaternion;
using engine::Rigidbody;
using engine::SphereCollider;
using engine::Vector2;
using engine::Vector3;
using engine::WaitSeconds;

// Seconds, as the door routines wait them.
constexpr float kDoorOpenDelay = 1.0f;
constexpr float kDoorUncloseDelay = 0.5f;
constexpr float kAutoBrakeDelay = 1.0f;
// On a car exit only Wooh turns PlayerController on again. Its delay must stay above the 3.4 s
// stand-up, or the player could walk while still tumbling.
constexpr float kWalkRestoreDelay = 4.0f;
// Counted from the exit, the ragdoll appears at 2.5 s, its hips are lifted 0.5 s later at 3.0 s,
// and RagDollInActive ends the tumble at 3.4 s. The two routines run side by side, so changed
// delays must keep that order.
constexpr float kRagdollShowDelay = 2.5f;
constexpr float kRagdollHipsLiftDelay = 0.5f;
constexpr float kRagdollStandDelay = 3.4f;
constexpr float kRagdollHideDelay = 0.01f;
constexpr float kPlayerUIDelay = 12.0f;
// Metres per second above which leaving a car tumbles the player out as a ragdoll.
constexpr float kRagdollExitSpeed = 3.0f;
// Metres per second at and below which the speedometer reads "0".
constexpr float kStandstillSpeed = 0.5f;
constexpr float kSpeedometerScaleTarget = 10.0f;
constexpr float kSpeedometerScaleRate = 0.5f;
// Local offset from the camera's parent: 1.21 m up and 3.7 m back.
const Vector3 kWalkingCameraPosition{0.0f, 1.21f, -3.7f};
const Vector3 kBikeCameraPosition{0.0f, 0.42f, 5.74f};

// For components that must be there: an absent one ends the calling step with an exception naming
// the type and the object, instead of a null dereference further on.
template <class T>
T& RequireOn(GameObject& object) {
    T* component = object.GetComponent<T>();
    if (!component) {
        throw engine::MissingReference("no " + T::StaticType().name + " on " + object.name());
    }
    return *component;
}

// Unsigned angle in degrees between two plane vectors, 0 when either is (nearly) zero.
float UnsignedAngle(const Vector2& a, const Vector2& b) {
    const float denominator = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
    if (denominator < 1e-15f) {
        return 0.0f;
    }
    // Rounding can push the quotient slightly past 1 or -1, where acos returns NaN.
    const float cosine = std::clamp((a.x * b.x + a.y * b.y) / denominator, -1.0f, 1.0f);
    return std::acos(cosine) * 57.29578f;
}

// Shows or hides a character's figure: the skinned mesh renderer of its child 0 and the
// body-part shapes on the bones under its child 1 (the hips), which our figures are drawn with.
// Switching the child 0 mesh alone would leave the limbs of a hidden figure on screen.
void SetFigureShown(const engine::Handle<GameObject>& owner, bool shown) {
    GameObject& mesh = RequireChild(owner->transform(), 0).gameObject();
    RequireOn<engine::SkinnedMeshRenderer>(mesh).SetEnabled(shown);
    GameObject& hips = RequireChild(owner->transform(), 1).gameObject();
    for (engine::MeshRenderer* shape : hips.GetComponentsInChildren<engine::MeshRenderer>(true)) {
        shape->SetEnabled(shown);
    }
}

}  // namespace

void InputSystemManager::Describe(engine::TypeBuilder<InputSystemManager>& type) {
    type.Field("JoyStickThumb", &InputSystemManager::JoyStickThumb)
        .Field("t", &InputSystemManager::t)
        .Field("time", &InputSystemManager::time)
        .Field("PlayerAnimator", &InputSystemManager::PlayerAnimator)
        .Field("DoorAnimator", &InputSystemManager::DoorAnimator)
        .Field("PlayerUI", &InputSystemManager::PlayerUI)
        .Field("Player", &InputSystemManager::Player)
        .Field("Charcter", &InputSystemManager::Charcter)
        .Field("RagDoll", &InputSystemManager::RagDoll)
        .Field("Car", &InputSystemManager::Car)
        .Field("DoorChild", &InputSystemManager::DoorChild)
        .Field("Target", &InputSystemManager::Target)
        .Field("TouchPanel", &InputSystemManager::TouchPanel)
        .Field("Camera", &InputSystemManager::Camera)
        .Field("DoorUI", &InputSystemManager::DoorUI)
        .Field("DoorCloseUI", &InputSystemManager::DoorCloseUI)
        .Field("BikeDoorCloseUI", &InputSystemManager::BikeDoorCloseUI)
        .Field("BikePlayer", &InputSystemManager::BikePlayer)
        .Field("CarUI", &InputSystemManager::CarUI)
        .Field("shootUI", &InputSystemManager::shootUI)
        .Field("RightDoor", &InputSystemManager::RightDoor)
        .Field("Guns", &InputSystemManager::Guns)
        .Field("Camera1", &InputSystemManager::Camera1)
        .Field("Camera2", &InputSystemManager::Camera2)
        .Field("Camera3", &InputSystemManager::Camera3)
        .Field("Velocity", &InputSystemManager::Velocity)
        .Field("Speedometer", &InputSystemManager::Speedometer)
        .Field("dodo", &InputSystemManager::dodo);
    type.Operation("SteerLeftPressed", &InputSystemManager::SteerLeftPressed)
        .Operation("SteerLeftUnPressed", &InputSystemManager::SteerLeftUnPressed)
        .Operation("SteerRightPressed", &InputSystemManager::SteerRightPressed)
        .Operation("SteerRightUnpressed", &InputSystemManager::SteerRightUnpressed)
        .Operation("AccelerationPress", &InputSystemManager::AccelerationPress)
        .Operation("AccelerationUnPressed", &InputSystemManager::AccelerationUnPressed)
        .Operation("RetardationPressed", &InputSystemManager::RetardationPressed)
        .Operation("BrakePress", &InputSystemManager::BrakePress)
        .Operation("BrakeUnpress", &InputSystemManager::BrakeUnpress)
        .Operation("GunHolding", &InputSystemManager::GunHolding)
        .Operation("Aim", &InputSystemManager::Aim)
        .Operation("Shoot", &InputSystemManager::Shoot)
        .Operation("Unshoot", &InputSystemManager::Unshoot)
        .Operation("WheelOpen", &InputSystemManager::WheelOpen)
        .Operation("Jump", &InputSystemManager::Jump)
        .Operation("Punch", &InputSystemManager::Punch)
        .Operation("CinematicView", &InputSystemManager::CinematicView)
        .Operation("DoorOpen", &InputSystemManager::DoorOpen)
        .Operation("BikeDoorOpen", &InputSystemManager::BikeDoorOpen)
        .Operation("DoorClose", &InputSystemManager::DoorClose)
        .Operation("BikeDoorClose", &InputSystemManager::BikeDoorClose);
}

// ----- simple handlers

void InputSystemManager::SteerLeftPressed() {
    // The steering and throttle handlers write only while CarEnter is set. Both exit handlers
    // clear the flag and zero the two values, so a button let go after the exit cannot change
    // them.
    if (Input::CarEnter) {
        Input::HorizontalInput = -1.0f;
    }
}

void InputSystemManager::SteerLeftUnPressed() {
    if (Input::CarEnter) {
        Input::HorizontalInput = 0.0f;
    }
}

void InputSystemManager::SteerRightPressed() {
    if (Input::CarEnter) {
        Input::HorizontalInput = 1.0f;
    }
}

void InputSystemManager::SteerRightUnpressed() {
    if (Input::CarEnter) {
        Input::HorizontalInput = 0.0f;
    }
}

void InputSystemManager::AccelerationPress() {
    if (Input::CarEnter) {
        Input::Accelerator = 1.0f;
    }
}

void InputSystemManager::AccelerationUnPressed() {
    if (Input::CarEnter) {
        // Ends reverse as well as forward throttle, since RetardationPressed has no release
        // handler of its own.
        Input::Accelerator = 0.0f;
    }
}

void InputSystemManager::RetardationPressed() {
    if (Input::CarEnter) {
        Input::Accelerator = -1.0f;
    }
}

void InputSystemManager::BrakePress() {
    Input::Brake = true;
}
void InputSystemManager::BrakeUnpress() {
    Input::Brake = false;
}
void InputSystemManager::GunHolding() {
    // Switching the hold off lasts only while the gun is holstered or a punch or aim is on.
    // Otherwise ArbitrateStance sets it again.
    Input::GunHold = !Input::GunHold;
}
void InputSystemManager::Aim() {
    Input::Aim = !Input::Aim;
}

void InputSystemManager::Shoot() {
    Input::Shoot = true;
    // Shooting implies aiming, and ArbitrateStance then clears GunHold and any punch stance.
    Input::Aim = true;
}

void InputSystemManager::Unshoot() {
    Input::Shoot = false;
    // Ends an aim that was already on before the shot too. ArbitrateStance then falls back to
    // GunHold unless the gun is holstered or a punch is on.
    Input::Aim = false;
}

void InputSystemManager::WheelOpen() {
    Input::WeaponWheelOpen = !Input::WeaponWheelOpen;
}
void InputSystemManager::Jump() {
    Input::Jump = true;
}

void InputSystemManager::Punch() {
    Input::PunchHim = true;
    // An even count of finished punches picks "punch", an odd one "CrossPunch". After the count
    // wraps to negative values an odd one leaves remainder -1, which is still not 0, so the two
    // keep alternating.
    const bool straight = Input::PunchCount % 2 == 0;
    PlayerAnimator->SetBool("punch", straight);
    PlayerAnimator->SetBool("CrossPunch", !straight);
    // Restarts the stance timer, so a punch thrown during the fighting stance extends it by the
    // full `time`.
    t = 0.0f;
    Input::Holster = false;
    // With a gun held or aimed this lasts only until the next ArbitrateStance, which lets either
    // of them beat Punch.
    Input::Punch = true;
}

// Target and the car's VehicleCinematicView are switched in opposite directions, so one takes over
// as the other stops. On the way back the three cinematic cameras are switched off as well,
// whichever of them was on.
void InputSystemManager::CinematicView() {
    const bool wasOn = Input::CinematicView;
    Input::CinematicView = !wasOn;
    if (!wasOn) {
        Target->SetActive(false);
        RequireOn<VehicleCinematicView>(*Car).SetEnabled(true);
        return;
    }
    RequireOn<VehicleCinematicView>(*Car).SetEnabled(false);
    Target->SetActive(true);
    ResetCinematicCameras();
}

// ----- start and frame

void InputSystemManager::OnStart() {
    // The first manager keeps Instance. A later one removes only its own component and leaves its
    // object in place.
    if (Instance && Instance.get() != this) {
        Destroy(*this);
        return;
    }
    Instance = this;
}

void InputSystemManager::OnUpdate() {
    FollowCharacterWithRagdoll();
    ShowSpeed();
    MeasureJoystickAngle();
    ArbitrateStance();
    MeasureVelocity();
}

// Takes x and z from the character's hips bone and y from the character itself, all as local
// positions. It runs every frame, so the ragdoll is already placed when an exit shows it.
void InputSystemManager::FollowCharacterWithRagdoll() {
    const engine::Transform& character = Charcter->transform();
    const Vector3 hips = RequireChild(character, 1).localPosition();
    RagDoll->transform().SetLocalPosition(Vector3(hips.x, character.localPosition().y, hips.z));
}

void InputSystemManager::ShowSpeed() {
    // Without a vehicle the label keeps its last text.
    if (!Car) {
        return;
    }
    const float speed = RequireOn<Rigidbody>(*Car).velocity().magnitude();
    engine::TextLabel& label = *Speedometer;
    if (speed <= kStandstillSpeed) {
        label.text = "0";
    } else {
        // Eases dodo towards 10. A 0.02 s frame gives a factor of 0.01, so dodo goes from 0 to
        // 0.1, and the clamp keeps a very long frame from overshooting.
        dodo += (kSpeedometerScaleTarget - dodo) *
                std::clamp(engine::Time::deltaTime() * kSpeedometerScaleRate, 0.0f, 1.0f);
        // Last frame's Velocity, each factor truncated before multiplying.
        const int32_t figure = static_cast<int32_t>(dodo) * static_cast<int32_t>(Velocity);
        // With dodo at 9.7 and Velocity at 12.8 the label reads 9 * 12 = 108.
        label.text = std::to_string(figure);
    }
}

// UnsignedAngle gives only 0 to 180, so the side comes from the horizontal axis. With the thumb up
// and to the left at (-1, 1) and its up at (0, 1), the angle is 45 and is stored as -45.
void InputSystemManager::MeasureJoystickAngle() {
    const engine::Transform& thumb = JoyStickThumb->transform();
    const Vector3 up = thumb.up();
    const Vector3 local = thumb.localPosition().normalized();
    const float angle = UnsignedAngle(Vector2(up.x, up.y), Vector2(local.x, local.y));
    Input::JoyStickAngle = engine::VirtualInput::GetAxis("Horizontal") < 0.0f ? -angle : angle;
}

// Settles the flags by precedence: Aim beats GunHold, and either of them beats Punch. The steps
// depend on their order, since GunHold may be raised in the middle and is tested right after.
void InputSystemManager::ArbitrateStance() {
    if (Input::Aim) {
        Input::GunHold = false;
    }
    if (!Input::Punch) {
        t = 0.0f;
        // With nothing aimed, punching or holstered, holding the gun is the default stance.
        if (!Input::Aim && !Input::Holster) {
            Input::GunHold = true;
        }
    }
    if (Input::GunHold || Input::Aim) {
        Input::Punch = false;
    }
    // The fighting stance lasts `time` seconds from the last punch and then ends holstered.
    // Holster has to be set as Punch is cleared, or the next frame would take the empty stance for
    // a held gun.
    if (Input::Punch) {
        Input::Holster = false;
        if (t < time) {
            t += engine::Time::deltaTime();
        }
        if (t >= time) {
            t = 0.0f;
            Input::Holster = true;
            Input::Punch = false;
        }
    }
}

void InputSystemManager::MeasureVelocity() {
    // Without a vehicle Velocity keeps its last value.
    if (Car) {
        Velocity = RequireOn<Rigidbody>(*Car).velocity().magnitude();
    }
}

// ----- door handlers

void InputSystemManager::HideGuns() {
    for (const auto& gun : Guns) {
        gun->SetActive(false);
    }
}

// Holster must be set along with clearing the other two, otherwise ArbitrateStance would raise
// GunHold again on the next frame.
void InputSystemManager::HolsterStance() {
    Input::Holster = true;
    Input::GunHold = false;
    Input::Aim = false;
}

// Gives layer 1 full weight and takes it from layers 2 to 4. The indices must match the layer
// order of the player's animator controller.
void InputSystemManager::UnarmedLayerWeights() {
    PlayerAnimator->SetLayerWeight(1, 1.0f);
    PlayerAnimator->SetLayerWeight(2, 0.0f);
    PlayerAnimator->SetLayerWeight(3, 0.0f);
    PlayerAnimator->SetLayerWeight(4, 0.0f);
}

// Puts the player on DoorChild and makes it a child of the car, which carries it from then on. The
// world position is set after the parent change, so it holds whatever that change does to the
// pose.
void InputSystemManager::SeatPlayer() {
    engine::Transform& player = Player->transform();
    player.SetRotation(DoorChild->transform().rotation());
    player.SetParent(&Car->transform());
    player.SetPosition(DoorChild->transform().position());
}

void InputSystemManager::ResetCinematicCameras() {
    Camera1->SetActive(false);
    Camera2->SetActive(false);
    Camera3->SetActive(false);
}

void InputSystemManager::RestoreWalkingCamera() {
    engine::Transform& camera = Camera->transform();
    camera.SetLocalRotation(Quaternion::identity());
    camera.SetLocalPosition(Vector3::zero());
    // Off before Target's rotation is reset, so the follow camera does not go on working on Target
    // afterwards.
    RequireOn<VehicleFollowCamera>(*Target).SetEnabled(false);
    Target->transform().SetRotation(Quaternion::identity());
    RequireOn<PlayerCamera>(*Camera).SetEnabled(true);
    // Comes last, replacing the zero position set above with the walking offset.
    camera.SetLocalPosition(kWalkingCameraPosition);
}

void InputSystemManager::StartTripRoutine(
    engine::Routine (InputSystemManager::*routine)(uint64_t)) {
    // The routine receives the current trip number here, so a handler must raise doorTrip_ before
    // it starts any routine.
    StartRoutine((this->*routine)(doorTrip_));
}

// Checks the vehicle's parts before the entry handlers change anything, so a refusal leaves the
// player walking as before. The tests run in order and only the first problem found is logged.
// Those after the first rely on Car being set.
bool InputSystemManager::RefuseVehicle(const char* handler, bool bike) const {
    const char* problem = nullptr;
    if (!Car) {
        problem = "there is no vehicle";
    } else if (const auto* health = Car->GetComponent<VehicleHealth>();
               health && health->RemainingHealth() <= 0.0f) {
        // A vehicle without a VehicleHealth passes this test, since only a known health of zero or
        // less counts as wrecked.
        problem = "the vehicle is wrecked";
    } else if (!DoorChild || !Car->GetComponent<VehicleController>() ||
               !Car->GetComponent<VehicleParkingBrake>()) {
        problem = "the vehicle's seat, controller or parking brake is missing";
    } else if (bike ? !Car->GetComponent<Rigidbody>() || !Car->GetComponent<SphereCollider>()
                    : !DoorAnimator || !RightDoor || !RightDoor->GetComponent<SphereCollider>()) {
        // A bike carries its door trigger on its own object, a car on RightDoor, so the two kinds
        // are checked for different parts.
        problem = bike ? "the bike's body or door trigger is missing"
                       : "the car's animator or door trigger is missing";
    }
    if (problem) {
        engine::Log::Warning(std::string(handler) + " refused: " + problem);
    }
    return problem != nullptr;
}

void InputSystemManager::DoorOpen() {
    if (RefuseVehicle("DoorOpen", false)) {
        return;
    }
    // From here on the routines of an earlier exit stop at their next wake. Otherwise Wooh could
    // detach the player and bring back the walking camera in the middle of the drive.
    ++doorTrip_;
    Input::CarEnter = true;
    DoorCloseUI->SetActive(true);
    BikeDoorCloseUI->SetActive(false);
    PlayerUI->SetActive(false);
    HideGuns();
    HolsterStance();
    RequireOn<PlayerController>(*Player).SetEnabled(false);
    UnarmedLayerWeights();
    // Off before SeatPlayer moves the player, because an active capsule could collide with the car
    // it is placed in.
    RequireOn<CharacterController>(*Player).SetEnabled(false);
    RequireOn<VehicleController>(*Car).SetEnabled(true);
    RequireOn<VehicleParkingBrake>(*Car).SetEnabled(false);
    RequireOn<TargetRotate>(*TouchPanel).SetEnabled(false);
    RequireOn<PlayerCamera>(*Camera).SetEnabled(false);
    // Clears the figure's own turn, so it faces the way SeatPlayer turns the player.
    Charcter->transform().SetLocalRotation(Quaternion::identity());
    SeatPlayer();
    // Stays off until DoorClose, so the trigger does not react to the seated player.
    RequireOn<SphereCollider>(*RightDoor).SetEnabled(false);
    PlayerAnimator->Play("Entering Car (1)");
    // The door itself opens 1 s into the entering animation.
    StartTripRoutine(&InputSystemManager::DoorAnimation);
    DoorUI->SetActive(false);
    CarUI->SetActive(true);
}

// The bike's rider is a separate figure, so BikePlayer is shown in place of Charcter. Nothing here
// is delayed: no door is animated and no routine is started.
void InputSystemManager::BikeDoorOpen() {
    if (RefuseVehicle("BikeDoorOpen", true)) {
        return;
    }
    ++doorTrip_;
    BikePlayer->SetActive(true);
    Charcter->SetActive(false);
    Input::CarEnter = true;
    DoorCloseUI->SetActive(false);
    BikeDoorCloseUI->SetActive(true);
    PlayerUI->SetActive(false);
    HideGuns();
    HolsterStance();
    RequireOn<PlayerController>(*Player).SetEnabled(false);
    // Undoes AutoBraking, which leaves a parked bike kinematic. Such a body does not answer to
    // forces, so the bike could not be driven.
    RequireOn<Rigidbody>(*Car).SetKinematic(false);
    UnarmedLayerWeights();
    RequireOn<CharacterController>(*Player).SetEnabled(false);
    RequireOn<VehicleController>(*Car).SetEnabled(true);
    RequireOn<VehicleParkingBrake>(*Car).SetEnabled(false);
    engine::Transform& camera = Camera->transform();
    camera.SetLocalRotation(Quaternion::identity());
    camera.SetLocalPosition(Vector3::zero());
    RequireOn<VehicleFollowCamera>(*Target).SetEnabled(true);
    CarUI->SetActive(true);
    PlayerUI->SetActive(false);
    RequireOn<TargetRotate>(*TouchPanel).SetEnabled(false);
    RequireOn<PlayerCamera>(*Camera).SetEnabled(false);
    Charcter->transform().SetLocalRotation(Quaternion::identity());
    SeatPlayer();
    // Replaces the zero position set above with the riding offset.
    camera.SetLocalPosition(kBikeCameraPosition);
    RequireOn<SphereCollider>(*Car).SetEnabled(false);
    DoorUI->SetActive(false);
    // The bike's own enter button: its disabled trigger reports no exit that would hide it.
    if (auto* door = Car->GetComponent<VehicleDoor>()) {
        door->HideButton();
    }
}

// Hands control back in stages. The car's controller and panel go off at once, the door routine
// plays after 0.5 s, and Wooh returns the player to walking after 4 s. Until then the player stays
// a child of the car. An exit above 3 m/s adds the ragdoll routines to this timeline.
void InputSystemManager::DoorClose() {
    // Also stops a DoorAnimation still waiting, when the player leaves within a second of getting
    // in.
    ++doorTrip_;
    Target->SetActive(true);
    RequireOn<VehicleCinematicView>(*Car).SetEnabled(false);
    ResetCinematicCameras();
    Input::CarEnter = false;
    Input::Accelerator = 0.0f;
    Input::HorizontalInput = 0.0f;
    RequireOn<VehicleController>(*Car).SetEnabled(false);
    RequireOn<VehicleParkingBrake>(*Car).SetEnabled(true);
    CarUI->SetActive(false);
    RequireOn<TargetRotate>(*TouchPanel).SetEnabled(true);
    shootUI->SetActive(false);
    StartTripRoutine(&InputSystemManager::DoorUnclose);
    StartTripRoutine(&InputSystemManager::Wooh);
    // Velocity is the speed OnUpdate last measured. At 5 m/s the player tumbles, while at exactly
    // 3 the exit is a normal one.
    if (Velocity > kRagdollExitSpeed) {
        // Kept now because StartTumble needs it 2.5 s later, when the braked car may have slowed
        // or stopped.
        tumbleVelocity_ = RequireOn<Rigidbody>(*Car).velocity();
        StartTripRoutine(&InputSystemManager::RagDollActive);
        StartTripRoutine(&InputSystemManager::RagDollInActive);
        StartTripRoutine(&InputSystemManager::PlayerUIActive);
    }
    RequireOn<SphereCollider>(*RightDoor).SetEnabled(true);
    PlayerAnimator->Play("Player Go");
}

// Unlike DoorClose, this gives walking back within the handler itself: the player is detached,
// moved and enabled, and the walking camera is restored. Only making the bike kinematic waits, in
// AutoBraking.
void InputSystemManager::BikeDoorClose() {
    ++doorTrip_;
    Target->SetActive(true);
    RequireOn<VehicleCinematicView>(*Car).SetEnabled(false);
    ResetCinematicCameras();
    BikePlayer->SetActive(false);
    Charcter->SetActive(true);
    Input::CarEnter = false;
    Input::Accelerator = 0.0f;
    Input::HorizontalInput = 0.0f;
    RequireOn<VehicleController>(*Car).SetEnabled(true);
    RequireOn<VehicleParkingBrake>(*Car).SetEnabled(true);
    StartTripRoutine(&InputSystemManager::AutoBraking);
    CarUI->SetActive(false);
    RequireOn<TargetRotate>(*TouchPanel).SetEnabled(true);
    shootUI->SetActive(false);
    RequireOn<SphereCollider>(*Car).SetEnabled(true);
    engine::Transform& player = Player->transform();
    // Detached before it is placed, so the bike no longer carries the player.
    player.SetParent(nullptr);
    const Vector3 seat = RequireChild(Car->transform(), 0).position();
    // x and z come from the bike's child 0, while the player keeps its own height.
    player.SetPosition(Vector3(seat.x, player.position().y, seat.z));
    // The capsule comes on after the move, as it does in RagDollInActive.
    RequireOn<CharacterController>(*Player).SetEnabled(true);
    RequireOn<PlayerController>(*Player).SetEnabled(true);
    engine::Transform& camera = Camera->transform();
    camera.SetLocalRotation(Quaternion::identity());
    camera.SetLocalPosition(Vector3::zero());
    RequireOn<VehicleFollowCamera>(*Target).SetEnabled(false);
    Target->transform().SetRotation(Quaternion::identity());
    RequireOn<PlayerCamera>(*Camera).SetEnabled(true);
    camera.SetLocalPosition(kWalkingCameraPosition);
    CarUI->SetActive(false);
    PlayerUI->SetActive(true);
}

// ----- routines of the door handlers

engine::Routine InputSystemManager::DoorAnimation(uint64_t trip) {
    co_await WaitSeconds{kDoorOpenDelay};
    // If the player has left again during the wait, the trip number has moved on and the door is
    // not opened.
    if (TripChanged(trip)) {
        co_return;
    }
    DoorAnimator->Play("Door Open");
}

engine::Routine InputSystemManager::DoorUnclose(uint64_t trip) {
    co_await WaitSeconds{kDoorUncloseDelay};
    if (TripChanged(trip)) {
        co_return;
    }
    DoorAnimator->Play("Exiting Car");
}

engine::Routine InputSystemManager::AutoBraking(uint64_t trip) {
    co_await WaitSeconds{kAutoBrakeDelay};
    if (TripChanged(trip)) {
        co_return;
    }
    // Holds the parked bike still until BikeDoorOpen makes it dynamic again. The trip check above
    // keeps this from freezing a bike that was mounted again within the second.
    RequireOn<Rigidbody>(*Car).SetKinematic(true);
}

engine::Routine InputSystemManager::Wooh(uint64_t trip) {
    co_await WaitSeconds{kWalkRestoreDelay};
    if (TripChanged(trip)) {
        co_return;
    }
    // Up to this point the player was still a child of the car and moved with it.
    Player->transform().SetParent(nullptr);
    RequireOn<CharacterController>(*Player).SetEnabled(true);
    RequireOn<PlayerController>(*Player).SetEnabled(true);
    RestoreWalkingCamera();
    CarUI->SetActive(false);
}

engine::Routine InputSystemManager::RagDollActive(uint64_t trip) {
    co_await WaitSeconds{kRagdollShowDelay};
    if (TripChanged(trip)) {
        co_return;
    }
    // Recorded before the figures are swapped, so RestoreFiguresAfterReentry can tell that this
    // trip has a tumble to undo.
    tumbleTrip_ = trip;
    SetFigureShown(Charcter, false);
    SetFigureShown(RagDoll, true);
    RagDoll->SetActive(true);
    StartTumble();
    co_await WaitSeconds{kRagdollHipsLiftDelay};
    // Nothing has to be restored here: RagDollInActive of the same exit wakes 0.4 s later and does
    // it.
    if (TripChanged(trip)) {
        co_return;
    }
    engine::Transform& hips = RequireChild(RagDoll->transform(), 1);
    // The lift is in world space, so it goes straight up however the hips are lying.
    hips.SetPosition(hips.position() + Vector3(0.0f, 0.5f, 0.0f));
}

void InputSystemManager::StartTumble() {
    // The ragdoll's own animator would pin the bones; without it the bodies fall in world space.
    RequireOn<Animator>(*RagDoll).SetEnabled(false);
    // The player root holds still while the ragdoll tumbles: its capsule would push the bodies
    // (and, through its children, drag them along); the stand-up enables it again.
    RequireOn<PlayerController>(*Player).SetEnabled(false);
    RequireOn<CharacterController>(*Player).SetEnabled(false);
    engine::Humanoid::SetRagdollMode(*RagDoll, engine::Humanoid::RagdollMode::Simulated);
    // It leaves with the speed of the car it jumped from.
    for (Rigidbody* body : RagDoll->GetComponentsInChildren<Rigidbody>()) {
        body->SetVelocity(tumbleVelocity_);
    }
}

void InputSystemManager::EndTumble() {
    // Zero marks that no tumble is running, so a later restore for this trip finds nothing to
    // undo.
    tumbleTrip_ = 0;
    engine::Humanoid::SetRagdollMode(*RagDoll, engine::Humanoid::RagdollMode::Animated);
}

// Undoes the figure swap for a player who got back into a vehicle between 2.5 s and 3.4 s after
// the exit. With an earlier re-entry RagDollActive did not record this trip, so the figures are
// left as they are.
void InputSystemManager::RestoreFiguresAfterReentry(uint64_t trip) {
    // Only this exit's own tumble is ended: a later exit may have started its own by now.
    if (tumbleTrip_ != trip) {
        return;
    }
    EndTumble();
    SetFigureShown(Charcter, true);
    SetFigureShown(RagDoll, false);
}

engine::Routine InputSystemManager::RagDollInActive(uint64_t trip) {
    co_await WaitSeconds{kRagdollStandDelay};
    if (TripChanged(trip)) {
        // Returning alone would not do here, because RagDollActive may already have hidden the
        // character and started the bodies.
        RestoreFiguresAfterReentry(trip);
        co_return;
    }
    EndTumble();
    RequireOn<Animator>(*RagDoll).SetEnabled(true);
    CharacterController& controller = RequireOn<CharacterController>(*Player);
    // StartTumble has already switched the capsule off. Doing it here as well means the move below
    // does not depend on that, and it is on again once the player is placed.
    controller.SetEnabled(false);
    engine::Transform& player = Player->transform();
    const Vector3 hips = RequireChild(RagDoll->transform(), 1).position();
    // Moves the player to where the ragdoll's hips ended up. The height is the player's own plus
    // half a metre, so a y of 1.0 becomes 1.5 and the capsule has some clearance from the ground.
    player.SetPosition(Vector3(hips.x, player.position().y + 0.5f, hips.z));
    engine::Log::Info(FormatVector(hips));
    controller.SetEnabled(true);
    SetFigureShown(Charcter, true);
    SetFigureShown(RagDoll, false);
    RagDoll->SetActive(false);
    PlayerAnimator->Play("Standing Up");
    const float yaw = RagDoll->transform().localEulerAngles().y;
    // Only the ragdoll's yaw is taken over, since pitch or roll would tilt the standing figure.
    Charcter->transform().SetRotation(Quaternion::Euler(0.0f, yaw, 0.0f));
    co_await WaitSeconds{kRagdollHideDelay};
    // The character is already shown and the ragdoll hidden by now, so an early return leaves
    // nothing to undo.
    if (TripChanged(trip)) {
        co_return;
    }
    // Hidden before the object becomes active again, so the ragdoll comes back without being seen.
    SetFigureShown(RagDoll, false);
    RagDoll->SetActive(true);
    Player->transform().SetRotation(Quaternion::identity());
}

engine::Routine InputSystemManager::PlayerUIActive(uint64_t trip) {
    co_await WaitSeconds{kPlayerUIDelay};
    if (TripChanged(trip)) {
        co_return;
    }
    RequireOn<Animator>(*RagDoll).SetEnabled(false);
    // The ragdoll stays inactive from here until the RagDollActive of a later exit switches it on.
    RagDoll->SetActive(false);
    PlayerUI->SetActive(true);
}

}  // namespace Dravik::INPUTSystemManger
