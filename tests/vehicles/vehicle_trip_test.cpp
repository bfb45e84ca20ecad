/*
 * Takes one car through a complete trip in a simulated scene and checks the state after each
 * stage. The fixture registers the component types, wires camera, animation events and door to the
 * player fixture's objects, then places the car and lets it settle for a second. The test calls
 * the panel's button handlers directly and runs game time between them. All stages share one car
 * and one player, so each starts from what the previous one left and they cannot be reordered.
 */
#include "content/register_content.h"
#include "platform/audio/audio.h"
#include "platform/core/scene_file.h"
#include "platform/render/render_system.h"
#include "tests/player/player_fixture.h"
#include "tests/vehicles/vehicle_fixture.h"
#include "vehicles/animation_control.h"
#include "vehicles/camera_follow.h"

namespace vehicles_test {
namespace {

using player_test::PlayerSceneTest;

// A whole trip in the car template: stand at its door, get in, drive, watch the cinematic
// view, brake, get out, and see it blow up. The door and the follow camera are wired as the
// vehicle spawner wires them; the animation events are called as the player's clips call them.
class VehicleTripTest : public PlayerSceneTest {
  protected:
    VehicleTripTest() {
        RegisterPhysicsComponents();
        RegisterAnimationComponents();
        RegisterAudioComponents();
        content::RegisterContent();
        RegisterRenderComponents();
        RegisterVehicleComponents();
        // The data root has to be set before the car template is opened by its relative path
        // further down.
        SceneFile::SetDataRoot(VEHICLES_DATA_DIR);
        follow = &cameraRig->AddComponent<CameraFollow>();
        follow->Target = &cameraRig->transform();
        follow->Camera = camera;
        follow->CamerasPosition = {0, 2.6f, -7.5f};
        follow->CameraRotation = {12, 0, 0};
        follow->FollowSpeed = 6.0f;
        follow->targetrotate = look;
        follow->CarEnterButton = panel->DoorUI;
        // The test never enables the follow camera itself, so following has to be started by the
        // steps that put the player in the car.
        follow->SetEnabled(false);
        events = &character->AddComponent<AnimationControl>();
        events->PLayerAnimator = playerAnimator;
        events->Player = player;
        events->Target = cameraRig;
        events->Camera = camera;
        events->CarUI = panel->CarUI;
        events->PlayerUI = panel->PlayerUI;
        panel->DoorUI->SetActive(false);
        car = Template::FromFile("templates/car.json")
                  ->Instantiate(scene, {0, 1.0f, -90}, Quaternion::identity());
        CarController& controller = *car->GetComponent<CarController>();
        controller.carDoor->CameraFollow = follow;
        controller.carDoor->UI = follow->CarEnterButton;
        CinematicView& cinematic = *car->GetComponent<CinematicView>();
        cinematic.Camera1 = panel->Camera1;
        cinematic.Camera2 = panel->Camera2;
        cinematic.Camera3 = panel->Camera3;
        Seconds(1.0f);
    }
    float Speed() const { return car->GetComponent<Rigidbody>()->velocity().magnitude(); }

    CameraFollow* follow = nullptr;
    AnimationControl* events = nullptr;
    GameObject* car = nullptr;
};

TEST_F(VehicleTripTest, EnterDriveWatchBrakeLeaveAndExplode) {
    LogCapture log;
    // The car is destroyed before the test ends. The handle then tests false, while the raw car
    // pointer must no longer be used.
    Handle<GameObject> vehicle(car);
    const Transform& door = car->transform().GetChild(4)->transform();
    player->transform().SetPosition(door.position() + car->transform().right() * 1.0f -
                                    Vector3(0, 0.6f, 0));
    Frames(3);
    ASSERT_TRUE(panel->DoorUI->activeSelf());
    ASSERT_EQ(panel->Car.get(), car);

    panel->DoorOpen();
    EXPECT_EQ(player->transform().parent(), &car->transform());
    events->CarControl();
    panel->AccelerationPress();
    // Passing 15 m/s after 4 s from rest takes an average acceleration above 3.75 m/s².
    Seconds(4.0f);
    EXPECT_GT(Speed(), 15.0f);
    EXPECT_LT(Vector3::Distance(cameraRig->transform().position(), car->transform().position()),
              5.0f)
        << "the rig keeps up";
    EXPECT_TRUE(car->transform().Find("RunningSound")->gameObject().activeSelf());

    // Brake while watching the cinematic view.
    panel->AccelerationUnPressed();
    panel->BrakePress();
    panel->CinematicView();
    // Three seconds in falls inside the second shot's window of 2 to 7 s. The next CinematicView
    // call toggles the view off again.
    Seconds(3.0f);
    EXPECT_FALSE(cameraRig->activeSelf());
    EXPECT_TRUE(panel->Camera2->activeSelf()) << "shot 2 between 2 and 7 s";
    panel->CinematicView();
    EXPECT_TRUE(cameraRig->activeSelf());
    // The brake stays pressed through both waits, so the car has had 6 s to stop.
    Seconds(3.0f);
    EXPECT_LT(Speed(), 1.0f);
    EXPECT_TRUE(car->transform().Find("LeftBrakeLight")->gameObject().activeSelf());
    panel->BrakeUnpress();

    // Control passes from CarController to AutomaticBrakes at once, but the player is checked only
    // after 4.5 s of getting out.
    panel->DoorClose();
    EXPECT_FALSE(car->GetComponent<CarController>()->enabled());
    EXPECT_TRUE(car->GetComponent<AutomaticBrakes>()->enabled());
    Seconds(4.5f);
    EXPECT_EQ(player->transform().parent(), nullptr);
    EXPECT_TRUE(walker->enabled());

    car->GetComponent<CarDamage>()->Health -= 100.0f;
    Frames(1);
    EXPECT_TRUE(car->transform().Find("Explosion")->gameObject().activeSelf());
    // The explosion shows one frame after the health drops; the car itself must be gone 7.2 s
    // later.
    Seconds(7.2f);
    EXPECT_FALSE(vehicle);
    // The log has been captured since the start, so these checks cover the whole trip.
    EXPECT_FALSE(log.Contains("CarController", LogLevel::Error));
    EXPECT_FALSE(log.Contains("CameraFollow", LogLevel::Error));
    EXPECT_FALSE(log.Contains("CarDoor", LogLevel::Error));
}

}  // namespace
}  // namespace vehicles_test
