/*
 * Plays the playground scene through touch buttons, the on-screen joystick and keys, then checks
 * what walking, driving, riding, tumbling and shooting leave behind. A test loads the scene, lets
 * it run for half a second, gives input, runs frames with Seconds and reads the objects by name.
 * Later waits count from an earlier click, so changing one wait shifts the moment at which the
 * checks after it look. Where the walk to a vehicle is not the point, the player is placed at the
 * door directly.
 */
#include <algorithm>

#include "platform/audio/audio.h"
#include "platform/core/mesh.h"
#include "platform/core/scene_file.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_system.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/virtual_joystick.h"
#include "tests/game/playground_fixture.h"
#include "tests/game/playground_setup.h"
#include "tests/player/player_fixture.h"
#include "vehicles/camera_follow.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_damage.h"
#include "vehicles/register_vehicle_components.h"

namespace player_test {
namespace {

// The playground scene loaded headless with every engine service it uses.
class PlaygroundTest : public PlaygroundScene {
  protected:
    // A finger on the on-screen joystick pushed to (horizontal, vertical) of its range (110
    // canvas units); lifted at (0, 0).
    void Stick(float horizontal, float vertical) {
        // Canvas units become pixels by the screen width against a 1920-wide canvas. On a
        // 960-pixel screen the scale is 0.5, so Stick(0, 0.8f) drags the finger 0.8 * 110 * 0.5 =
        // 44 pixels.
        const float scale = input.screenWidth() / 1920.0f;
        const Rect base = Named("Joystick")
                              .GetComponent<VirtualJoystick>()
                              ->ScreenRect(input.screenWidth(), input.screenHeight());
        const Vector2 centre = base.center();
        if (horizontal == 0 && vertical == 0) {
            // Lifting runs no frame by itself; a caller that needs the stick at rest must run one
            // afterwards.
            input.EndTouch(kJoystickFinger);
            return;
        }
        // The finger goes down at the centre and a frame passes before it moves, so the joystick
        // sees a press and then a drag. A push therefore costs one frame of game time, and the
        // drag itself is handled in the frames the caller runs next.
        input.BeginTouch(kJoystickFinger, centre);
        Seconds(kFrame);
        input.MoveTouch(kJoystickFinger, centre + Vector2(horizontal, vertical) * (110 * scale));
    }
    // Begin, move and end must carry the same id to count as one finger.
    static constexpr long long kJoystickFinger = 40;
};

TEST_F(PlaygroundTest, LoadsWithTheHierarchyTheHandlersExpect) {
    LogCapture log;
    // The log may be empty when loading fails, and back() on an empty list is undefined, hence the
    // check.
    ASSERT_TRUE(Load()) << (log.lines().empty() ? "" : log.lines().back().text);
    Seconds(0.5f);
    InputSystemManager* panel = InputSystemManager::Instance.get();
    // An ASSERT, because the pointer is dereferenced on the next line.
    ASSERT_NE(panel, nullptr);
    const Transform& character = panel->Charcter->transform();
    // Child positions matter as much as names: tests below reach the mesh with GetChild(0) and the
    // hips with GetChild(1), so reordering the children breaks them.
    EXPECT_EQ(character.GetChild(0)->gameObject().name(), "Mesh");
    EXPECT_EQ(character.GetChild(1)->gameObject().name(), "Hips");
    EXPECT_EQ(Named("Car").transform().GetChild(4)->gameObject().name(), "RightDoor");
    EXPECT_EQ(Named("Main Camera").transform().parent(), &Named("CameraFollow").transform());
    EXPECT_NE(Named("Main Camera").GetComponent<PlayerCamera>(), nullptr);
    // The streamed message is evaluated only when the check fails, and then at least one line has
    // been logged for front() to return.
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.lines().front().text;
}

}  // namespace
}  // namespace player_test

