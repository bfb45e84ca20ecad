/*
 * Checks the two things an animator reports while it plays: events on a clip's timeline and the
 * movement of the root. EventProbe components on the animated object record the calls they get,
 * and the tests compare these with what the clip should have produced. Many tests call Update with
 * a chosen time step instead of stepping the scene, so they can land just before, on or far past a
 * key. The last one samples a clip directly onto the bones, without an animator.
 */
#include "animation_fixture.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;

std::shared_ptr<AnimatorController> SingleState(std::shared_ptr<AnimationClip> clip,
                                                float speed = 1.0f) {
    auto controller = std::make_shared<AnimatorController>("single");
    controller->AddLayer("Base");
    controller->AddState(0, "Only", std::move(clip), speed);
    // Other has no clip and so no events, which gives tests a silent state to start from or switch
    // to. Only is added first and is therefore the starting state.
    controller->AddState(0, "Other", nullptr);
    return controller;
}

class EventTest : public AnimationTest {
  protected:
    // Base classes are constructed before members, so body already exists when this runs. The body
    // owns the probe.
    EventProbe& probe = body->AddComponent<EventProbe>();
};

TEST_F(EventTest, AnEventFiresOnceWhenAFrameStepsOverIt) {
    auto clip = std::make_shared<AnimationClip>("once", 1.0f, false);
    clip->AddEvent(0.5f, "Ping");
    clip->AddEvent(0.6f, "Say", std::string("hi"));
    Animator& animator = AddAnimator(SingleState(clip));

    animator.Update(0.45f);
    EXPECT_TRUE(probe.calls.empty());
    // Time goes from 0.45 to 0.65, past the events at 0.5 and 0.6. Both must fire in this one
    // update, in order of time.
    animator.Update(0.2f);  // steps over both at once
    EXPECT_THAT(probe.calls, ElementsAre("Ping", "Say(hi)"));
    animator.Update(5.0f);  // past the end of a clip that does not loop
    EXPECT_EQ(probe.calls.size(), 2u);
}

TEST_F(EventTest, LoopingClipsFireOncePerPass) {
    auto clip = std::make_shared<AnimationClip>("loop", 0.5f, true);
    clip->AddEvent(0.25f, "Ping");
    Animator& animator = AddAnimator(SingleState(clip));
    scene.Run(60);  // two passes at 1/60 s frames
    EXPECT_EQ(probe.calls.size(), 2u);
    // The first 60 frames cover 1 s, two passes of the 0.5 s clip. This single step crosses the
    // event twice more and must report both, which makes four.
    animator.Update(1.0f);  // a step covering two more passes
    EXPECT_EQ(probe.calls.size(), 4u);
}

TEST_F(EventTest, EventsAtTheStartFireWhenTheStateStartsAndOnRestart) {
    auto clip = std::make_shared<AnimationClip>("start", 1.0f, false);
    clip->AddEvent(0.0f, "Ping");
    Animator& animator = AddAnimator(SingleState(clip));
    // The silent state is chosen before the first step; otherwise the event at time 0 would fire
    // as Only starts.
    animator.Play("Other");
    scene.Step(kFrame);
    EXPECT_TRUE(probe.calls.empty());
    animator.Play("Only");
    scene.Run(3);
    EXPECT_EQ(probe.calls.size(), 1u);
    // Fading a state into itself starts it anew, so its event at time 0 fires a second time.
    animator.CrossFadeInFixedTime("Only", 0.1f);
    scene.Step(kFrame);
    EXPECT_EQ(probe.calls.size(), 2u);
}

