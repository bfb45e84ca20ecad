/*
 * Checks the way into a vehicle and out again, the camera that follows it, and what an explosion
 * does to a player at or in it. Standing in a door trigger registers the vehicle with the panel
 * and shows the enter button; the panel's door handlers then seat the player, and the animation
 * events hand the camera rig and the UI over and back. The tests call the handlers and events
 * directly, in that order, instead of waiting for clips to fire them. State passes between these
 * parts through the panel's handles and the static input flags.
 */
#include <limits>

#include "player/target_rotate.h"
#include "tests/player/player_fixture.h"
#include "tests/vehicles/vehicle_fixture.h"
#include "vehicles/animation_control.h"
#include "vehicles/camera_follow.h"

namespace vehicles_test {
namespace {

using Dravik::INPUTSystemManger::InputSystemManager;
using player_test::PlayerSceneTest;

// The player's scene with a floating car beside him, the follow camera on the camera rig and
// the animation-event receiver on the character.
class VehicleEntryTest : public PlayerSceneTest {
  protected:
    VehicleEntryTest() {
        RegisterVehicleComponents();
        car = BuildTestCar(scene, {4, 5, 0});
        // The car starts parked: BuildTestCar leaves the brakes off and the controller as created,
        // so both are set here. A later test reads the brakes being on again as proof that the
        // door-close handler ran.
        car.controller->SetEnabled(false);
        car.brakes->SetEnabled(true);
        follow = &cameraRig->AddComponent<CameraFollow>();
        follow->Target = &cameraRig->transform();
        follow->Camera = camera;
        follow->CamerasPosition = {0, 2.5f, -7};
        follow->CameraRotation = {10, 0, 0};
        follow->CameraBikePosition = {0, 1.8f, -4};
        follow->FollowSpeed = 5.0f;
        follow->targetrotate = look;
        // The follow camera stays off until the CarControl event or a derived fixture turns it on;
        // otherwise it would move the rig during the door tests.
        follow->SetEnabled(false);
        door = &car.rightDoor->AddComponent<CarDoor>();
        door->UI = panel->DoorUI;
        door->CameraFollow = follow;
        events = &character->AddComponent<AnimationControl>();
        events->PLayerAnimator = playerAnimator;
        events->Player = player;
        events->Target = cameraRig;
        events->Camera = camera;
        events->CarUI = panel->CarUI;
        events->PlayerUI = panel->PlayerUI;
        // The button starts hidden, so a test that finds it shown knows the door trigger did it.
        panel->DoorUI->SetActive(false);
        Frames(1);
    }
    // Puts the player beside the car's right door, inside its trigger but clear of the body.
    void StandAtDoor(const CarParts& vehicle) {
        // The door is 0.9 m right of the car's centre line and the player another 0.9 m, so his
        // root is 1.8 m out while the body ends at 0.9 m. For the car at x = 4 that is x = 5.8.
        // The 1 m drop puts his feet below the door's height.
        player->transform().SetPosition(vehicle.rightDoor->transform().position() +
                                        Vector3(0.9f, -1.0f, 0));
        // The trigger is noticed in a physics step, not when the position is set, so frames must
        // run before the caller checks anything.
        Frames(3);
    }
    void WalkAway() {
        player->transform().SetPosition({-30, 0, -30});
        Frames(3);
    }

