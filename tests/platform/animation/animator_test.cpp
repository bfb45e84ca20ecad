/*
 * Checks how an animator moves between states, blends layers and copes with bad input. Most tests
 * use the Idle, Walk and Wave controller, whose states put the arm at known angles, so a pose can
 * be checked as a number of degrees. They step the scene at a fixed 60 frames per second, which
 * turns fade lengths and clip times into exact frame counts. A few extra frames are often run past
 * a fade's end, so that rounding of the summed frame times does not decide the outcome.
 */
#include <cmath>
#include <limits>

#include "animation_fixture.h"

#include "platform/core/scene_file.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;

// Idle holds the arm at 0 degrees, Walk at 60; bool "walk" and trigger "wave" switch them.
std::shared_ptr<AnimatorController> IdleWalkController() {
    auto controller = std::make_shared<AnimatorController>("IdleWalk");
    int base = controller->AddLayer("Base");
    controller->AddState(base, "Idle", TurnClip("idle", "Arm", 0, 0, 1.0f, true));
    controller->AddState(base, "Walk", TurnClip("walk", "Arm", 60, 60, 1.0f, true));
    controller->AddState(base, "Wave", TurnClip("wave", "Arm", 0, 90, 1.0f, false));
    controller->AddBool("walk");
    controller->AddTrigger("wave");
    // No transition here depends on speed; it serves the tests of parameter defaults and refused
    // values.
    controller->AddFloat("speed", 0.5f);
    controller->AddTransition(base, "Idle", "Walk", 0.2f)
        .conditions.push_back({"walk", ConditionMode::If, 0});
    controller->AddTransition(base, "Walk", "Idle", 0.2f)
        .conditions.push_back({"walk", ConditionMode::IfNot, 0});
    // The empty source name ties the transition to no single state, and its zero length makes Wave
    // current without a fade.
    controller->AddTransition(base, "", "Wave", 0.0f)
        .conditions.push_back({"wave", ConditionMode::If, 0});
    AnimatorTransition& back = controller->AddTransition(base, "Wave", "Idle", 0.1f);
    // With no condition attached, the time alone triggers this transition: Wave is left once its
    // clip has played through.
    back.exitTime = 1.0f;
    return controller;
}

TEST_F(AnimationTest, BoolTransitionCrossFadesIntoTheNextState) {
    Animator& animator = AddAnimator(IdleWalkController());
    scene.Step(kFrame);
    EXPECT_EQ(animator.GetCurrentStateInfo(0).name, "Idle");

    animator.SetBool("walk", true);
    // One frame is a twelfth of the 0.2 s fade, so the arm must already have left 0 degrees but be
    // well short of 60.
    scene.Step(kFrame);
    EXPECT_TRUE(animator.IsInTransition(0));
    EXPECT_EQ(animator.GetNextStateInfo(0).name, "Walk");
    float during = ArmAngle();
    EXPECT_GT(std::fabs(during), 1.0f);
    EXPECT_LT(std::fabs(during), 59.0f);

    scene.Run(12);  // past the 0.2 s fade
    EXPECT_FALSE(animator.IsInTransition(0));
    EXPECT_EQ(animator.GetCurrentStateInfo(0).name, "Walk");
    // The size of the angle is compared, so the sign given to a turn about x does not matter.
    EXPECT_NEAR(std::fabs(ArmAngle()), 60.0f, 0.05f);

    animator.SetBool("walk", false);
    // The fade takes 12 frames; the thirteenth leaves room for rounding.
    scene.Run(13);
    EXPECT_EQ(animator.GetCurrentStateInfo(0).name, "Idle");
    EXPECT_NEAR(ArmAngle(), 0.0f, 0.05f);
}