namespace player_test {
namespace {

// Points the camera rig so that the camera under it looks at `point` (the touch look would).
void AimRigAt(GameObject& rig, const Transform& camera, const Vector3& point) {
    // The camera hangs under the rig, so turning the rig also moves the camera and changes the
    // direction it needs. Each pass starts from the camera's new place, and for a point far off
    // compared with the camera's offset the remaining error shrinks quickly.
    for (int i = 0; i < 3; ++i) {
        rig.transform().SetRotation(Quaternion::LookRotation(point - camera.position()));
    }
}

TEST_F(PlaygroundTest, WalkDriveTumbleOutAndShootTheCarUntilItExplodes) {
    LogCapture log;
    ASSERT_TRUE(Load());
    Seconds(0.5f);
    InputSystemManager& panel = *InputSystemManager::Instance;
    GameObject& car = Named("Car");
    GameObject& player = Named("Player");
    Rigidbody& carBody = *car.GetComponent<Rigidbody>();

    // Walk up to the driver's door until the enter button shows.
    Stick(0, 0.8f);
    // Ends at the first frame that shows the button, or after 360 frames; the ASSERT after the
    // loop tells the two apart.
    for (int i = 0; i < 360 && !Named("DoorButton").activeSelf(); ++i) {
        Seconds(kFrame);
    }
    ASSERT_TRUE(Named("DoorButton").activeSelf());
    Stick(0, 0);
    EXPECT_EQ(panel.Car.get(), &car);
    Click("DoorButton");
    EXPECT_EQ(player.transform().parent(), &car.transform());
    // Parenting is checked right after the click, but the follow camera only after these two
    // seconds, which give the boarding time to play out.
    Seconds(2.0f);
    EXPECT_TRUE(Named("CameraFollow").GetComponent<CameraFollow>()->enabled());

    // Drive ten seconds with throttle and some steering.
    Press("GasButton");
    Seconds(4.0f);
    Press("LeftButton");
    Seconds(1.5f);
    Release("LeftButton");
    Press("RightButton");
    Seconds(1.5f);
    Release("RightButton");
    Seconds(3.0f);
    const float speed = carBody.velocity().magnitude();
    EXPECT_GT(speed, 8.0f);
    // This is the straight line from a fixed point, not the length of the path, so a car going
    // round in circles would fail it.
    EXPECT_GT(Vector3::Distance(car.transform().position(), Vector3(0, 0.75f, 8)), 40.0f);
    EXPECT_NE(panel.Speedometer->text, "0");

    // Leave at speed: the player tumbles out as a ragdoll and walks again 4 s later.
    Release("GasButton");
    Click("LeaveCarButton");
    // This look falls within the tumble, while the ragdoll is showing. The 1.5 s further down
    // bring the total to about 4.1 s, just past the 4 s at which the player walks again.
    Seconds(2.6f);
    EXPECT_TRUE(panel.RagDoll->activeSelf());
    EXPECT_FALSE(
        panel.Charcter->transform().GetChild(0)->GetComponent<SkinnedMeshRenderer>()->enabled());
    Seconds(1.5f);
    EXPECT_EQ(player.transform().parent(), nullptr);
    EXPECT_TRUE(player.GetComponent<PlayerController>()->enabled());
    Seconds(8.0f);
    EXPECT_TRUE(Named("PlayerUI").activeSelf());
    // The stand-up writes where the ragdoll's hips were.
    const bool hipsLogged = std::any_of(
        log.lines().begin(), log.lines().end(),
        [](const LogLine& l) { return l.level == LogLevel::Info && l.text.rfind("(", 0) == 0; });
    // Searching backwards from position 0 can match only at the start of the text, so any Info
    // line that opens with a bracket counts, whatever numbers follow.
    EXPECT_TRUE(hipsLogged);

    // Aim at the parked car and keep firing until it blows up.
    Handle<GameObject> carHandle(car);
    GameObject& rig = Named("CameraFollow");
    const Transform& camera = Named("Main Camera").transform();
    Click("WheelButton");
    // One frame for the wheel to open before an entry on it is clicked.
    Seconds(kFrame);
    Click("PistolEntry");
    Press("ShootButton");
    // Looked up while the car still exists. This reference and `car` are last used before the 7.5
    // s wait, because the car is destroyed during it.
    GameObject& explosion = car.transform().Find("Explosion")->gameObject();
    for (int i = 0; i < 600 && !explosion.activeSelf(); ++i) {
        // The aim is renewed before every frame, since nothing else in this loop keeps the camera
        // on the car.
        AimRigAt(rig, camera, car.transform().position());
        Seconds(kFrame);
    }
    Release("ShootButton");
    EXPECT_TRUE(explosion.activeSelf());
    EXPECT_FALSE(car.GetComponent<Dravik::CarController::CarController>()->enabled());
    Seconds(7.5f);
    // The handle turns false once its object is destroyed, so it can be asked about the car when a
    // plain reference no longer can.
    EXPECT_FALSE(carHandle);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.lines().front().text;
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

}  // namespace
}  // namespace player_test

namespace player_test {
namespace {

TEST_F(PlaygroundTest, TheCarReachesHighwaySpeed) {
    ASSERT_TRUE(Load());
    Seconds(0.5f);
    Stick(0, 0.8f);
    for (int i = 0; i < 360 && !Named("DoorButton").activeSelf(); ++i) {
        Seconds(kFrame);
    }
    ASSERT_TRUE(Named("DoorButton").activeSelf());
    Stick(0, 0);
    Click("DoorButton");
    Seconds(2.0f);
    Press("GasButton");
    Rigidbody& carBody = *Named("Car").GetComponent<Rigidbody>();
    float top = 0.0f;
    for (int frame = 0; frame < 20 * 60; ++frame) {
        Seconds(kFrame);
        // The highest speed over 1200 frames counts, so hitting something or slowing down late in
        // the run does not lower the result.
        top = std::max(top, carBody.velocity().magnitude());
    }
    std::printf("playground car: top %.1f m/s\n", top);
    // The band is 90 to about 112 km/h (25 * 3.6 and 31 * 3.6). The upper bound makes a car that
    // has become too fast fail as well.
    EXPECT_GE(top, 25.0f);
    EXPECT_LE(top, 31.0f);
}

TEST_F(PlaygroundTest, KeysDriveTheJoystickAndPressOnlyTheButtonsShown) {
    ASSERT_TRUE(Load());
    Seconds(0.5f);
    GameObject& player = Named("Player");
    const float startZ = player.transform().position().z;
    input.PressKey(KeyCode::W);
    Seconds(1.0f);
    EXPECT_GT(player.transform().position().z, startZ + 1.0f);
    // The key moves the visible thumb too: it must be past 50 of the joystick's 110 units.
    EXPECT_GT(Named("Thumb").transform().localPosition().y, 50.0f);
    input.ReleaseKey(KeyCode::W);
    Seconds(0.5f);
    EXPECT_EQ(VirtualInput::GetAxisRaw("Vertical"), 0.0f);

    input.PressKey(KeyCode::Space);
    // Height is read a quarter of a second after the key goes down, while the player is still in
    // the air; the full second that follows lets the jump end before the player is moved.
    Seconds(0.25f);
    input.ReleaseKey(KeyCode::Space);
    EXPECT_GT(player.transform().position().y, 0.2f);
    Seconds(1.0f);

    // At the driver's door: E enters, and the leave button it shows is not pressed with it.
    player.GetComponent<CharacterController>()->SetEnabled(false);
    // The controller is off while the position is written, so the jump to the door is a plain
    // placement and not a move it has to carry out. It is on again before the next frame runs.
    player.transform().SetPosition({2.0f, 0.05f, 8.0f});
    player.GetComponent<CharacterController>()->SetEnabled(true);
    Seconds(0.5f);
    ASSERT_TRUE(Named("DoorButton").activeSelf());
    input.PressKey(KeyCode::E);
    Seconds(kFrame);
    input.ReleaseKey(KeyCode::E);
    Seconds(kFrame);
    EXPECT_EQ(player.transform().parent(), &Named("Car").transform());
    Seconds(0.5f);
    // Checked a second time half a second later: had the same press of E also reached the leave
    // button, the player would be getting out by now.
    EXPECT_EQ(player.transform().parent(), &Named("Car").transform());
    EXPECT_TRUE(Named("LeaveCarButton").activeInHierarchy());
    input.PressKey(KeyCode::W);
    Seconds(kFrame);
    // W drove the joystick on foot and works the throttle here. The exact comparison expects the
    // full value after a single frame, with no ramp.
    EXPECT_EQ(Input::Accelerator, 1.0f);
    input.ReleaseKey(KeyCode::W);
    Seconds(kFrame);
    EXPECT_EQ(Input::Accelerator, 0.0f);
}

}  // namespace
}  // namespace player_test

namespace player_test {
namespace {

TEST_F(PlaygroundTest, TheBikeRidesUprightAndIsParkedAfterDismounting) {
    ASSERT_TRUE(Load());
    Seconds(0.5f);
    GameObject& player = Named("Player");
    GameObject& bike = Named("Bike");
    player.GetComponent<CharacterController>()->SetEnabled(false);
    player.transform().SetPosition({-5.0f, 0.05f, 8.0f});
    player.GetComponent<CharacterController>()->SetEnabled(true);
    Seconds(0.5f);
    ASSERT_TRUE(Named("BikeDoorButton").activeSelf());
    Click("BikeDoorButton");
    EXPECT_TRUE(Named("BikePlayer").activeSelf());
    Press("GasButton");
    Seconds(3.0f);
    Release("GasButton");
    EXPECT_GT(bike.transform().position().z, 12.0f);
    // The dot product of two unit vectors is the cosine of the angle between them, so 0.98 or more
    // means a lean of at most about 11 degrees.
    EXPECT_NEAR(Vector3::Dot(bike.transform().up(), Vector3::up()), 1.0f, 0.02f);
    Click("LeaveBikeButton");
    // No wait stands between the click and this check, unlike the car's exits, which take more
    // than a second to give the player back.
    EXPECT_EQ(player.transform().parent(), nullptr);
    EXPECT_TRUE(Named("PlayerUI").activeSelf());
    Seconds(1.2f);
    // Parked means kinematic: physics no longer moves the bike, so it cannot fall over without its
    // rider.
    EXPECT_TRUE(bike.GetComponent<Rigidbody>()->isKinematic);
}

}  // namespace
}  // namespace player_test

namespace player_test {
namespace {

// Every renderer of a figure: the skinned mesh at child 0 and the body-part shapes on its bones.
std::vector<bool> RenderersShown(GameObject& figure) {
    // Passing true takes in components on inactive objects too. The list holds the renderers' own
    // enabled flags and says nothing about whether their objects are active.
    std::vector<bool> shown;
    for (auto* mesh : figure.GetComponentsInChildren<SkinnedMeshRenderer>(true)) {
        shown.push_back(mesh->enabled());
    }
    for (auto* shape : figure.GetComponentsInChildren<MeshRenderer>(true)) {
        shown.push_back(shape->enabled());
    }
    return shown;
}
// False for a figure without renderers, whichever state is asked for, so a missing figure cannot
// pass as hidden. With mixed flags both questions return false, so one answer is not the opposite
// of the other.
bool AllShown(GameObject& figure, bool shown) {
    const std::vector<bool> renderers = RenderersShown(figure);
    return !renderers.empty() &&
           std::all_of(renderers.begin(), renderers.end(), [&](bool on) { return on == shown; });
}
// Whether every ragdoll body is a kinematic trigger (animated) or a solid simulated one.
bool BodiesAnimated(GameObject& ragdoll, bool animated) {
    // Both flags must match on every body, and a body without a collider fails. With no bodies at
    // all the answer is true, which is why the ragdoll test checks their number first.
    for (auto* body : ragdoll.GetComponentsInChildren<Rigidbody>(true)) {
        const Collider* shape = body->gameObject().GetComponent<Collider>();
        if (body->isKinematic != animated || !shape || shape->isTrigger != animated) {
            return false;
        }
    }
    return true;
}

// The playground's ragdoll is the humanoid ragdoll, hidden and animated until a tumble.
TEST_F(PlaygroundTest, TheRagdollIsTheHumanoidRagdollHiddenUntilTheTumble) {
    ASSERT_TRUE(Load());
    Seconds(0.5f);
    GameObject& ragdoll = Named("RagDoll");
    const auto& parts = Humanoid::RagdollParts();
    // Equal counts here and a body found for every part in the loop together rule out extra bodies
    // on other bones.
    ASSERT_EQ(ragdoll.GetComponentsInChildren<Rigidbody>(true).size(), parts.size());
    for (const Humanoid::RagdollPart& part : parts) {
        Transform* bone = ragdoll.transform().Find(Humanoid::BonePath(part.bone));
        ASSERT_NE(bone, nullptr) << Humanoid::BonePath(part.bone);
        const auto* capsule = bone->gameObject().GetComponent<CapsuleCollider>();
        const auto* body = bone->gameObject().GetComponent<Rigidbody>();
        ASSERT_TRUE(capsule && body) << bone->gameObject().name();
        EXPECT_EQ(capsule->center, part.center);
        EXPECT_FLOAT_EQ(capsule->radius, part.radius);
        EXPECT_FLOAT_EQ(capsule->height, part.height);
        EXPECT_EQ(capsule->direction, part.direction);
        EXPECT_FLOAT_EQ(body->mass, part.mass);
        const auto* joint = bone->gameObject().GetComponent<CharacterJoint>();
        // A negative parent marks the part that the others hang from; it has no joint, and the
        // checks below would have no parent to look up.
        if (part.parentBone < 0) {
            EXPECT_EQ(joint, nullptr);
            continue;
        }
        ASSERT_NE(joint, nullptr) << bone->gameObject().name();
        const Transform* parent = ragdoll.transform().Find(Humanoid::BonePath(part.parentBone));
        // The part table names the parent by bone index, so the joint must tie to the body on that
        // bone, which need not be the direct parent in the hierarchy.
        EXPECT_EQ(joint->connectedBody.get(), parent->gameObject().GetComponent<Rigidbody>());
        EXPECT_FLOAT_EQ(joint->lowTwistLimit, part.lowTwist);
        EXPECT_FLOAT_EQ(joint->highTwistLimit, part.highTwist);
        EXPECT_FLOAT_EQ(joint->swing1Limit, part.swing);
    }
    // Walking: one figure on screen, and the hidden ragdoll under the character's hips.
    Stick(0, 1.0f);
    Seconds(1.0f);
    EXPECT_TRUE(AllShown(Named("Charcter"), true));
    EXPECT_TRUE(AllShown(ragdoll, false));
    EXPECT_TRUE(BodiesAnimated(ragdoll, true));
    const Vector3 hips = Named("Charcter").transform().GetChild(1)->localPosition();
    // Only x and z are compared, in local space; the height of the ragdoll is left open.
    EXPECT_NEAR(ragdoll.transform().localPosition().x, hips.x, 1e-4f);
    EXPECT_NEAR(ragdoll.transform().localPosition().z, hips.z, 1e-4f);
}

TEST_F(PlaygroundTest, ALeapFromAFastCarTumblesAsARagdollAndStandsUpWhereItLies) {
    ASSERT_TRUE(Load());
    Seconds(0.5f);
    InputSystemManager& panel = *InputSystemManager::Instance;
    GameObject& player = Named("Player");
    GameObject& character = Named("Charcter");
    GameObject& ragdoll = Named("RagDoll");
    player.GetComponent<CharacterController>()->SetEnabled(false);
    player.transform().SetPosition({2.0f, 0.05f, 8.0f});
    player.GetComponent<CharacterController>()->SetEnabled(true);
    Seconds(0.5f);
    Click("DoorButton");
    Seconds(2.0f);
    Press("GasButton");
    Seconds(3.0f);
    Release("GasButton");
    // An exit from a standing car plays a clip and no tumble, as the cabin test shows, so the test
    // stops here if the car is too slow.
    ASSERT_GT(panel.Velocity, 3.0f);
    Click("LeaveCarButton");
    Seconds(2.55f);
    EXPECT_TRUE(AllShown(character, false)) << "the character is hidden, limbs included";
    EXPECT_TRUE(AllShown(ragdoll, true));
    EXPECT_TRUE(BodiesAnimated(ragdoll, false));
    // The root position is a copy taken now, while `head` refers to the live transform, so later
    // reads of it show the fall.
    const Vector3 root = player.transform().position();
    const Transform& head = *ragdoll.transform().Find(Humanoid::BonePath(Humanoid::Head));
    const float headStart = head.position().y;
    Seconds(0.4f);  // before the Part's lift of the hips at 3 s
    // Free fall over 0.4 s covers about 0.78 m, so 0.3 m leaves room for limbs that touch the
    // ground early.
    EXPECT_LT(head.position().y, headStart - 0.3f) << "the ragdoll falls";
    EXPECT_EQ(player.transform().position(), root) << "the root holds still under it";
    Seconds(0.5f);  // 3.45 s: stood up where the hips lay
    EXPECT_TRUE(AllShown(character, true));
    EXPECT_TRUE(AllShown(ragdoll, false));
    EXPECT_TRUE(BodiesAnimated(ragdoll, true));
    // Brings the time since the click to 4.45 s, past the 4 s at which control returns.
    Seconds(1.0f);
    EXPECT_TRUE(player.GetComponent<PlayerController>()->enabled());
    EXPECT_TRUE(player.GetComponent<CharacterController>()->enabled());
}

}  // namespace
}  // namespace player_test

namespace player_test {
namespace {

// How squarely `eye` looks at `point`: 1 straight at it, below 0 away from it.
float Facing(const Transform& eye, const Vector3& point) {
    // This is the cosine of the angle off centre and does not depend on distance: 0.9 allows about
    // 26 degrees, 0.7 about 45.
    return Vector3::Dot(eye.forward(), (point - eye.position()).normalized());
}

TEST_F(PlaygroundTest, RidingShowsTheBikeFromBehindAndTheCinematicShotsFromAround) {
    ASSERT_TRUE(Load());
    Seconds(0.5f);
    GameObject& player = Named("Player");
    const Transform& bike = Named("Bike").transform();
    player.GetComponent<CharacterController>()->SetEnabled(false);
    player.transform().SetPosition({-5.0f, 0.05f, 8.0f});
    player.GetComponent<CharacterController>()->SetEnabled(true);
    Seconds(0.5f);
    ASSERT_TRUE(Named("BikeDoorButton").activeSelf());
    Click("BikeDoorButton");
    EXPECT_FALSE(Named("BikeDoorButton").activeSelf()) << "no Ride button while riding";
    Press("GasButton");
    Seconds(1.0f);
    const Transform& camera = Named("Main Camera").transform();
    const Vector3 offset = camera.position() - bike.position();
    // Projecting the offset on the bike's forward axis gives the distance ahead, so below -2 means
    // more than two metres behind, whichever way the bike is heading.
    EXPECT_LT(Vector3::Dot(offset, bike.forward()), -2.0f) << "behind the bike";
    EXPECT_GT(offset.y, 1.0f) << "above it";
    EXPECT_GT(Facing(camera, bike.position()), 0.9f);

    Click("CinematicButton");
    const Vector3 seat = bike.GetChild(0)->position();
    for (const char* shot : {"Camera1", "Camera2", "Camera3"}) {
        // Waits up to 600 frames for each shot in turn, then 0.2 s more, so the view is judged
        // after it has had time to take its place.
        for (int i = 0; i < 600 && !Named(shot).activeSelf(); ++i) {
            Seconds(kFrame);
        }
        ASSERT_TRUE(Named(shot).activeSelf()) << shot;
        Seconds(0.2f);
        const Transform& view = Named(shot).transform();
        EXPECT_GT(Vector3::Distance(view.position(), seat), 2.0f) << shot;
        EXPECT_GT(Facing(view, bike.position()), 0.7f) << shot;
    }
}

}  // namespace
}  // namespace player_test

namespace player_test {
namespace {

// The car's body spans these heights (car local metres): its box up to the windows, the roof.
constexpr float kCarBodyBottom = -0.3f;
constexpr float kCarRoofUnderside = 0.86f;
// Measured from the car's centre line, so it is compared with x in car space.
constexpr float kCarHalfWidth = 0.9f;

TEST_F(PlaygroundTest, TheDriverSitsInTheCabinAndAfterASlowExitStandsOnTheGround) {
    ASSERT_TRUE(Load());
    Seconds(0.5f);
    GameObject& player = Named("Player");
    const Transform& car = Named("Car").transform();
    const Transform& character = Named("Charcter").transform();
    player.GetComponent<CharacterController>()->SetEnabled(false);
    player.transform().SetPosition({2.0f, 0.05f, 8.0f});
    player.GetComponent<CharacterController>()->SetEnabled(true);
    Seconds(0.5f);
    Click("DoorButton");
    Seconds(2.0f);
    // Positions are taken into the car's own space, so the limits hold wherever the car stands and
    // however it is turned.
    const Vector3 hips = car.InverseTransformPoint(character.GetChild(1)->position());
    const Vector3 head =
        car.InverseTransformPoint(character.Find(Humanoid::BonePath(Humanoid::Head))->position());
    EXPECT_LT(std::fabs(hips.x), kCarHalfWidth - 0.3f) << "hips inside the body";
    EXPECT_GT(hips.y, kCarBodyBottom);
    // The bone sits below the top of the head; with 0.22 m allowed above it, the bone itself must
    // stay under 0.64.
    EXPECT_LT(head.y + 0.22f, kCarRoofUnderside) << "the head clears the roof";
    const Vector3 root = car.InverseTransformPoint(player.transform().position());
    // The figure's bones sit inside while the player's root stays outside, beyond 1.25 m on the
    // door's side. The sign of x counts here; after the exit either side is accepted.
    EXPECT_GT(root.x, kCarHalfWidth + 0.35f) << "the root waits beside the door";

    Click("LeaveCarButton");
    Seconds(1.3f);  // the exit clip has handed the controls back
    ASSERT_EQ(player.transform().parent(), nullptr);
    EXPECT_TRUE(player.GetComponent<PlayerController>()->enabled());
    const Vector3 out = car.InverseTransformPoint(player.transform().position());
    EXPECT_GT(std::fabs(out.x), kCarHalfWidth + 0.3f) << "clear of the body";
    EXPECT_NEAR(player.transform().position().y, 0.0f, 0.1f) << "on the ground";
    const Vector3 before = player.transform().position();
    Stick(0, 0.8f);
    Seconds(1.0f);
    // Moving more than a metre in a second proves that the stick works again and the player is not
    // stuck against the car.
    EXPECT_GT(Vector3::Distance(player.transform().position(), before), 1.0f) << "walks away";
}

}  // namespace
}  // namespace player_test
