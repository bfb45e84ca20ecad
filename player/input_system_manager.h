#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/animation/animator.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/routine.h"
#include "platform/ui/text_label.h"

namespace Dravik::INPUTSystemManger {

// The control panel, one per scene (Instance). Its handlers are bound to the on-screen buttons
// and write the static InputSystem record. Each frame it keeps the hidden ragdoll under the
// character, shows the vehicle speed, derives the joystick angle and arbitrates the stance
// flags. Its door handlers switch between on foot, driving a car and riding a bike; the timed
// parts of leaving a vehicle run as routines that, once a newer door handler ran, only show
// the character again and hide the ragdoll.
class InputSystemManager : public engine::Component {
    SANDBOX_COMPONENT(InputSystemManager, engine::Component)

  public:
    // The live control panel: taken by the first panel before its first frame.
    static inline engine::Handle<InputSystemManager> Instance;

    // ----- scene-set fields
    engine::Handle<engine::GameObject> JoyStickThumb;  // movable thumb of the movement joystick
    float t = 0.0f;      // seconds in the punch stance since the last punch press, >= 0
    float time = 15.0f;  // seconds the punch stance lasts after the last press
    engine::Handle<engine::Animator> PlayerAnimator;
    engine::Handle<engine::Animator> DoorAnimator;  // the current vehicle's; set by its door
    engine::Handle<engine::GameObject> PlayerUI;    // on-foot button panel
    engine::Handle<engine::GameObject> Player;      // player root: PlayerController, controller
    // Visible character: child 0 carries its skinned mesh, child 1 is the hips.
    engine::Handle<engine::GameObject> Charcter;
    // Ragdoll copy with its own animator; child 0 its skinned mesh, child 1 its hips.
    engine::Handle<engine::GameObject> RagDoll;
    engine::Handle<engine::GameObject> Car;         // current vehicle; set by its door trigger
    engine::Handle<engine::GameObject> DoorChild;   // the vehicle's child 0, the seat
    engine::Handle<engine::GameObject> Target;      // camera pivot with CameraFollow
    engine::Handle<engine::GameObject> TouchPanel;  // touch-look panel with TargetRotate
    engine::Handle<engine::GameObject> Camera;      // player camera with PlayerCamera
    engine::Handle<engine::GameObject> DoorUI;
    engine::Handle<engine::GameObject> DoorCloseUI;
    engine::Handle<engine::GameObject> BikeDoorCloseUI;
    engine::Handle<engine::GameObject> BikePlayer;  // rider model shown on the bike
    engine::Handle<engine::GameObject> CarUI;
    engine::Handle<engine::GameObject> shootUI;
    engine::Handle<engine::GameObject> RightDoor;  // the car's child 4; its sphere is the trigger
    std::vector<engine::Handle<engine::GameObject>> Guns;
    engine::Handle<engine::GameObject> Camera1;
    engine::Handle<engine::GameObject> Camera2;
    engine::Handle<engine::GameObject> Camera3;
    float Velocity = 0.0f;  // metres per second: the current vehicle's speed last measured
    engine::Handle<engine::TextLabel> Speedometer;  // shows the speed figure
    float dodo = 0.0f;  // speedometer scale, rises towards 10 while moving; never reset

    static void Describe(engine::TypeBuilder<InputSystemManager>& type);

    // ----- button handlers
    void SteerLeftPressed();
    void SteerLeftUnPressed();
    void SteerRightPressed();
    void SteerRightUnpressed();
    void AccelerationPress();
    void AccelerationUnPressed();
    void RetardationPressed();
    void BrakePress();
    void BrakeUnpress();
    void GunHolding();
    void Aim();
    void Shoot();
    void Unshoot();
    void WheelOpen();
    void Jump();
    void Punch();
    void CinematicView();
    void DoorOpen();
    void BikeDoorOpen();
    void DoorClose();
    void BikeDoorClose();

    void OnStart() override;
    void OnUpdate() override;

  private:
    void FollowCharacterWithRagdoll();
    void ShowSpeed();
    void MeasureJoystickAngle();
    void ArbitrateStance();
    void MeasureVelocity();

    // True, after one warning, when the current vehicle is wrecked or lacks what the door
    // handler switches on it; nothing of the handler is done then.
    bool RefuseVehicle(const char* handler, bool bike) const;
    void HideGuns();
    void HolsterStance();
    void UnarmedLayerWeights();
    void SeatPlayer();
    void ResetCinematicCameras();
    void RestoreWalkingCamera();
    // Starts a routine bound to the current trip (see doorTrip_).
    void StartTripRoutine(engine::Routine (InputSystemManager::*routine)(uint64_t));
    bool TripChanged(uint64_t trip) const { return trip != doorTrip_; }

    engine::Routine DoorAnimation(uint64_t trip);
    engine::Routine DoorUnclose(uint64_t trip);
    engine::Routine AutoBraking(uint64_t trip);
    engine::Routine Wooh(uint64_t trip);
    engine::Routine RagDollActive(uint64_t trip);
    engine::Routine RagDollInActive(uint64_t trip);
    engine::Routine PlayerUIActive(uint64_t trip);
    // The ragdoll's bodies simulate from the tumble's start to the stand-up, and are kinematic
    // triggers following the pose otherwise.
    void StartTumble();
    void EndTumble();
    // After a re-entry the stand-up only shows the character again and hides the ragdoll.
    void RestoreFiguresAfterReentry(uint64_t trip);

    // ----- run-time state
    // Counts door handler calls; a routine started in one trip does nothing in a later one.
    uint64_t doorTrip_ = 0;
    // The trip whose tumble shows the ragdoll now; 0 when none does.
    uint64_t tumbleTrip_ = 0;
    // World velocity, metres per second, of the car when the player leapt from it.
    engine::Vector3 tumbleVelocity_;
};

}  // namespace Dravik::INPUTSystemManger