    CarParts car;
    CameraFollow* follow = nullptr;
    CarDoor* door = nullptr;
    AnimationControl* events = nullptr;
};

TEST_F(VehicleEntryTest, StandingAtTheDoorRegistersTheVehicleAndShowsTheButton) {
    StandAtDoor(car);
    // The registered seat is child 0 and the registered door child 4 of the vehicle, the order in
    // which BuildTestCar creates them.
    EXPECT_EQ(panel->Car.get(), car.root);
    EXPECT_EQ(panel->DoorChild.get(), car.seat);
    EXPECT_EQ(panel->DoorAnimator.get(), car.root->GetComponent<Animator>());
    EXPECT_EQ(panel->RightDoor.get(), car.rightDoor);
    EXPECT_EQ(follow->target.get(), &car.root->transform());
    EXPECT_TRUE(panel->DoorUI->activeSelf());

    WalkAway();
    EXPECT_FALSE(panel->DoorUI->activeSelf());
    EXPECT_EQ(panel->Car.get(), car.root) << "the vehicle stays registered";
}

TEST_F(VehicleEntryTest, AimingHidesNothingButShowsNothingEither) {
    // Aiming holds back only the button. The vehicle is still registered, so the door handlers
    // already have their handles when the button appears.
    Input::Aim = true;
    StandAtDoor(car);
    EXPECT_EQ(panel->Car.get(), car.root);
    EXPECT_FALSE(panel->DoorUI->activeSelf());
    Input::Aim = false;
    // The player has not moved, so the button must come from a check repeated while he stays in
    // the trigger, not only from entering it.
    Frames(2);
    EXPECT_TRUE(panel->DoorUI->activeSelf()) << "shown on the next physics step";
}

TEST_F(VehicleEntryTest, TheLastDoorStoodInWins) {
    CarParts second = BuildTestCar(scene, {-6, 5, 0});
    CarDoor& secondDoor = second.rightDoor->AddComponent<CarDoor>();
    // Both doors share one button and one follow camera, so the second registration must replace
    // every handle of the first; a leftover seat or door would mix two vehicles.
    secondDoor.UI = panel->DoorUI;
    secondDoor.CameraFollow = follow;
    StandAtDoor(car);
    StandAtDoor(second);
    EXPECT_EQ(panel->Car.get(), second.root);
    EXPECT_EQ(panel->DoorChild.get(), second.seat);
    EXPECT_EQ(panel->RightDoor.get(), second.rightDoor);
    EXPECT_EQ(follow->target.get(), &second.root->transform());
}

TEST_F(VehicleEntryTest, OnlyThePlayerCounts) {
    // The player's body still stands in the trigger; only the tag is gone, and without it nothing
    // is registered.
    player->SetTag("Untagged");
    StandAtDoor(car);
    EXPECT_EQ(panel->Car.get(), nullptr);
    EXPECT_FALSE(panel->DoorUI->activeSelf());
}

TEST_F(VehicleEntryTest, VehicleWithoutADoorChildEndsTheStepInsteadOfReadingPastTheEnd) {
    LogCapture log;
    GameObject& cart = Object("Cart", nullptr, {-8, 1, 8});
    // The cart's children are the seat at index 0 and the door at index 1, so a lookup of the
    // right door at index 4 has nothing to find.
    Object("Seat", &cart.transform());
    GameObject& cartDoor = Object("Door", &cart.transform(), {1, 0, 0});
    cartDoor.AddComponent<SphereCollider>().SetTrigger(true);
    CarDoor& trigger = cartDoor.AddComponent<CarDoor>();
    trigger.UI = panel->DoorUI;
    trigger.CameraFollow = follow;
    // The door is at (-7, 1, 8), which puts the player's root 1 m straight below the trigger's
    // centre.
    player->transform().SetPosition({-7, 0, 8});
    Frames(3);
    // Only a lower bound is checked, because the player stays in the trigger for several frames
    // and the step can fail more than once. The vehicle is registered before the failure and the
    // button would come after it, as the next checks show.
    EXPECT_GE(log.Count(LogLevel::Error), 1);
    EXPECT_EQ(panel->Car.get(), &cart);
    EXPECT_EQ(panel->RightDoor.get(), nullptr) << "cart has two children, not five";
    EXPECT_FALSE(panel->DoorUI->activeSelf());
}

TEST_F(VehicleEntryTest, WithoutTheFollowCameraTheButtonStaysHidden) {
    // Registering the vehicle comes before the camera is needed and showing the button comes
    // after, so a missing camera lets the first happen and stops the second.
    door->CameraFollow.Reset();
    StandAtDoor(car);
    EXPECT_EQ(panel->Car.get(), car.root);
    EXPECT_FALSE(panel->DoorUI->activeSelf());
}

TEST_F(VehicleEntryTest, PunchEndEventCountsThePunch) {
    Input::PunchHim = true;
    // One call ends one punch: the count goes from 3 to 4 and both animator flags are cleared,
    // along with the input flag.
    Input::PunchCount = 3;
    playerAnimator->SetBool("punch", true);
    playerAnimator->SetBool("CrossPunch", true);
    EXPECT_TRUE(events->CallOperation("ControlIt"));
    EXPECT_FALSE(Input::PunchHim);
    EXPECT_EQ(Input::PunchCount, 4);
    EXPECT_FALSE(playerAnimator->GetBool("punch"));
    EXPECT_FALSE(playerAnimator->GetBool("CrossPunch"));
    // One more punch at the largest value wraps to the smallest instead of stopping there, so the
    // count can be negative.
    Input::PunchCount = std::numeric_limits<int32_t>::max();
    EXPECT_TRUE(events->CallOperation("ControlIt"));
    EXPECT_EQ(Input::PunchCount, std::numeric_limits<int32_t>::min());
}

TEST_F(VehicleEntryTest, SeatedEventHandsTheRigToTheFollowCamera) {
    StandAtDoor(car);
    // DoorOpen makes the player a child of the vehicle. The camera and the UI change only with the
    // CarControl event that follows.
    panel->DoorOpen();
    ASSERT_EQ(player->transform().parent(), &car.root->transform());
    EXPECT_TRUE(events->CallOperation("CarControl"));
    EXPECT_TRUE(follow->enabled());
    EXPECT_TRUE(panel->CarUI->activeSelf());
    EXPECT_FALSE(panel->PlayerUI->activeSelf());

    // Each physics step the rig closes in on the car and the camera sits behind it.
    const Vector3 start = cameraRig->transform().position();
    scene.Step(0.02f);
    // The rig covers speed times step of the remaining distance: 5 x 0.02 = 0.1, so a tenth of the
    // way in one step.
    const Vector3 expected = Vector3::Lerp(start, car.root->transform().position(), 5.0f * 0.02f);
    EXPECT_LT(Vector3::Distance(cameraRig->transform().position(), expected), 1e-3f);
    // Only the rig is eased. The camera's offset and tilt within the rig are set outright, so they
    // match exactly after a single step.
    EXPECT_EQ(camera->transform().localPosition(), follow->CamerasPosition);
    EXPECT_EQ(camera->transform().localRotation(), Quaternion::Euler(10, 0, 0));
}

TEST_F(VehicleEntryTest, LeftEventGivesWalkingBack) {
    StandAtDoor(car);
    panel->DoorOpen();
    events->CarControl();
    Frames(10);
    // Leaving takes both calls, in this order: the door handler first, then the event that ends
    // the exit. The state below is checked only after the second.
    panel->DoorClose();
    events->CarUnControl();
    EXPECT_EQ(player->transform().parent(), nullptr);
    EXPECT_TRUE(controller->enabled());
    EXPECT_TRUE(walker->enabled());
    EXPECT_FALSE(follow->enabled());
    // The rig turned with the car, so its rotation has to be cleared, or the walking camera would
    // start out with the vehicle's heading.
    EXPECT_EQ(cameraRig->transform().rotation(), Quaternion::identity());
    EXPECT_TRUE(playerCamera->enabled());
    // This is the walking offset. The driving offset of (0, 2.5, -7) and its 10 degree tilt must
    // not remain.
    EXPECT_EQ(camera->transform().localPosition(), Vector3(0, 1.21f, -3.7f));
    EXPECT_EQ(camera->transform().localRotation(), Quaternion::identity());
    EXPECT_FALSE(panel->CarUI->activeSelf());
    EXPECT_TRUE(panel->PlayerUI->activeSelf());
}

// Runs the follow camera alone: the car is registered with the panel by hand, so no door, seating
// or event is involved. The car is turned to 120 degrees so that a copied heading can be told from
// an untouched one.
class CameraFollowTest : public VehicleEntryTest {
  protected:
    CameraFollowTest() {
        panel->Car = car.root;
        car.root->transform().SetRotation(Quaternion::Euler(0, 120, 0));
        playerCamera->SetEnabled(false);  // in a vehicle the walking camera is off
        follow->SetEnabled(true);
    }
};

TEST_F(CameraFollowTest, FastFollowSnapsToTheVehicle) {
    follow->FollowSpeed = 100.0f;  // x 0.02 s >= 1
    scene.Step(0.02f);
    // The factor is 100 x 0.02 = 2 and must count as 1. Unclamped, the rig would land as far
    // beyond the car as it had been short of it.
    EXPECT_EQ(cameraRig->transform().position(), car.root->transform().position());
    EXPECT_NEAR(cameraRig->transform().eulerAngles().y, 120.0f, 1e-3f);
}

TEST_F(CameraFollowTest, TouchLookKeepsTheHeadingButNotThePosition) {
    follow->FollowSpeed = 100.0f;
    const Quaternion heading = Quaternion::Euler(0, 30, 0);
    cameraRig->transform().SetRotation(heading);
    // While the player drags the view, the heading of 30 degrees is his and must not turn to the
    // car's 120. The position is followed all the same.
    look->istouching = true;
    scene.Step(0.02f);
    EXPECT_EQ(cameraRig->transform().position(), car.root->transform().position());
    EXPECT_EQ(cameraRig->transform().rotation(), heading);
}

TEST_F(CameraFollowTest, BikeOffsetForABike) {
    // The flag on the registered vehicle's controller chooses between the two camera offsets, and
    // it is read when the step runs.
    car.controller->Bike = true;
    scene.Step(0.02f);
    EXPECT_EQ(camera->transform().localPosition(), follow->CameraBikePosition);
}

TEST_F(CameraFollowTest, NoVehicleOrNoControllerLeavesTheRig) {
    LogCapture log;
    // The crate has no controller and stands far from the rig, so following it by mistake would
    // show as a clear jump. The second half repeats the check with no vehicle at all.
    GameObject& crate = Object("Crate", nullptr, {20, 0, 20});
    panel->Car = &crate;
    const Vector3 start = cameraRig->transform().position();
    scene.Step(0.02f);
    EXPECT_EQ(cameraRig->transform().position(), start);
    panel->Car.Reset();
    scene.Step(0.02f);
    EXPECT_EQ(cameraRig->transform().position(), start);
    EXPECT_FALSE(log.Contains("CameraFollow", LogLevel::Error)) << "nothing is reported";
}

// The vehicle blows up with the player in it: the player is sent out first and survives the
// removal of the wreck.
TEST_F(VehicleEntryTest, ExplodingCarSendsThePlayerOutBeforeItIsRemoved) {
    // A handle turns false once its object is destroyed, which the raw pointers in the fixture
    // cannot show.
    Handle<GameObject> wreck(car.root);
    Handle<GameObject> driver(player);
    StandAtDoor(car);
    panel->DoorOpen();
    events->CarControl();
    Frames(30);
    ASSERT_EQ(player->transform().parent(), &car.root->transform());
    car.damage->Health = 0.0f;
    Frames(1);
    // Entering had released the brakes, so finding them on again shows that the exit ran before
    // the wreck was removed.
    EXPECT_TRUE(car.brakes->enabled()) << "the door-close handler ran";
    EXPECT_FALSE(Input::CarEnter);
    // Half a second more than the 7 seconds after which a wreck is removed. A player still
    // parented to the car would be destroyed with it.
    Seconds(7.5f);
    EXPECT_FALSE(wreck);
    ASSERT_TRUE(driver);
    EXPECT_EQ(player->transform().parent(), nullptr);
    EXPECT_TRUE(walker->enabled());
}

TEST_F(VehicleEntryTest, ExplosionGoesOnWhenTheDoorCloseHandlerStops) {
    StandAtDoor(car);
    panel->DoorOpen();
    Frames(5);
    panel->CarUI.Reset();  // the handler ends at its fourth step
    car.damage->Health = 0.0f;
    Frames(1);
    // The explosion calls the door-close handler, but its own changes must not depend on that
    // handler reaching its end.
    EXPECT_TRUE(car.explosion->activeSelf());
    EXPECT_FALSE(car.wheels->activeSelf());
}

TEST_F(VehicleEntryTest, ExplodingBikeDropsTheRiderAtOnce) {
    Handle<GameObject> driver(player);
    // The flag and a trigger on the root make the test car a bike. Vehicle and seat are registered
    // by hand, as the player has stood in no door.
    car.controller->Bike = true;
    car.root->AddComponent<SphereCollider>().SetTrigger(true);
    panel->Car = car.root;
    panel->DoorChild = car.seat;
    panel->BikeDoorOpen();
    ASSERT_EQ(player->transform().parent(), &car.root->transform());
    // Health below zero counts as wrecked just as zero does; a hit may take more than was left.
    car.damage->Health = -10.0f;
    Frames(1);
    EXPECT_EQ(player->transform().parent(), nullptr);
    Seconds(7.5f);
    EXPECT_TRUE(driver);
}

// The player stands at a car that blows up: its enter button goes and the car stops being
// the current vehicle, so nothing seats the player in the wreck that is about to be removed.
TEST_F(VehicleEntryTest, ExplodingCarAtWhichThePlayerStandsTakesItsEnterButtonAway) {
    LogCapture log;
    Handle<GameObject> driver(player);
    StandAtDoor(car);
    ASSERT_TRUE(panel->DoorUI->activeSelf());
    car.damage->Health = 0.0f;
    Frames(1);
    EXPECT_FALSE(panel->DoorUI->activeSelf());
    EXPECT_EQ(panel->Car.get(), nullptr);
    // With no vehicle registered the handler refuses and logs a warning, the only one counted at
    // the end of this test.
    panel->DoorOpen();
    EXPECT_EQ(player->transform().parent(), nullptr);
    Seconds(7.5f);
    EXPECT_TRUE(driver);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

// A wrecked vehicle's door trigger goes off with the explosion, so its enter button never
// shows again while the wreck burns out: not for a player still standing at it, nor for one
// just sent out of it. The bike's trigger is on its root, which stays until the removal.
struct WreckCase {
    const char* name;
    bool bike;
    bool seated;
};

class WreckedDoorTest : public VehicleEntryTest, public ::testing::WithParamInterface<WreckCase> {};

TEST_P(WreckedDoorTest, TheEnterButtonNeverShowsForTheWreck) {
    const WreckCase& c = GetParam();
    if (c.bike) {
        car.controller->Bike = true;
        auto& trigger = car.root->AddComponent<SphereCollider>();
        trigger.SetTrigger(true);
        // The player stands at (1.8, -1, 0.3) from the root, about 2.1 m away, so a 3 m sphere
        // reaches him where StandAtDoor puts him. The right door keeps its own trigger, so this
        // bike has two.
        trigger.SetRadius(3.0f);
        auto& bikeDoor = car.root->AddComponent<CarDoor>();
        bikeDoor.UI = panel->DoorUI;
        bikeDoor.CameraFollow = follow;
    }
    StandAtDoor(car);
    ASSERT_TRUE(panel->DoorUI->activeSelf());
    if (c.seated) {
        if (c.bike) {
            panel->BikeDoorOpen();
        } else {
            panel->DoorOpen();
        }
        Frames(30);
    }
    car.damage->Health = 0.0f;
    int shown = 0;
    // About 390 frames, which ends before the removal at 7 seconds; the loop over the door
    // components below still needs the root to exist.
    for (int frame = 0; frame < static_cast<int>(6.5f / kFrame); ++frame) {
        Frames(1);
        // Counting the frames, not stopping at the first, catches a button that only flickers and
        // tells how long it was up.
        shown += panel->DoorUI->activeSelf() ? 1 : 0;
    }
    EXPECT_EQ(shown, 0) << "frames with the enter button up";
    for (const CarDoor* trigger : car.root->GetComponentsInChildren<CarDoor>(true)) {
        EXPECT_FALSE(trigger->enabled());
    }
}

INSTANTIATE_TEST_SUITE_P(Vehicles, WreckedDoorTest,
                         ::testing::Values(WreckCase{"CarStoodAt", false, false},
                                           WreckCase{"CarDriven", false, true},
                                           WreckCase{"BikeStoodAt", true, false},
                                           WreckCase{"BikeRidden", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A door handler meeting a wreck or a vehicle without what it switches changes nothing and
// says so once.
struct RefusalCase {
    const char* name;
    bool bike;
    // Breaks one thing the door handler needs. It is a plain function pointer, so the lambdas in
    // the cases cannot capture anything.
    void (*spoil)(InputSystemManager& panel, CarParts& car);
};

class DoorRefusalTest : public VehicleEntryTest,
                        public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(DoorRefusalTest, RefusesWithOneWarningAndChangesNothing) {
    const RefusalCase& c = GetParam();
    car.controller->Bike = c.bike;
    if (c.bike) {
        car.root->AddComponent<SphereCollider>().SetTrigger(true);
    }
    StandAtDoor(car);
    Input::CarEnter = false;
    // Spoiling comes after the registration, so all but one condition is met. No frame runs before
    // the handler is called, so a car with no health has not exploded yet and the handler must
    // look at the health itself.
    c.spoil(*panel, car);
    // Capture starts only now, so messages from registering or spoiling do not count towards the
    // one warning.
    LogCapture log;
    if (c.bike) {
        panel->BikeDoorOpen();
    } else {
        panel->DoorOpen();
    }
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_FALSE(Input::CarEnter);
    EXPECT_EQ(player->transform().parent(), nullptr);
    EXPECT_TRUE(walker->enabled());
    EXPECT_FALSE(car.controller->enabled());
    EXPECT_TRUE(panel->PlayerUI->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(
    Vehicles, DoorRefusalTest,
    ::testing::Values(
        RefusalCase{"WreckedCar", false,
                    [](InputSystemManager&, CarParts& car) { car.damage->Health = 0.0f; }},
        RefusalCase{"WreckedBike", true,
                    [](InputSystemManager&, CarParts& car) { car.damage->Health = -5.0f; }},
        RefusalCase{"NoVehicle", false,
                    [](InputSystemManager& panel, CarParts&) { panel.Car.Reset(); }},
        RefusalCase{"NoSeat", true,
                    [](InputSystemManager& panel, CarParts&) { panel.DoorChild.Reset(); }},
        RefusalCase{"NoDoorAnimator", false,
                    [](InputSystemManager& panel, CarParts&) { panel.DoorAnimator.Reset(); }},
        RefusalCase{"NoDoorTrigger", false,
                    [](InputSystemManager& panel, CarParts&) { panel.RightDoor.Reset(); }},
        RefusalCase{"NoParkingBrake", false,
                    [](InputSystemManager&, CarParts& car) {
                        // The component has to be gone at once, since no frame runs before the
                        // handler. The pointer in car.brakes is invalid from here on.
                        car.root->scene().DestroyImmediate(*car.brakes);
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vehicles_test
