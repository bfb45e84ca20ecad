/*
 * Checks walking, jumping, facing and stance blending of the player on foot. A test sets the stick
 * and the shared Input flags, steps the scene, then reads the controller's fields, the animator or
 * the transforms. Jumping and standing depend on the ground check, so tests that start from the
 * ground first run frames to let the player settle. The last test feeds non-finite tuning values
 * through the same path and checks that poses stay finite.
 */
#include "tests/player/player_fixture.h"

namespace player_test {
namespace {

using OnFootTest = PlayerSceneTest;

// Stick position and stance going in, with the animator gait and speed wanted after two frames.
struct GaitCase {
    const char* name;
    float horizontal, vertical;
    bool aim, punch, punchHim;
    const char* shownGait;
    float speed;  // PlayerSpeed chosen for the next frame
};

void PrintTo(const GaitCase& c, std::ostream* os) {
    *os << c.name;
}

class GaitTest : public PlayerSceneTest, public ::testing::WithParamInterface<GaitCase> {};

TEST_P(GaitTest, StickDeflectionAndStanceChooseTheGaitAndTheSpeed) {
    const GaitCase& c = GetParam();
    Frames(1);
    // Holster is derived from the other two so that one stance flag is set in each case.
    Input::Holster = !c.aim && !c.punch;
    Input::Aim = c.aim;
    Input::Punch = c.punch;
    Input::PunchHim = c.punchHim;
    Stick(c.horizontal, c.vertical);
    Frames(2);
    // Looping over all three names also proves that the gaits not shown are switched off.
    for (const char* gait : {"idle", "walk", "run"}) {
        EXPECT_EQ(playerAnimator->GetBool(gait), std::string(gait) == c.shownGait) << gait;
    }
    EXPECT_EQ(walker->PlayerSpeed, c.speed);
}

// The run threshold lies between 0.94 and 0.95 and applies to the length of the stick vector:
// (0.7, 0.7) has length 0.99 and runs. Aiming holds a full stick to a walk. An active punch sets
// the speed to 0 while the run gait still shows, and a released stick shows idle but leaves the
// speed at 2.
INSTANTIATE_TEST_SUITE_P(
    Stick, GaitTest,
    ::testing::Values(GaitCase{"WalksAt094", 0, 0.94f, false, false, false, "walk", 2},
                      GaitCase{"RunsAt095", 0, 0.95f, false, false, false, "run", 5},
                      GaitCase{"DiagonalRuns", 0.7f, 0.7f, false, false, false, "run", 5},
                      GaitCase{"NoRunningWhileAiming", 0, 1, true, false, false, "walk", 2},
                      GaitCase{"PunchingStandsStill", 0, 1, false, true, true, "run", 0},
                      GaitCase{"PunchWalks", 0, 0.5f, false, true, false, "walk", 2},
                      GaitCase{"ReleasedKeepsTheSpeed", 0, 0, false, false, false, "idle", 2}),
    [](const ::testing::TestParamInfo<GaitCase>& info) { return info.param.name; });

TEST_F(OnFootTest, StanceLayersBlendTowardsTheCurrentStance) {
    Frames(1);
    Input::Holster = false;
    Input::Aim = true;
    Frames(1);
    const float firstStep = playerAnimator->GetLayerWeight(3);
    // Starting from 0, one frame covers a share of 10 * kFrame of the way to full weight.
    EXPECT_NEAR(firstStep, 10.0f * kFrame, 1e-4f);
    Frames(60);
    EXPECT_NEAR(playerAnimator->GetLayerWeight(3), 1.0f, 1e-3f);
    EXPECT_NEAR(playerAnimator->GetLayerWeight(1), 0.0f, 1e-3f);
}

TEST_F(OnFootTest, JumpPressedInTheAirHappensOnTheFirstGroundedFrame) {
    player->transform().SetPosition({0, 2, 0});
    Frames(1);
    ASSERT_FALSE(walker->isgrounded);
    Input::Jump = true;
    int airborneFrames = 0;
    // The limit of 120 frames makes a player who never lands fail the assert below instead of
    // looping forever.
    while (!walker->isgrounded && airborneFrames < 120) {
        EXPECT_TRUE(Input::Jump);
        EXPECT_FALSE(playerAnimator->GetBool("jump"));
        Frames(1);
        ++airborneFrames;
    }
    ASSERT_TRUE(walker->isgrounded);
    // Shows that the request really waited in the air and was not met at once.
    EXPECT_GT(airborneFrames, 5);
    // The jump sets the velocity in the landing frame itself, and the request is used up with it.
    EXPECT_EQ(walker->VerticalVelocity, walker->JumpForce);
    EXPECT_TRUE(playerAnimator->GetBool("jump"));
    EXPECT_FALSE(Input::Jump);
}

TEST_F(OnFootTest, JumpPressedWhileAimingIsDropped) {
    Frames(30);
    ASSERT_TRUE(walker->isgrounded);
    Input::Holster = false;
    Input::Aim = true;
    Input::Jump = true;
    Frames(1);
    EXPECT_FALSE(Input::Jump);
    EXPECT_LT(walker->VerticalVelocity, 0.0f);
    // Leaving the aim must not bring the dropped jump back, so the velocity stays negative.
    Input::Aim = false;
    Frames(1);
    EXPECT_LT(walker->VerticalVelocity, 0.0f);
}

TEST_F(OnFootTest, VerticalVelocityKeepsFallingWhileStanding) {
    Frames(60);
    EXPECT_TRUE(walker->isgrounded);
    // Standing does not bring the velocity back to 0; the ground alone keeps the height near 0.
    EXPECT_NEAR(walker->VerticalVelocity, -9.81f, 0.01f);
    EXPECT_NEAR(player->transform().position().y, 0.0f, 0.05f);
}

TEST_F(OnFootTest, CharacterFacesTheJoystickOnlyWhenBothAxesMove) {
    // A thumb at (1, 1) points to 45 degrees, and the smoothed axis of 0 set below leaves that
    // angle positive.
    thumb->transform().SetLocalPosition({1, 1, 0});
    input.SetVirtualAxis("Horizontal", 0, 0);
    Stick(0, 1);  // straight ahead: the model keeps its facing
    Frames(5);
    EXPECT_NEAR(character->transform().localEulerAngles().y, 0.0f, 1e-3f);
    Stick(0.5f, 0.5f);
    Frames(5);
    EXPECT_NEAR(character->transform().localEulerAngles().y, 45.0f, 1.0f);
    Input::Holster = false;
    Input::Aim = true;
    // Aiming turns the model back to face forward within a single frame, without a gradual blend.
    Frames(1);
    EXPECT_NEAR(character->transform().localEulerAngles().y, 0.0f, 1e-3f);
}

TEST_F(OnFootTest, MovesAlongTheRootsAxesAndLogsTheDiagonal) {
    LogCapture log;
    Frames(1);
    // Sideways is the larger part of this diagonal, and "Right" is the direction expected in the
    // log.
    Stick(0.8f, 0.3f);
    Frames(60);
    EXPECT_TRUE(log.Contains("Right", LogLevel::Info));
    EXPECT_FALSE(log.Contains("Forward", LogLevel::Info));
    const Vector3 position = player->transform().position();
    EXPECT_GT(position.x, 0.5f);
    EXPECT_GT(position.z, 0.2f);
    EXPECT_LT(playerAnimator->GetFloat("Blend"), 0.01f);
}

}  // namespace
}  // namespace player_test

