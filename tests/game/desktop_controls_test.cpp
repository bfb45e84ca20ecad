/*
 * Drives the loaded playground scene with key presses and stick tilts, and reads the result from
 * the shared `Input` fields, the virtual axes, the camera rig and the scene's objects. The scene
 * tests first change the device state through `input`, then run the scene with `Seconds`, since
 * the effects are checked only after frames have passed. A press and its release are given
 * separate frames so that the game sees both. The hint test at the end needs no scene.
 */
#include "player/desktop_controls.h"
#include "tests/game/playground_fixture.h"
#include "world/pause_menu.h"

namespace player_test {
namespace {

class DesktopControlsTest : public PlaygroundScene {
  protected:
    void SetUp() override {
        // A fatal failure here ends SetUp and googletest then skips the test body, so no test runs
        // with `pivot` still null.
        ASSERT_TRUE(Load());
        Seconds(0.5f);
        pivot = &Named("CameraFollow").transform();
    }
    float Pitch() const {
        // Euler angles above 180 are folded to negative ones, so 350 reads as -10. Looking up is
        // negative here.
        const float x = pivot->eulerAngles().x;
        return x > 180.0f ? x - 360.0f : x;
    }
    Transform* pivot = nullptr;  // the camera rig the touch look turns
};

TEST_F(DesktopControlsTest, TheRightStickLooksAroundOnFootUpToAPitchLimit) {
    const float yaw = pivot->eulerAngles().y;
    input.SetControllerRightStick(1.0f, 0.0f);
    Seconds(0.5f);
    // 120 degrees a second at full tilt, less the frame the stick arrives in.
    EXPECT_NEAR(pivot->eulerAngles().y, yaw + 60.0f, 2.5f);
    input.SetControllerRightStick(0.0f, 1.0f);  // up looks up
    Seconds(2.0f);
    EXPECT_NEAR(Pitch(), -DesktopControls::kMaxLookPitch, 0.01f);
    input.SetControllerRightStick(0.0f, -1.0f);
    // At 120 degrees a second this is about 30 degrees, less the first frame. The margin of 20
    // would be missed if the push past the limit had been stored up and had to be unwound first.
    Seconds(0.25f);
    EXPECT_GT(Pitch(), -DesktopControls::kMaxLookPitch + 20.0f);
    input.SetControllerRightStick(0.0f, 0.0f);
    // Taken before another frame runs, so a single frame of further turning would fail the exact
    // comparison.
    const Quaternion still = pivot->rotation();
    Seconds(0.25f);
    EXPECT_TRUE(pivot->rotation() == still);
}

TEST_F(DesktopControlsTest, TriggersFireOnFootAndDriveTheCar) {
    TakeGun("PistolEntry");
    input.PressKey(KeyCode::GamepadRightTrigger);
    Seconds(kFrame);
    EXPECT_TRUE(Input::Shoot);
    input.ReleaseKey(KeyCode::GamepadRightTrigger);
    Seconds(kFrame);
    EXPECT_FALSE(Input::Shoot);

    // At the driver's door, B enters; then the triggers are gas and reverse.
    GameObject& player = Named("Player");
    player.GetComponent<CharacterController>()->SetEnabled(false);
    player.transform().SetPosition({2.0f, 0.05f, 8.0f});
    player.GetComponent<CharacterController>()->SetEnabled(true);
    Seconds(0.5f);
    input.PressKey(KeyCode::GamepadB);
    Seconds(kFrame);
    input.ReleaseKey(KeyCode::GamepadB);
    Seconds(2.0f);
    // The rest makes sense only from the driver's seat, as on foot the right trigger shoots, so a
    // failed entry stops the test.
    ASSERT_EQ(player.transform().parent(), &Named("Car").transform());
    for (const auto& [key, throttle] : {std::pair{KeyCode::GamepadRightTrigger, 1.0f},
                                        std::pair{KeyCode::GamepadLeftTrigger, -1.0f}}) {
        input.PressKey(key);
        Seconds(kFrame);
        EXPECT_EQ(Input::Accelerator, throttle);
        input.ReleaseKey(key);
        Seconds(kFrame);
    }
    EXPECT_EQ(Input::Accelerator, 0.0f);

    // The left stick steers: held past half its tilt, let go below a third.
    const struct {
        float x;
        float steer;
    } tilts[] = {{-0.4f, 0}, {-0.6f, -1}, {-0.4f, -1}, {-0.3f, 0},
                 {1.0f, 1},  {-1.0f, -1}, {0.0f, 0}};
    for (const auto& tilt : tilts) {
        input.SetControllerStick(tilt.x, 0.0f);
        Seconds(kFrame);
        EXPECT_EQ(Input::HorizontalInput, tilt.steer) << tilt.x;
    }
}

TEST_F(DesktopControlsTest, QOpensTheWheelAndANumberTakesItsGun) {
    input.PressKey(KeyCode::Q);
    Seconds(kFrame);
    input.ReleaseKey(KeyCode::Q);
    Seconds(0.1f);
    ASSERT_TRUE(Named("WeaponWheel").activeInHierarchy());
    input.PressKey(KeyCode::Alpha2);
    Seconds(kFrame);
    input.ReleaseKey(KeyCode::Alpha2);
    Seconds(0.1f);
    EXPECT_TRUE(Named("Rifle").activeSelf());
    EXPECT_FALSE(Named("WeaponWheel").activeInHierarchy());
}

// The pause menu's Escape still acts while it is open; every other key waits for the game, and
// what the keys held when it opened is let go.
TEST_F(DesktopControlsTest, WhilePausedOnlyEscapeActsAndHeldKeysAreLetGo) {
    const auto tap = [&](KeyCode key) {
        input.PressKey(key);
        Seconds(kFrame);
        input.ReleaseKey(key);
        Seconds(kFrame);
    };
    PauseMenu& pause = *Named("PauseCanvas").GetComponent<PauseMenu>();
    input.PressKey(KeyCode::W);
    input.PressKey(KeyCode::Q);  // the wheel button clicks when Q comes up
    Seconds(0.2f);
    ASSERT_GT(VirtualInput::GetAxisRaw("Vertical"), 0.5f);

    tap(KeyCode::Escape);
    ASSERT_TRUE(pause.paused());
    EXPECT_EQ(VirtualInput::GetAxisRaw("Vertical"), 0.0f) << "the walk is let go";
    input.ReleaseKey(KeyCode::Q);
    Seconds(kFrame);
    // F is tapped again after the pause, where it does set `PunchHim`, so the false result below
    // comes from the pause and not from a dead key.
    for (KeyCode key : {KeyCode::F, KeyCode::Space, KeyCode::E, KeyCode::Alpha2}) {
        tap(key);
    }
    EXPECT_FALSE(Input::PunchHim);
    EXPECT_FALSE(Named("WeaponWheel").activeInHierarchy());

    tap(KeyCode::Escape);
    ASSERT_FALSE(pause.paused());
    Seconds(0.1f);
    EXPECT_FALSE(Named("WeaponWheel").activeInHierarchy()) << "Q came up during the pause";
    EXPECT_GT(VirtualInput::GetAxisRaw("Vertical"), 0.5f) << "W is still held";
    input.ReleaseKey(KeyCode::W);
    tap(KeyCode::F);
    EXPECT_TRUE(Input::PunchHim);
}

TEST(DesktopControlsHints, ShortNamesForKeysAndControllerButtons) {
    // The last row has capitals where the others are lower case, so the prefix must be matched in
    // either case.
    const std::pair<const char*, const char*> cases[] = {
        {"space", "Space"},
        {"e", "E"},
        {"up", "Up"},
        {"1", "1"},
        {"gamepad a", "A"},
        {"gamepad left trigger", "LT"},
        {"gamepad right shoulder", "RB"},
        {"Gamepad Dpad Left", "D-Left"},
    };
    for (const auto& [name, hint] : cases) {
        EXPECT_EQ(DesktopControls::KeyHint(name), hint) << name;
    }
}

}  // namespace
}  // namespace player_test
