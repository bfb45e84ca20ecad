/*
 * Checks how the player's control panel turns button presses into the shared Input flags, and how
 * a frame then settles them. Handlers such as Punch and Shoot write their flags at once, so some
 * tests read them without stepping. Stance conflicts, the punch timeout, the joystick angle and
 * the speedometer are worked out in the frame update and need a step first. The Input fields are
 * static, so a test sets the ones it depends on before it acts.
 */
#include <limits>

#include "tests/player/player_fixture.h"

namespace player_test {
namespace {

using ControlPanelTest = PlayerSceneTest;

// Four stance flags as set before a frame and as wanted after it. The name also becomes part of
// the test's name.
struct StanceCase {
    const char* name;
    bool holster, gunHold, aim, punch;
    bool wantHolster, wantGunHold, wantAim, wantPunch;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StanceCase. Failures then show the case name instead of raw bytes.
void PrintTo(const StanceCase& c, std::ostream* os) {
    *os << c.name;
}

class StanceArbitrationTest : public PlayerSceneTest,
                              public ::testing::WithParamInterface<StanceCase> {};

TEST_P(StanceArbitrationTest, OneFrameSettlesTheFlags) {
    const StanceCase& c = GetParam();
    // All four flags are written so that no value left from the fixture's setup decides the
    // result.
    Input::Holster = c.holster;
    Input::GunHold = c.gunHold;
    Input::Aim = c.aim;
    Input::Punch = c.punch;
    Frames(1);
    EXPECT_EQ(Input::Holster, c.wantHolster);
    EXPECT_EQ(Input::GunHold, c.wantGunHold);
    EXPECT_EQ(Input::Aim, c.wantAim);
    EXPECT_EQ(Input::Punch, c.wantPunch);
}

// Aim wins over both GunHold and Punch, GunHold wins over Punch, and Punch wins over Holster. With
// no flag set, GunHold is taken. The lambda's names must be unique and made of letters, digits or
// underscores, since GoogleTest builds test names from them.
INSTANTIATE_TEST_SUITE_P(
    Flags, StanceArbitrationTest,
    ::testing::Values(
        StanceCase{"Holstered", true, false, false, false, true, false, false, false},
        StanceCase{"AimDropsGunHold", false, true, true, false, false, false, true, false},
        StanceCase{"NoStanceTakesTheGun", false, false, false, false, false, true, false, false},
        StanceCase{"GunEndsPunch", false, true, false, true, false, true, false, false},
        StanceCase{"AimEndsPunch", false, false, true, true, false, false, true, false},
        StanceCase{"PunchClearsHolster", true, false, false, true, false, false, false, true}),
    [](const ::testing::TestParamInfo<StanceCase>& info) { return info.param.name; });

TEST_F(ControlPanelTest, PunchStanceFallsBackToHolsterFifteenSecondsAfterTheLastPress) {
    panel->Punch();
    Seconds(14.9f);
    EXPECT_TRUE(Input::Punch);
    EXPECT_FALSE(Input::Holster);
    panel->Punch();  // restarts the timer
    // By now 29.8 seconds have passed since the first press but 14.9 since the second, so the
    // stance holds. The next 0.2 seconds bring it to 15.1 and over the limit.
    Seconds(14.9f);
    EXPECT_TRUE(Input::Punch);
    Seconds(0.2f);
    EXPECT_FALSE(Input::Punch);
    EXPECT_TRUE(Input::Holster);
    // The timer is back at zero, ready for the next punch.
    EXPECT_EQ(panel->t, 0.0f);
}

TEST_F(ControlPanelTest, PunchesAlternateOnlyAsThePunchCountAdvances) {
    Frames(1);
    panel->Punch();
    EXPECT_TRUE(Input::PunchHim);
    EXPECT_TRUE(playerAnimator->GetBool("punch"));
    EXPECT_FALSE(playerAnimator->GetBool("CrossPunch"));
    panel->Punch();  // within the same animation: the same punch again
    EXPECT_TRUE(playerAnimator->GetBool("punch"));
    // Presses alone do not switch the punch; a changed count does.
    Input::PunchCount = 1;  // the end of the punch animation counts it
    panel->Punch();
    EXPECT_FALSE(playerAnimator->GetBool("punch"));
    EXPECT_TRUE(playerAnimator->GetBool("CrossPunch"));
    // The count wraps after its largest value and the punches keep alternating.
    Input::PunchCount = Input::NextPunchCount(std::numeric_limits<int32_t>::max());
    // Going from the largest to the smallest value steps from an odd count to an even one. A plain
    // signed increment would overflow there, which C++ leaves undefined.
    EXPECT_EQ(Input::PunchCount, std::numeric_limits<int32_t>::min());
    panel->Punch();
    EXPECT_TRUE(playerAnimator->GetBool("punch"));
    EXPECT_EQ(Input::NextPunchCount(-1), 0);
}

TEST_F(ControlPanelTest, AimingEndsTheFightingStanceInTheNextFrame) {
    panel->Punch();
    Frames(2);
    panel->Aim();
    // Aim is judged against Punch in the frame update, so the punch stance ends after this step.
    Frames(1);
    EXPECT_FALSE(Input::Punch);
    EXPECT_TRUE(Input::Aim);
    EXPECT_FALSE(Input::GunHold);
}

TEST_F(ControlPanelTest, VehicleInputIsGatedByCarEnterButTheBrakeIsNot) {
    struct Press {
        const char* handler;  // an operation of the panel, called by name as buttons do
        float horizontal, accelerator;
    };
    const std::vector<Press> presses{
        {"SteerLeftPressed", -1, 0},
        {"SteerRightPressed", 1, 0},
        {"AccelerationPress", 0, 1},
        {"RetardationPressed", 0, -1},
    };
    for (bool carEnter : {true, false}) {
        for (const Press& press : presses) {
            // Reset for each press, because the static fields keep what the previous handler
            // wrote.
            Input::CarEnter = carEnter;
            Input::HorizontalInput = 0;
            Input::Accelerator = 0;
            // A handler that did not run would leave both axes at 0 and look correctly gated when
            // carEnter is false, so the call itself is asserted.
            ASSERT_TRUE(panel->CallOperation(press.handler));
            EXPECT_EQ(Input::HorizontalInput, carEnter ? press.horizontal : 0.0f);
            EXPECT_EQ(Input::Accelerator, carEnter ? press.accelerator : 0.0f);
        }
    }
    Input::CarEnter = false;
    panel->BrakePress();
    EXPECT_TRUE(Input::Brake);
    panel->BrakeUnpress();
    EXPECT_FALSE(Input::Brake);
}

TEST_F(ControlPanelTest, ShootRaisesTheGunAndUnshootLowersItEvenWhenAimWasToggledOn) {
    panel->Aim();
    panel->Shoot();
    EXPECT_TRUE(Input::Shoot);
    EXPECT_TRUE(Input::Aim);
    // Clears Aim even though Aim() had set it before the shot, so the earlier toggle does not
    // survive shooting.
    panel->Unshoot();
    EXPECT_FALSE(Input::Shoot);
    EXPECT_FALSE(Input::Aim);
}

TEST_F(ControlPanelTest, JoystickAngleIsTheThumbDirectionSignedByTheSmoothedAxis) {
    struct Case {
        Vector3 thumb;
        float smoothedHorizontal;
        float angle;
    };
    // Angles run clockwise from straight up, and the length of the thumb vector does not matter:
    // (3, 3) gives 45. A centred thumb gives 0, and a smoothed axis of exactly 0 counts as
    // positive, so straight down is 180 and not -180.
    for (const Case& c : std::vector<Case>{{{0, 1, 0}, 0, 0},
                                           {{1, 0, 0}, 0.5f, 90},
                                           {{-1, 0, 0}, -0.5f, -90},
                                           {{0, -1, 0}, 0, 180},
                                           {{0, 0, 0}, 0, 0},
                                           {{3, 3, 0}, 0.2f, 45}}) {
        thumb->transform().SetLocalPosition(c.thumb);
        input.SetVirtualAxis("Horizontal", 0, c.smoothedHorizontal);
        Frames(1);
        EXPECT_NEAR(Input::JoyStickAngle, c.angle, 1e-3f);
    }
}

TEST_F(ControlPanelTest, RagdollFollowsTheHipsAtTheCharactersHeight) {
    character->transform().SetLocalPosition({0, 0.3f, 0});
    Frames(1);
    // The height comes from the character; x and z do not, as both are 0 there.
    EXPECT_EQ(ragdoll->transform().localPosition(), Vector3(0.1f, 0.3f, 0.2f));
}

// Adds a car for the panel to measure. It has no gravity, so its velocity is what the test sets.
class SpeedometerTest : public PlayerSceneTest {
  protected:
    SpeedometerTest() {
        car = &Object("Car", nullptr, {50, 5, 50});
        car->AddComponent<BoxCollider>();
        body = &car->AddComponent<Rigidbody>();
        body->SetUseGravity(false);
        panel->Car = car;
    }
    GameObject* car = nullptr;
    Rigidbody* body = nullptr;
};

TEST_F(SpeedometerTest, ReadsZeroAtRestAndKeepsTheScale) {
    panel->dodo = 4.0f;
    // A speed this low counts as rest: the readout is 0 and dodo does not move.
    body->SetVelocity({0.5f, 0, 0});
    Frames(1);
    EXPECT_EQ(panel->Speedometer->text, "0");
    EXPECT_EQ(panel->dodo, 4.0f);
}

TEST_F(SpeedometerTest, MultipliesTheTruncatedScaleByLastFramesTruncatedVelocity) {
    Frames(1);
    panel->dodo = 9.99f;
    panel->Velocity = 12.7f;
    body->SetVelocity({0, 0, 30.0f});
    Frames(1);
    // 9.99 is cut to 9 and last frame's 12.7 to 12, giving 9 * 12 = 108. The new velocity of 30 is
    // stored for the next frame; using it now would show 270.
    EXPECT_EQ(panel->Speedometer->text, "108");
    EXPECT_NEAR(panel->Velocity, 30.0f, 1e-3f);
    EXPECT_GT(panel->dodo, 9.99f);
    EXPECT_LT(panel->dodo, 10.0f);
}

TEST_F(ControlPanelTest, ASecondPanelDestroysItselfAndTheFirstStaysInstance) {
    Frames(1);
    InputSystemManager& second = Object("SecondPanel").AddComponent<InputSystemManager>();
    // The handle turns false when the component is destroyed, whereas the reference above would
    // then dangle.
    Handle<InputSystemManager> secondHandle(second);
    Frames(1);
    EXPECT_EQ(InputSystemManager::Instance.get(), panel);
    EXPECT_FALSE(secondHandle);
    // The duplicate removes its component but leaves its game object in the scene.
    EXPECT_NE(scene.Find("SecondPanel"), nullptr);
}

}  // namespace
}  // namespace player_test