TEST_F(AnimationTest, TriggerFiresOnceAndExitTimeLeavesTheState) {
    Animator& animator = AddAnimator(IdleWalkController());
    animator.SetTrigger("wave");
    scene.Step(kFrame);
    EXPECT_EQ(animator.GetCurrentStateInfo(0).name, "Wave");
    EXPECT_FALSE(animator.GetBool("wave"));  // consumed

    scene.Run(30);
    EXPECT_EQ(animator.GetCurrentStateInfo(0).name, "Wave");
    // One step plus 30 make 31 frames of a 1 s clip. The frame that took the trigger therefore
    // already advanced Wave.
    EXPECT_NEAR(animator.GetCurrentStateInfo(0).normalizedTime, 31.0f / 60.0f, 1e-4f);
    // Now 71 frames have passed since the trigger. Wave ends at about frame 60 and the fade takes
    // 6 more, which leaves about 5 to spare.
    scene.Run(40);  // exit time 1, then a 0.1 s fade back
    EXPECT_EQ(animator.GetCurrentStateInfo(0).name, "Idle");
}

TEST_F(AnimationTest, PlayIsImmediateAndCrossFadeBlends) {
    Animator& animator = AddAnimator(IdleWalkController());
    scene.Step(kFrame);

    // The last argument is a normalised start time, so Wave begins halfway, at 45 degrees. The
    // next frame adds 1.5 degrees, which gives the 46.5 expected below.
    animator.Play("Wave", 0, 0.5f);
    EXPECT_FALSE(animator.IsInTransition(0));
    EXPECT_EQ(animator.GetCurrentStateInfo(0).name, "Wave");
    scene.Step(kFrame);
    EXPECT_NEAR(std::fabs(ArmAngle()), 90.0f * (0.5f + kFrame), 0.1f);

    animator.SetBool("walk", true);  // keeps Walk from fading back to Idle
    animator.CrossFadeInFixedTime("Walk", 0.5f, 0, 0.0f);
    EXPECT_TRUE(animator.IsInTransition(0));
    scene.Run(15);  // half the fade: halfway between the wave (~67 deg) and walk (60 deg)
    // During a fade the state being left remains the current one, and the target is reported as
    // the next. They change over when the fade ends.
    EXPECT_EQ(animator.GetCurrentStateInfo(0).name, "Wave");
    EXPECT_EQ(animator.GetNextStateInfo(0).name, "Walk");
    // Together with the 15 frames above this is 31, one more than the 30 that the 0.5 s fade
    // needs.
    scene.Run(16);
    EXPECT_EQ(animator.GetCurrentStateInfo(0).name, "Walk");
    EXPECT_FALSE(animator.IsInTransition(0));
}

TEST_F(AnimationTest, PlayAndCrossFadeRestartTheCurrentState) {
    Animator& animator = AddAnimator(IdleWalkController());
    animator.Play("Wave");
    scene.Run(30);
    EXPECT_NEAR(animator.GetCurrentStateInfo(0).normalizedTime, 0.5f, 1e-4f);

    animator.Play("Wave");
    // Playing the state that is already current rewinds it at once, without waiting for a step.
    EXPECT_NEAR(animator.GetCurrentStateInfo(0).normalizedTime, 0.0f, 1e-6f);

    scene.Run(30);
    // The last argument is an offset in seconds into the target. In a 1 s clip 0.1 s is also 0.1
    // in normalised time. The state fades into a fresh run of itself.
    animator.CrossFadeInFixedTime("Wave", 0.2f, 0, 0.1f);
    EXPECT_TRUE(animator.IsInTransition(0));
    EXPECT_EQ(animator.GetNextStateInfo(0).name, "Wave");
    EXPECT_NEAR(animator.GetNextStateInfo(0).normalizedTime, 0.1f, 1e-4f);
    scene.Run(13);
    EXPECT_FALSE(animator.IsInTransition(0));
    // The target kept playing during the fade, so its time is the offset plus 13 frames, about
    // 0.317.
    EXPECT_NEAR(animator.GetCurrentStateInfo(0).normalizedTime, 0.1f + 13 * kFrame, 1e-3f);
}

