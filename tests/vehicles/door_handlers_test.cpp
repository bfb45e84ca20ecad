/*
 * Calls the panel's enter and leave handlers for a car and a bike, then steps time to check what
 * switches at once and what follows later. Entering parents the player to the vehicle and passes
 * control from the walking components to the driving ones; leaving reverses this through delayed
 * steps. Several tests enter again while such steps are still pending, to make sure an old exit
 * cannot disturb the new ride. The bike tests reuse the car scene with its own trigger and a body
 * that starts kinematic.
 */
#include "tests/player/player_fixture.h"
#include "vehicles/automatic_brakes.h"
#include "vehicles/camera_follow.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_door.h"
#include "vehicles/cinematic_view.h"
#include "vehicles/register_vehicle_components.h"

namespace player_test {
namespace {

// The player scene with a car beside him: a free-floating body (no gravity) whose children are
// in the fixed order (child 0 the seat, child 4 the right door with its sphere trigger), the
// vehicle components the door handlers switch, a door animator, and the follow camera on the
// camera rig.
class DoorTest : public PlayerSceneTest {
  protected:
    DoorTest() {
        RegisterVehicleComponents();
        car = &Object("Car", nullptr, {3, 5, 0});
        car->SetTag("Car");
        car->AddComponent<BoxCollider>().SetSize({2, 1, 4});
        body = &car->AddComponent<Rigidbody>();
        body->SetUseGravity(false);
        seat = &Object("Seat", &car->transform(), {-0.4f, 0.2f, 0.3f});
        // The three fillers take child indices 1 to 3, which puts the right door created next at
        // index 4.
        for (const char* filler : {"Body", "Wheels", "Lights"}) {
            Object(filler, &car->transform());
        }
        GameObject& door = Object("RightDoor", &car->transform(), {1, 0, 0});
        doorTrigger = &door.AddComponent<SphereCollider>();
        doorTrigger->SetTrigger(true);
        doorAnimator = &car->AddComponent<Animator>();
        doorAnimator->controller = DoorAnimatorController();
        carController = &car->AddComponent<Dravik::CarController::CarController>();
        // The controller starts disabled and the brakes stay enabled, the reverse of the driving
        // state, so entering has to switch both.
        carController->SetEnabled(false);
        brakes = &car->AddComponent<AutomaticBrakes>();
        cinematic = &car->AddComponent<CinematicView>();
        cinematic->SetEnabled(false);
        follow = &cameraRig->AddComponent<CameraFollow>();
        follow->SetEnabled(false);
        panel->Car = car;
        panel->DoorChild = seat;
        panel->DoorAnimator = doorAnimator;
        panel->RightDoor = &door;
        // Hidden up front, so that finding them shown later proves a handler did it.
        panel->CarUI->SetActive(false);
        panel->DoorCloseUI->SetActive(false);
        // Lets the new components start before a test calls a handler.
        Frames(1);
    }

    bool DoorPlays(const char* state) const {
        return doorAnimator->GetCurrentStateInfo(0).IsName(state);
    }
    bool PlayerPlays(const char* state) const {
        return playerAnimator->GetCurrentStateInfo(0).IsName(state);
    }
    // Compares the direct parent, so it turns false as soon as the player is detached, wherever he
    // stands.
    bool Seated() const { return player->transform().parent() == &car->transform(); }
    // Enters, drives at `speed` and presses the leave button.
    void EnterAndLeaveAt(float speed) {
        panel->DoorOpen();
        // Long enough for the entry to finish its delayed door opening, which comes about 1 s in.
        Seconds(1.5f);
        // Without gravity the body keeps this motion through the one frame before the leave button
        // is pressed.
        body->SetVelocity({speed, 0, 0});
        Frames(1);
        panel->DoorClose();
    }

