/*
 * Checks how a companion keeps near its target: when it starts, walks, runs and stops, what it
 * plays, how it steps aside from a touching collider, and how it obeys a commanded location before
 * following again. The fixture wires target, agent and behaviour together but runs no frame, so a
 * test can still change settings before the start sequence. Tests then teleport the target to set
 * the distance, step frames, and read isMoving, moveToAvoidContact and the current animation. Some
 * also watch for stalls while the agent travels.
 */
#include "ai/behaviours/companion_behaviour.h"
#include "ai/behaviours/companion_target_by_tag.h"
#include "guard_fixture.h"

namespace ai_test {
namespace {

using TarvixAISpace::CompanionBehaviour;

// A friendly companion at (-5, 0, -5) facing +z that follows the "Player" target.
class CompanionTest : public GuardTest {
  protected:
    // Unlike CommandTest, this constructor does not step a frame. Positions, distances and sounds
    // set at the top of a test are therefore in place when the behaviour starts.
    CompanionTest() {
        agent.useNormalStateOnAwake = true;
        agent.friendly = true;
        agent.companionMode = true;
        agent.companionTo = &target.transform();
        companion.idleAnim = "Idle";
        companion.walkAnim = "Walk";
        companion.runAnim = "Run";
        companion.stayPutAnim = "Idle2";
        agent.companionBehaviour = &companion;
    }
    float Distance() const {
        return Flat(agent.transform().position(), target.transform().position());
    }
    // A kinematic sphere on the obstacle layer touching the companion's side.
    GameObject& Pusher() {
        GameObject& pusher = scene.CreateObject("Pusher");
        pusher.SetLayer(kObstacleLayer);
        pusher.AddComponent<engine::Rigidbody>().SetKinematic(true);
        pusher.AddComponent<engine::SphereCollider>().SetRadius(0.3f);
        pusher.transform().SetPosition(agent.transform().position() + Vector3(0.6f, 1.2f, 0));
        // The helper also turns contact avoidance on for the pusher's layer, so tests that never
        // call it keep the companion's default settings.
        companion.moveAwayOnContact = true;
        companion.layersToAvoid = engine::LayerMask::Of(kObstacleLayer);
        return pusher;
    }