TEST_F(AnimationTest, NormalisedCrossFadeUsesTheCurrentStateLength) {
    auto controller = IdleWalkController();
    controller->AddState(0, "Slow", TurnClip("slow", "Arm", 0, 0, 4.0f, true));
    Animator& animator = AddAnimator(controller);
    animator.Play("Slow");
    animator.CrossFade("Walk", 0.25f);  // a quarter of 4 s
    // The fade lasts 1 s, or 60 frames. Checking at 59 and at 61 avoids the frame where rounding
    // could tip the result. Had Walk's own 1 s length been used, the fade would be over after 15
    // frames.
    scene.Run(59);
    EXPECT_TRUE(animator.IsInTransition(0));
    scene.Run(2);
    EXPECT_FALSE(animator.IsInTransition(0));
}

TEST_F(AnimationTest, UpperLayersOverrideTheirBonesByWeight) {
    auto controller = IdleWalkController();
    // The layer starts at weight 0, so its 90 degree pose must not show until a weight is set.
    int upper = controller->AddLayer("Upper", 0.0f);
    controller->AddState(upper, "Raise", TurnClip("raise", "Arm", 90, 90, 1.0f, true));
    Animator& animator = AddAnimator(controller);
    // Without the bool, the transition from Walk to Idle would start and spoil the 60 degrees that
    // the base layer should hold.
    animator.SetBool("walk", true);
    animator.Play("Walk");

    scene.Step(kFrame);
    EXPECT_EQ(animator.GetLayerWeight(1), 0.0f);
    EXPECT_NEAR(std::fabs(ArmAngle()), 60.0f, 0.05f);

    struct Case {
        float weight;
        float expected;
    };
    // The result lies between the base's 60 degrees and the upper layer's 90: a weight of 0.5
    // gives 60 + 0.5 * 30 = 75. A weight of 2 is clamped to 1, and going back to 0 must restore
    // the base pose.
    for (Case c : {Case{0.5f, 75.0f}, Case{1.0f, 90.0f}, Case{2.0f, 90.0f}, Case{0.0f, 60.0f}}) {
        animator.SetLayerWeight(1, c.weight);
        scene.Step(kFrame);
        EXPECT_NEAR(std::fabs(ArmAngle()), c.expected, 0.5f) << "weight " << c.weight;
    }
    EXPECT_EQ(animator.GetLayerWeight(1), 0.0f);
    animator.SetLayerWeight(0, 0.0f);
    // The base layer keeps its full weight whatever is set.
    EXPECT_EQ(animator.GetLayerWeight(0), 1.0f);
    EXPECT_EQ(animator.GetLayerIndex("Upper"), 1);
    EXPECT_EQ(animator.GetLayerIndex("Missing"), -1);
}

TEST_F(AnimationTest, BonesNotInTheNextStateBlendTowardsTheirRestPose) {
    auto controller = std::make_shared<AnimatorController>("rest");
    int base = controller->AddLayer("Base");
    auto reach = std::make_shared<AnimationClip>("reach", 1.0f);
    // A single key holds its value for the whole clip. Reach moves only the hand and the other
    // state only the arm, so the hand has no curve in the state being faded in.
    reach->AddPositionKey("Arm/Hand", 0.0f, {0, -1.0f, 0});
    controller->AddState(base, "Reach", reach);
    controller->AddState(base, "Arm", TurnClip("arm", "Arm", 30, 30));
    Animator& animator = AddAnimator(controller);
    scene.Step(kFrame);
    EXPECT_EQ(hand->transform().localPosition(), Vector3(0, -1.0f, 0));

    animator.CrossFadeInFixedTime("Arm", 0.5f);
    scene.Run(15);
    // The middle of -1.0 and the rest value -0.3 is -0.65.
    EXPECT_NEAR(hand->transform().localPosition().y, -0.65f, 0.01f);  // halfway to the rest -0.3
    scene.Run(16);
    // The comparison is exact: after the fade the hand must be back at its rest position, not just
    // close to it.
    EXPECT_EQ(hand->transform().localPosition(), Vector3(0, -0.3f, 0));
}