    GameObject* car = nullptr;
    Rigidbody* body = nullptr;
    GameObject* seat = nullptr;
    SphereCollider* doorTrigger = nullptr;
    Animator* doorAnimator = nullptr;
    Dravik::CarController::CarController* carController = nullptr;
    AutomaticBrakes* brakes = nullptr;
    CinematicView* cinematic = nullptr;
    CameraFollow* follow = nullptr;
};

TEST_F(DoorTest, EnteringSeatsThePlayerAndHandsTheInputToTheCar) {
    // CarEnter and Aim are given the opposite of their expected values, so a handler that left
    // them alone would fail.
    Input::CarEnter = false;
    Input::Aim = true;
    panel->Guns[0]->SetActive(true);
    panel->DoorOpen();
    EXPECT_TRUE(Input::CarEnter);
    EXPECT_TRUE(Input::Holster);
    EXPECT_FALSE(Input::Aim);
    EXPECT_FALSE(panel->Guns[0]->activeSelf());
    EXPECT_TRUE(Seated());
    EXPECT_EQ(player->transform().position(), seat->transform().position());
    EXPECT_FALSE(walker->enabled());
    EXPECT_FALSE(controller->enabled());
    EXPECT_FALSE(playerCamera->enabled());
    EXPECT_FALSE(look->enabled());
    EXPECT_TRUE(carController->enabled());
    EXPECT_FALSE(brakes->enabled());
    EXPECT_FALSE(doorTrigger->enabled());
    EXPECT_EQ(playerAnimator->GetLayerWeight(1), 1.0f);
    EXPECT_EQ(playerAnimator->GetLayerWeight(3), 0.0f);
    EXPECT_TRUE(panel->CarUI->activeSelf());
    EXPECT_TRUE(panel->DoorCloseUI->activeSelf());
    EXPECT_FALSE(panel->DoorUI->activeSelf());
    EXPECT_FALSE(panel->PlayerUI->activeSelf());
    // The checks above need no frame, but the animator shows its new state only after one.
    Frames(1);
    EXPECT_TRUE(PlayerPlays("Entering Car (1)"));
    // Together with the next wait this brackets the door opening between about 0.9 s and 1.1 s
    // after entering.
    Seconds(0.9f);
    EXPECT_FALSE(DoorPlays("Door Open"));
    Seconds(0.2f);
    EXPECT_TRUE(DoorPlays("Door Open"));
}

TEST_F(DoorTest, LeavingFastTumblesOutAsARagdollOnTheTimeline) {
    LogCapture log;
    // Just above the limit of 3, so this exit takes the ragdoll path. The times noted below count
    // from the leave press.
    EnterAndLeaveAt(3.01f);
    EXPECT_FALSE(Input::CarEnter);
    EXPECT_FALSE(carController->enabled());
    EXPECT_TRUE(brakes->enabled());
    EXPECT_TRUE(doorTrigger->enabled());
    Frames(1);
    EXPECT_TRUE(PlayerPlays("Player Go"));
    Seconds(0.55f);
    EXPECT_TRUE(DoorPlays("Exiting Car"));
    Seconds(1.9f);  // 2.45 s
    EXPECT_TRUE(characterMesh->enabled());
    Seconds(0.1f);  // 2.55 s
    // The swap from character to ragdoll lies between the checks at 2.45 s and 2.55 s.
    EXPECT_FALSE(characterMesh->enabled());
    EXPECT_TRUE(ragdollMesh->enabled());
    EXPECT_TRUE(ragdoll->activeSelf());
    const float hipsBefore = ragdoll->transform().GetChild(1)->position().y;
    Seconds(0.5f);  // 3.05 s
    // The hips end up 0.5 higher than just after the swap, so they are lifted rather than left to
    // fall.
    EXPECT_NEAR(ragdoll->transform().GetChild(1)->position().y - hipsBefore, 0.5f, 1e-3f);
    Seconds(0.4f);  // 3.45 s
    EXPECT_TRUE(PlayerPlays("Standing Up"));
    EXPECT_TRUE(characterMesh->enabled());
    EXPECT_FALSE(ragdollMesh->enabled());
    // Standing up hides just the ragdoll's mesh; its object stays active until the last step at
    // about 12 s.
    EXPECT_TRUE(ragdoll->activeSelf());
    EXPECT_EQ(player->transform().rotation(), Quaternion::identity());
    // The player is still parented to the car while he stands up, and is detached in a later step
    // before 4.05 s.
    EXPECT_TRUE(Seated());
    Seconds(0.6f);  // 4.05 s
    EXPECT_FALSE(Seated());
    EXPECT_TRUE(walker->enabled());
    EXPECT_TRUE(controller->enabled());
    EXPECT_TRUE(playerCamera->enabled());
    EXPECT_FALSE(follow->enabled());
    EXPECT_NEAR(camera->transform().localPosition().z, -3.7f, 1e-4f);
    EXPECT_FALSE(panel->PlayerUI->activeSelf());
    Seconds(8.0f);  // 12.05 s
    EXPECT_TRUE(panel->PlayerUI->activeSelf());
    EXPECT_FALSE(ragdoll->activeSelf());
    // The one entry is the hips position, which is written as the character stands up.
    EXPECT_EQ(log.Count(LogLevel::Info), 1);
}

TEST_F(DoorTest, LeavingAtThreeMetresASecondShowsNoRagdoll) {
    // Exactly 3 does not count as fast, so the limit is exclusive.
    EnterAndLeaveAt(3.0f);
    // Past the 2.55 s mark by which a fast exit has already swapped in the ragdoll.
    Seconds(3.0f);
    EXPECT_TRUE(characterMesh->enabled());
    Seconds(1.1f);
    EXPECT_FALSE(Seated());
    Seconds(8.0f);
    // About 12.1 s after leaving, the player UI is still hidden here, whereas the ragdoll path has
    // shown it by then.
    EXPECT_FALSE(panel->PlayerUI->activeSelf());
}

TEST_F(DoorTest, ReEnteringBeforeTheExitRoutinesRunLeavesThePlayerDriving) {
    EnterAndLeaveAt(3.01f);
    // One second is before the ragdoll swap and the detaching, so both are still pending when the
    // player gets in again.
    Seconds(1.0f);
    panel->DoorOpen();
    Seconds(3.5f);  // past the ragdoll and the walking restore of the first exit
    EXPECT_TRUE(characterMesh->enabled());
    EXPECT_TRUE(Seated());
    EXPECT_FALSE(walker->enabled());
    EXPECT_TRUE(panel->CarUI->activeSelf());
    // Reaches 12.5 s after the first exit, past the moment when its last step would have brought
    // back the player UI.
    Seconds(8.0f);
    EXPECT_FALSE(panel->PlayerUI->activeSelf());
    EXPECT_TRUE(Seated());
}

// Back in the car while the ragdoll tumbles: the stand-up only shows the character again and
// hides the ragdoll; it neither moves the seated player nor plays "Standing Up".
TEST_F(DoorTest, ReEnteringDuringTheTumbleShowsTheCharacterAgain) {
    LogCapture log;
    EnterAndLeaveAt(3.01f);
    // 2.8 s falls between the ragdoll swap at about 2.5 s and the stand-up, which is done by 3.45
    // s. The assertion below makes sure the tumble is really under way.
    Seconds(2.8f);
    ASSERT_FALSE(characterMesh->enabled());
    panel->DoorOpen();
    // Taken in the car's space, so the comparison holds even though the car is still moving.
    const Vector3 seated = player->transform().localPosition();
    Seconds(1.0f);  // past the stand-up of the exit
    EXPECT_TRUE(characterMesh->enabled());
    EXPECT_FALSE(ragdollMesh->enabled());
    EXPECT_TRUE(Seated());
    EXPECT_EQ(player->transform().localPosition(), seated);
    EXPECT_FALSE(PlayerPlays("Standing Up"));
    EXPECT_EQ(log.Count(LogLevel::Info), 0) << "no hips position is written";
}

TEST_F(DoorTest, TheCinematicFlagSurvivesLeavingSoTheNextPressTurnsItOff) {
    panel->DoorOpen();
    panel->CinematicView();
    EXPECT_FALSE(cameraRig->activeSelf());
    EXPECT_TRUE(cinematic->enabled());
    panel->DoorClose();
    EXPECT_TRUE(cameraRig->activeSelf());
    // Leaving brings the camera rig back but keeps this flag set, so the next press takes the
    // switch-off branch instead of starting the view again.
    EXPECT_TRUE(Input::CinematicView);
    // Switched on by hand, so that the press has a live shot camera to turn off.
    panel->Camera1->SetActive(true);
    panel->CinematicView();
    EXPECT_FALSE(Input::CinematicView);
    EXPECT_TRUE(cameraRig->activeSelf());
    EXPECT_FALSE(panel->Camera1->activeSelf());
    EXPECT_FALSE(cinematic->enabled());
}

// Turns the car into a parked bike: the enter trigger sits on the vehicle itself instead of on a
// door, and the kinematic body keeps physics from moving it until someone mounts.
class BikeTest : public DoorTest {
  protected:
    BikeTest() {
        bikeTrigger = &car->AddComponent<SphereCollider>();
        bikeTrigger->SetTrigger(true);
        body->SetKinematic(true);
    }
    SphereCollider* bikeTrigger = nullptr;
};

TEST_F(BikeTest, MountingSwitchesToTheRiderAndTheFollowCameraAtOnce) {
    // No frame is run after this call, so everything checked below must be switched by the handler
    // itself.
    panel->BikeDoorOpen();
    EXPECT_TRUE(panel->BikePlayer->activeSelf());
    EXPECT_FALSE(character->activeSelf());
    EXPECT_FALSE(body->isKinematic);
    EXPECT_TRUE(follow->enabled());
    EXPECT_EQ(camera->transform().localPosition(), Vector3(0, 0.42f, 5.74f));
    EXPECT_FALSE(bikeTrigger->enabled());
    EXPECT_TRUE(panel->BikeDoorCloseUI->activeSelf());
    EXPECT_FALSE(panel->DoorCloseUI->activeSelf());
    EXPECT_TRUE(Seated());
}

TEST_F(BikeTest, MountingHidesTheBikesOwnEnterButton) {
    GameObject& ride = Object("RideButton");
    CarDoor& door = car->AddComponent<CarDoor>();
    door.UI = &ride;
    panel->BikeDoorOpen();
    EXPECT_FALSE(ride.activeSelf());
}

TEST_F(BikeTest, DismountingStandsBesideTheSeatAndParksTheBikeASecondLater) {
    panel->BikeDoorOpen();
    Seconds(1.0f);
    panel->BikeDoorClose();
    EXPECT_FALSE(Seated());
    const Vector3 seatPosition = seat->transform().position();
    // Compares x and z but not the height, which may differ from the seat's.
    EXPECT_NEAR(player->transform().position().x, seatPosition.x, 1e-4f);
    EXPECT_NEAR(player->transform().position().z, seatPosition.z, 1e-4f);
    EXPECT_TRUE(walker->enabled());
    EXPECT_TRUE(carController->enabled());
    EXPECT_TRUE(brakes->enabled());
    EXPECT_TRUE(panel->PlayerUI->activeSelf());
    EXPECT_TRUE(character->activeSelf());
    // The body is still dynamic right after dismounting and turns kinematic within the 1.1 s
    // waited below.
    EXPECT_FALSE(body->isKinematic);
    Seconds(1.1f);
    EXPECT_TRUE(body->isKinematic);
}

TEST_F(BikeTest, RemountingWithinTheParkingDelayKeepsTheBikeDriven) {
    panel->BikeDoorOpen();
    panel->BikeDoorClose();
    Seconds(0.5f);
    panel->BikeDoorOpen();
    // This ends 1.5 s after the dismount, beyond its parking delay of about 1 s, so a pending
    // parking step that ignored the remount would have frozen the bike by now.
    Seconds(1.0f);
    EXPECT_FALSE(body->isKinematic);
}

}  // namespace
}  // namespace player_test