    // Declaration order matters: companion is added to agent's object, so agent must be
    // initialised first. The target begins 3 m away, inside the 5 m at which following stops, so
    // the companion has no reason to move until a test moves one of them.
    GameObject& target = MakeTarget({-5, 0, -2});
    TarvixAI& agent = MakeAgent({-5, 0, -5});
    CompanionBehaviour& companion = agent.gameObject().AddComponent<CompanionBehaviour>();
};

struct FollowCase {
    const char* name;
    float distance;  // metres north of the companion
    const char* anim;
};

class FollowTest : public CompanionTest, public ::testing::WithParamInterface<FollowCase> {};

// Walks at 6 m, runs at 9 m, and stops inside 5 m after following at least 0.3 s.
TEST_P(FollowTest, FollowsByDistanceAndStopsInsideTheFollowDistance) {
    const FollowCase& c = GetParam();
    // The companion stands at z -5, so the 6 m case puts the target at z 1 and the 9 m case at z
    // 4.
    target.transform().SetPosition({-5, 0, -5 + c.distance});
    DetectStalls().Watch(agent);
    Run(3);
    EXPECT_TRUE(companion.enabled());
    EXPECT_TRUE(companion.isMoving);
    EXPECT_EQ(CurrentAnim(agent), c.anim);
    // Keeps the largest timer value seen, so the later check does not depend on what the timer
    // holds once the companion has stopped.
    float followed = 0.0f;
    ASSERT_TRUE(RunUntil(
        [&] {
            followed = std::max(followed, companion.isMovingTimer);
            return !companion.isMoving;
        },
        5.0f));
    EXPECT_LT(Distance(), 5.0f);
    EXPECT_GT(Distance(), 3.5f);
    // The timer is sampled once a frame, so it may read up to one frame short of the 0.3 s
    // minimum.
    EXPECT_GE(followed, 0.3f - kFrame);
    EXPECT_EQ(CurrentAnim(agent), "Idle");
    // One more second catches a companion that stops and then sets off again although the target
    // has not moved.
    RunSeconds(1.0f);
    EXPECT_FALSE(companion.isMoving);
}

// The generator turns each case's name into part of the test name, so names must be unique and
// free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, FollowTest,
                         ::testing::Values(FollowCase{"walksAt6m", 6.0f, "Walk"},
                                           FollowCase{"runsAt9m", 9.0f, "Run"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompanionTest, AStartedFollowLastsItsWindowEvenInsideTheDistance) {
    target.transform().SetPosition({-5, 0, 1});
    Run(3);
    ASSERT_TRUE(companion.isMoving);
    // The target is now well inside the stopping distance, yet only a few frames have passed. The
    // 0.3 s minimum keeps the follow going, and CheckIfGoodToStop() has to say no until it is
    // over.
    target.transform().SetPosition({-5, 0, -3});  // 2 m away now
    Run(3);
    EXPECT_TRUE(companion.isMoving);
    EXPECT_FALSE(companion.CheckIfGoodToStop());
    RunSeconds(0.3f);
    EXPECT_FALSE(companion.isMoving);
}

TEST_F(CompanionTest, StartRaisesTheWalkDistanceAboveTheFollowDistance) {
    // 4 m lies inside the 5 m stopping distance, where starting and stopping would overlap. The
    // start sequence raises it to 6 m, so it must be set before the first frame.
    companion.walkIfDistance = 4.0f;
    Run(1);
    EXPECT_FLOAT_EQ(companion.walkIfDistance, 6.0f);
}

TEST_F(CompanionTest, TheDistanceEventFiresEveryFrameFrom30m) {
    // The two corners are about 42 m apart, so ten frames of following cannot bring the distance
    // under 30 m.
    agent.transform().SetPosition({-15, 0, -15});
    target.transform().SetPosition({15, 0, 15});
    int fired = 0;
    companion.exceededDistanceEvent.AddListener([&] { ++fired; });
    Run(10);
    EXPECT_EQ(fired, 10);  // every frame
    // Following is turned off so that the companion holds its place and the distance stays just
    // under the limit during the five frames.
    companion.follow = false;
    target.transform().SetPosition({-15, 0, 14});  // 29 m
    fired = 0;
    Run(5);
    EXPECT_EQ(fired, 0);
}

TEST_F(CompanionTest, StayingPutPlaysItsAnimationAndDoesNotFollow) {
    companion.follow = false;
    // 15 m is beyond the distance at which a following companion runs, so standing still here is
    // due to follow being off.
    target.transform().SetPosition({-5, 0, 10});
    const Vector3 start = agent.transform().position();
    Run(30);
    EXPECT_EQ(CurrentAnim(agent), "Idle2");
    EXPECT_LT(Flat(agent.transform().position(), start), 0.01f);
    EXPECT_FALSE(companion.followAudioPlayed);  // re-armed for the next follow
}

// Staying put says so once; following again says so once; idle sounds come at the drawn
// interval, the timer paused while a clip plays.
TEST_F(CompanionTest, StopFollowAndIdleSounds) {
    auto& voice = Voice(agent);
    // Tenth-of-a-second clips end well within the waits below, so silence after 0.5 s means the
    // sound was not repeated.
    const auto stop = Tone("stop", 0.1f);
    const auto onFollow = Tone("follow", 0.1f);
    const auto idle = Tone("idle", 0.1f);
    voice.companionOnStop = {stop};
    voice.companionOnFollow = {onFollow};
    voice.companionIdleAndWander = {idle};
    companion.playAudioOnFollowState = true;
    companion.playAudioForIdleAndWander = true;
    // Equal ends make the drawn interval exactly 1 s, which lets the timing be checked.
    companion.audioTimer = {1.0f, 1.0f};
    companion.follow = false;
    auto playing = [&] { return Playing(agent); };
    Run(2);
    EXPECT_EQ(playing(), stop);
    RunSeconds(0.5f);
    EXPECT_EQ(playing(), nullptr);  // once
    companion.follow = true;
    target.transform().SetPosition({-5, 0, 3});
    Run(2);
    EXPECT_EQ(playing(), onFollow);
    // The idle sound belongs to a companion that has stopped, so the follow must finish before its
    // timer can be observed.
    ASSERT_TRUE(RunUntil([&] { return !companion.isMoving; }, 5.0f));
    ASSERT_TRUE(RunUntil([&] { return playing() == idle; }, 1.2f));
    const float first = Now();
    ASSERT_TRUE(RunUntil([&] { return playing() == nullptr; }, 0.5f));
    ASSERT_TRUE(RunUntil([&] { return playing() == idle; }, 1.5f));
    // From one start to the next is 0.1 s of clip plus the 1 s interval, because the timer waits
    // for the clip. A timer that kept running would give about 1 s and fail.
    EXPECT_NEAR(Now() - first, 1.1f, 0.05f);  // the clip, then the interval
}

TEST_F(CompanionTest, ATouchingColliderMakesItStepAsideNearTheTarget) {
    Run(3);
    GameObject& pusher = Pusher();
    ASSERT_TRUE(RunUntil([&] { return companion.moveToAvoidContact; }, 1.0f));
    EXPECT_TRUE(agent.IsPathReachable(companion.wanderPoint, false));
    // Without the pusher no new contact can renew the side-step, so the one under way can run to
    // its end. It is run even though the target is only 3 m off.
    pusher.SetActive(false);
    Run(3);
    EXPECT_EQ(CurrentAnim(agent), "Run");
    ASSERT_TRUE(RunUntil([&] { return !companion.moveToAvoidContact; }, 5.0f));
    EXPECT_LT(Flat(agent.transform().position(), companion.wanderPoint), 1.0f);
}

// At the floor's edge with the target out on the island, every side-step point lies where no
// path leads (a partial path measures next to nothing): none is taken, and once the target is
// back on the floor the companion follows it.
TEST_F(CompanionTest, AtTheMeshEdgeUnreachableSideStepsAreRefused) {
    AttackTest::Place(agent, {19.3f, 0, 0}, 90.0f);
    target.transform().SetPosition({33, 0, 0});
    DetectStalls().Watch(agent);
    Run(3);
    GameObject& pusher = Pusher();
    // Turned by 90 degrees, the companion faces along x, so the helper's x offset would put the
    // sphere in front of it. Moving it 0.6 m along z puts it back at the side.
    pusher.transform().SetPosition(agent.transform().position() + Vector3(0, 1.2f, 0.6f));
    bool sideStepped = false;
    // The condition returns false on purpose, so the full 2 s are run and a side-step that starts
    // and ends in between is still noticed.
    RunUntil(
        [&] {
            sideStepped = sideStepped || companion.moveToAvoidContact;
            return false;
        },
        2.0f);
    EXPECT_FALSE(sideStepped);
    pusher.SetActive(false);
    target.transform().SetPosition({8, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return Distance() < 5.0f; }, 6.0f));
    EXPECT_EQ(stalls->stalls(), 0);
}

TEST_F(CompanionTest, AnUnreachableSideStepEnds) {
    Run(3);
    // Writing the point and the flag by hand bypasses the reachability test made when a side-step
    // is chosen, leaving only the ending of an impossible one to check.
    companion.wanderPoint = {35, 0, 0};
    companion.moveToAvoidContact = true;
    Run(1);
    EXPECT_FALSE(companion.moveToAvoidContact);
}

// When reached is false, the order must be dropped within two frames instead of carried out.
struct CommandCase {
    const char* name;
    Vector3 location;
    bool reached;
};

class CommandedTest : public CompanionTest, public ::testing::WithParamInterface<CommandCase> {};

// A commanded location is run to (one on the island is dropped at once); then it follows again.
TEST_P(CommandedTest, ACommandedLocationThenFollowingAgain) {
    const CommandCase& c = GetParam();
    DetectStalls().Watch(agent);
    Run(3);
    agent.MoveToLocation(c.location, false);
    Run(2);
    if (c.reached) {
        EXPECT_EQ(CurrentAnim(agent), "Run");
        ASSERT_TRUE(RunUntil([&] { return !agent.movedToLocation; }, 5.0f));
        EXPECT_LT(Flat(agent.transform().position(), c.location), 1.0f);
    } else {
        EXPECT_FALSE(agent.movedToLocation);
    }
    // In the island case the companion has not left its start, so the target is now 13 m away, and
    // in both cases following has to resume for the distance to fall below 5 m.
    target.transform().SetPosition({-5, 0, 8});
    ASSERT_TRUE(RunUntil([&] { return Distance() < 5.0f; }, 8.0f));
    EXPECT_EQ(stalls->stalls(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandedTest,
                         ::testing::Values(CommandCase{"reachable", {-12, 0, -10}, true},
                                           CommandCase{"onTheIsland", {35, 0, 0}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompanionTest, WithoutATargetFollowingIdlesAndLogs) {
    Run(2);
    agent.companionTo.Reset();
    engine::LogCapture log;
    // The distance is passed in, so 100 m asks for a follow as plainly as possible; the missing
    // target must still win, leaving the companion idle with a log line.
    companion.FollowTarget(100.0f);
    EXPECT_TRUE(log.Contains("There is no Target To Follow set in the Companion Behaviour."));
    EXPECT_FALSE(companion.isMoving);
}

TEST_F(CompanionTest, TheTargetIsFoundByItsTag) {
    // The fixture has already set the target, so it is cleared first; otherwise the final check
    // would pass without the tag lookup. The component is added before the first frame so that it
    // starts along with the agent.
    agent.companionTo.Reset();
    agent.gameObject().AddComponent<TarvixAISpace::CompanionTargetByTag>();
    Run(2);
    EXPECT_EQ(agent.companionTo.get(), &target.transform());
}

}  // namespace
}  // namespace ai_test