TEST_F(EventTest, EventsReachEveryComponentWithThatOperationOnly) {
    auto clip = std::make_shared<AnimationClip>("both", 1.0f, false);
    clip->AddEvent(0.1f, "Ping");
    clip->AddEvent(0.2f, "NobodyHasThis");
    EventProbe& second = body->AddComponent<EventProbe>();
    AddAnimator(SingleState(clip));
    LogCapture log;
    // Twenty frames are a third of a second, which passes both events. The one that no component
    // knows must be skipped without an error.
    scene.Run(20);
    EXPECT_THAT(probe.calls, ElementsAre("Ping"));
    EXPECT_THAT(second.calls, ElementsAre("Ping"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// Walks 2 m forward per 1 s loop.
std::shared_ptr<AnimationClip> WalkForward() {
    auto clip = std::make_shared<AnimationClip>("walk", 1.0f, true);
    clip->AddRootMotionKey(0.0f, {0, 0, 0});
    clip->AddRootMotionKey(1.0f, {0, 0, 2.0f});
    return clip;
}

TEST_F(EventTest, RootMotionIsReportedInWorldAxesAfterEachEvaluation) {
    body->transform().SetPosition({1, 0, 1});
    body->transform().SetRotation(Quaternion::Euler(0, 90, 0));  // facing +x
    Animator& animator = AddAnimator(SingleState(WalkForward()));

    animator.Update(0.25f);
    // The clip moves 2 m along z in 1 s, so a quarter gives 0.5 m. The object is turned by 90
    // degrees about y, which maps its forward axis to world x.
    EXPECT_EQ(animator.deltaPosition(), Vector3(0.5f, 0, 0));
    EXPECT_EQ(animator.rootPosition(), Vector3(1.5f, 0, 1));
    EXPECT_EQ(probe.rootMotionCalls, 1);
    EXPECT_EQ(body->transform().position(), Vector3(1, 0, 1));  // only a receiver moves it

    animator.Update(1.0f);  // one whole loop wraps around the end of the curve
    // The clip time is 0.25 both before and after this step. Subtracting the two samples would
    // give no movement, so the whole loop has to be counted.
    EXPECT_EQ(animator.deltaPosition(), Vector3(2.0f, 0, 0));
    animator.ApplyRootMotion();
    // Only the latest movement of 2 m is applied, from 1 to 3. The 0.5 m of the first update was
    // reported but never applied.
    EXPECT_EQ(body->transform().position(), Vector3(3, 0, 1));

    animator.applyRootMotion = true;  // the animator moves its object itself
    animator.Update(0.25f);
    // Receivers are still called when the animator moves its object itself.
    EXPECT_EQ(probe.rootMotionCalls, 3);
    EXPECT_EQ(body->transform().position(), Vector3(3.5f, 0, 1));
    EXPECT_EQ(animator.rootPosition(), Vector3(3.5f, 0, 1));
}

// The animator keeps its list of receivers between reports: receivers added, destroyed,
// disabled or turning the call off later are still seen.
TEST_F(EventTest, RootMotionReachesReceiversAddedRemovedDisabledOrTurnedOffLater) {
    Animator& animator = AddAnimator(SingleState(WalkForward()));
    animator.Update(0.1f);
    EventProbe& added = body->AddComponent<EventProbe>();
    animator.Update(0.1f);
    EXPECT_EQ(probe.rootMotionCalls, 2);
    EXPECT_EQ(added.rootMotionCalls, 1);

    probe.SetEnabled(false);
    animator.Update(0.1f);
    EXPECT_EQ(probe.rootMotionCalls, 2);
    EXPECT_EQ(added.rootMotionCalls, 2);

    scene.Destroy(added);
    // This step also runs the animator, but the probe is still disabled, so its count stays at 2
    // until it is enabled below.
    scene.Step(kFrame);  // destroyed at the frame's end
    animator.Update(0.1f);
    probe.SetEnabled(true);
    animator.Update(0.1f);
    EXPECT_EQ(probe.rootMotionCalls, 3);

    // The probe stays enabled but opts out of the call, which must stop the reports just as
    // disabling did, and must be reversible.
    probe.TakeRootMotion(false);
    animator.Update(0.1f);
    EXPECT_EQ(probe.rootMotionCalls, 3);
    probe.TakeRootMotion(true);
    animator.Update(0.1f);
    EXPECT_EQ(probe.rootMotionCalls, 4);
}

TEST_F(EventTest, RootMotionFollowsTheFrameTimeAndStateSpeed) {
    Animator& animator = AddAnimator(SingleState(WalkForward(), 0.5f));
    // Summing the movement of each frame shows that nothing is lost or counted twice over the 120
    // frames.
    Vector3 covered;
    for (int frame = 0; frame < 120; ++frame) {
        scene.Step(kFrame);
        covered += animator.deltaPosition();
    }
    EXPECT_NEAR(covered.z, 2.0f, 1e-3f);  // 2 s at half speed: one loop
    EXPECT_EQ(probe.rootMotionCalls, 120);
}

TEST_F(AnimationTest, SamplingAClipPosesTheBonesWithoutAnAnimator) {
    auto clip = std::make_shared<AnimationClip>("pose", 2.0f, false);
    clip->AddRotationKey("Arm", 0.0f, AboutX(40));
    clip->AddRotationKey("Arm", 2.0f, AboutX(80));
    clip->AddPositionKey("Arm/Hand", 0.0f, {0, -0.6f, 0});
    // No such bone exists under Body; sampling has to skip the curve and still pose the others.
    clip->AddPositionKey("Missing/Bone", 0.0f, {1, 1, 1});

    clip->SampleOnto(*body, 0.0f);
    EXPECT_NEAR(std::fabs(ArmAngle()), 40.0f, 0.01f);
    EXPECT_EQ(hand->transform().localPosition(), Vector3(0, -0.6f, 0));

    struct Case {
        float time;
        float angle;
    };
    // Halfway between 40 and 80 degrees is 60. Times outside the 2 s clip are held at its ends, so
    // 9 s gives 80 and -1 s gives 40.
    for (Case c : {Case{1.0f, 60.0f}, Case{2.0f, 80.0f}, Case{9.0f, 80.0f}, Case{-1.0f, 40.0f}}) {
        clip->SampleOnto(*body, c.time);
        EXPECT_NEAR(std::fabs(ArmAngle()), c.angle, 0.01f) << "time " << c.time;
    }
    // With looping, time wraps by the 2 s length: 2.5 becomes 0.5, and -0.5 counts back from the
    // end to 1.5.
    EXPECT_EQ(clip->LocalTime(2.5f, true), 0.5f);
    EXPECT_EQ(clip->LocalTime(-0.5f, true), 1.5f);
}

}  // namespace
}  // namespace engine::testing