namespace player_test {
namespace {

TEST_F(OnFootTest, AJumpLiftsThePlayerOffTheGround) {
    // Lets the player settle on the ground first, since a jump waits for a grounded frame.
    Frames(30);
    Input::Jump = true;
    Frames(10);
    EXPECT_GT(player->transform().position().y, 0.3f);
    EXPECT_FALSE(walker->isgrounded);
}

}  // namespace
}  // namespace player_test

namespace player_test {
namespace {

TEST_F(OnFootTest, NonFiniteTuningNeverCorruptsThePoses) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // The bad values replace the tuning fields and stay there while frames run, so they pass
    // through movement, blending, following and look code together.
    for (float bad : {kNaN, kInf, -kInf}) {
        walker->WalkSpeed = bad;
        walker->RunSpeed = bad;
        walker->LayerSpeed = bad;
        walker->g = bad;
        playerCamera->FollowSpeed = bad;
        playerCamera->Aimfov = bad;
        look->TouchSenstivity = bad;
        Stick(0.5f, 0.5f);
        // Flipping the aim each round runs the blends in both directions with bad speeds.
        Input::Aim = !Input::Aim;
        Frames(10);
        EXPECT_TRUE(player->transform().position().IsFinite());
        EXPECT_TRUE(cameraRig->transform().position().IsFinite());
        EXPECT_TRUE(std::isfinite(view->fieldOfView));
        const Quaternion facing = character->transform().localRotation();
        EXPECT_TRUE(std::isfinite(facing.x) && std::isfinite(facing.w));
        // One non-finite weight would carry over into later blends, so each stance layer is
        // checked.
        for (int layer = 1; layer <= 4; ++layer) {
            EXPECT_TRUE(std::isfinite(playerAnimator->GetLayerWeight(layer)));
        }
    }
}

}  // namespace
}  // namespace player_test