TEST_F(AnimationTest, DisablingFreezesAndEnablingResetsToDefaults) {
    Animator& animator = AddAnimator(IdleWalkController());
    animator.SetBool("walk", true);
    animator.SetFloat("speed", 3.0f);
    scene.Run(30);
    ASSERT_EQ(animator.GetCurrentStateInfo(0).name, "Walk");
    float frozen = ArmAngle();

    animator.SetEnabled(false);
    scene.Run(30);
    // Exact equality holds because a disabled animator leaves the bones as they were.
    EXPECT_EQ(ArmAngle(), frozen);
    EXPECT_EQ(animator.GetCurrentStateInfo(0).name, "Walk");

    animator.SetEnabled(true);
    // Enabling resets the state, its time and the parameters at once, before any step. Speed goes
    // back to the controller's default of 0.5, not to the 3.0 set earlier.
    EXPECT_EQ(animator.GetCurrentStateInfo(0).name, "Idle");
    EXPECT_NEAR(animator.GetCurrentStateInfo(0).normalizedTime, 0.0f, 1e-6f);
    EXPECT_FALSE(animator.GetBool("walk"));
    EXPECT_EQ(animator.GetFloat("speed"), 0.5f);
    scene.Step(kFrame);
    EXPECT_NEAR(ArmAngle(), 0.0f, 0.05f);
}

TEST_F(AnimationTest, DeactivatedObjectsAreNotAnimated) {
    Animator& animator = AddAnimator(IdleWalkController());
    animator.Play("Wave");
    body->SetActive(false);
    scene.Run(10);
    // Activating the object again enables its animator, with the same reset as enabling the
    // component directly.
    body->SetActive(true);
    EXPECT_EQ(animator.GetCurrentStateInfo(0).name, "Idle");  // the enable reset it
    EXPECT_NEAR(animator.GetCurrentStateInfo(0).normalizedTime, 0.0f, 1e-6f);
}

TEST_F(AnimationTest, UnknownNamesAreIgnoredWithOneWarning) {
    LogCapture log;
    Animator& animator = AddAnimator(IdleWalkController());
    animator.Play("Nope");
    animator.SetBool("missing", true);
    animator.SetBool("missing", true);
    animator.SetFloat("walk", 2.0f);  // a bool, not a float
    animator.SetLayerWeight(7, 1.0f);
    EXPECT_FALSE(animator.HasState(0, "Nope"));
    EXPECT_TRUE(animator.HasState(0, "Walk"));
    EXPECT_FALSE(animator.HasState(3, "Walk"));
    EXPECT_EQ(animator.GetCurrentStateInfo(0).name, "Idle");
    EXPECT_TRUE(log.Contains("no state \"Nope\" on layer 0", LogLevel::Warning));
    // Five calls above are wrong, but the repeated SetBool on the same missing name warns once,
    // which leaves four warnings. The HasState queries add none.
    EXPECT_EQ(log.Count(LogLevel::Warning), 4);
    EXPECT_EQ(animator.GetCurrentStateInfo(9).name, "");
}

TEST_F(AnimationTest, NonFiniteInputIsRefusedWithoutCorruptingState) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    auto controller = IdleWalkController();
    // The weight of 0.25 differs from both 0 and 1, so a refused value that fell back to either
    // limit would be noticed.
    controller->AddLayer("Upper", 0.25f);
    Animator& animator = AddAnimator(controller);
    scene.Run(6);
    // Each setter must keep the earlier value when given a bad one. For Play and the cross-fade
    // the test asks only that the state's time stays finite, not which state results.
    for (float bad : {nan, inf, -inf}) {
        animator.SetFloat("speed", bad);
        animator.SetLayerWeight(1, bad);
        animator.SetSpeed(bad);
        animator.Update(bad);
        animator.Play("Walk", 0, bad);
        animator.CrossFadeInFixedTime("Idle", bad, 0, bad);
        EXPECT_EQ(animator.GetFloat("speed"), 0.5f);
        EXPECT_EQ(animator.GetLayerWeight(1), 0.25f);
        EXPECT_EQ(animator.speed, 1.0f);
        EXPECT_TRUE(std::isfinite(animator.GetCurrentStateInfo(0).normalizedTime));
    }
    // Writing the field directly bypasses the check in SetSpeed, so the per-frame update has to
    // cope with the value itself.
    animator.speed = nan;  // a bad field write
    scene.Run(30);
    EXPECT_TRUE(std::isfinite(animator.GetCurrentStateInfo(0).normalizedTime));
    // Normalising must change nothing, which shows that the rotation still has unit length.
    EXPECT_TRUE(arm->transform().localRotation().normalized() == arm->transform().localRotation());
    EXPECT_TRUE(std::isfinite(ArmAngle()));

    AnimationClip clip("c", nan);
    // A length that is not finite falls back to 1 s, which is why the event at 2 s below lies past
    // the end.
    EXPECT_EQ(clip.length(), 1.0f);
    EXPECT_FALSE(clip.AddPositionKey("a", nan, {}));
    EXPECT_FALSE(clip.AddPositionKey("a", 0, {nan, 0, 0}));
    EXPECT_FALSE(clip.AddRotationKey("a", inf, {}));
    EXPECT_FALSE(clip.AddRotationKey("a", 0, {0, nan, 0, 1}));
    EXPECT_FALSE(clip.AddRootMotionKey(0, {inf, 0, 0}));
    EXPECT_FALSE(clip.AddEvent(nan, "Ping"));
    EXPECT_FALSE(clip.AddEvent(2.0f, "Ping"));  // past the end
    // A refused key must not leave an empty curve behind for its path.
    EXPECT_TRUE(clip.curves().empty());
    EXPECT_TRUE(clip.events().empty());
}

TEST_F(AnimationTest, SwappingTheControllerResets) {
    Animator& animator = AddAnimator(IdleWalkController());
    animator.Play("Wave");
    auto other = std::make_shared<AnimatorController>("other");
    other->AddLayer("Base");
    // A state may have no clip; its length is then reported as 0.
    other->AddState(0, "A", nullptr);
    other->AddState(0, "B", nullptr);
    other->SetDefaultState(0, "B");
    // Assigning the field is enough: the next query already answers for the new controller,
    // starting in its chosen default state instead of the first one added.
    animator.controller = other;
    EXPECT_EQ(animator.GetCurrentStateInfo(0).name, "B");
    EXPECT_EQ(animator.GetCurrentStateInfo(0).length, 0.0f);
    // Stepping states without clips has no expectation of its own; the run only has to complete.
    scene.Run(3);
}

// The shared fixture adds the animation system before any animator, so this test builds its own
// scene to get the opposite order.
TEST(AnimationSystemTest, TakesInAnimatorsEnabledBeforeItAndDropsDestroyedOnes) {
    TimeState::Get().Reset();
    Scene scene;
    GameObject& early = scene.CreateObject("Early");
    scene.CreateObject("Arm", &early.transform());
    Animator& first = early.AddComponent<Animator>();
    first.controller = IdleWalkController();
    first.Play("Wave");
    auto& system = scene.AddSystem<AnimationSystem>();
    scene.Step(kFrame);
    // Exactly one frame of progress shows that the animator was taken in with its state intact and
    // advanced once, not twice.
    EXPECT_NEAR(first.GetCurrentStateInfo(0).normalizedTime, kFrame, 1e-5f);

    GameObject& late = scene.CreateObject("Late");
    late.AddComponent<Animator>().controller = IdleWalkController();
    scene.Step(kFrame);
    EXPECT_EQ(system.animatorCount(), 2);
    scene.Destroy(early);
    // Objects are destroyed at the end of a frame, so the count is read after two steps.
    scene.Run(2);
    EXPECT_EQ(system.animatorCount(), 1);
}

}  // namespace
}  // namespace engine::testing
