/*
 * Walks one agent along a four-point square route and checks where it pauses, which animation it
 * plays and how the normal and alert patrol behaviours hand over to each other. The base fixture
 * builds the agent and gives both behaviours a one-second pause and a speed of 4, so the frame
 * budgets follow from the distances. Each test adjusts settings, advances the simulation at 60
 * frames per second and then reads the agent's state. The alert fixture reuses this setup but
 * starts in the alert state, with a countdown that leads back to normal.
 */
#include <set>
#include "ai_fixture.h"

#include "platform/audio/audio.h"

namespace ai_test {
namespace {

using TarvixAISpace::AlertStateBehaviour;
using TarvixAISpace::NormalStateBehaviour;

const std::vector<Vector3> kSquare = {{-5, 0, 0}, {-12, 0, 0}, {-12, 0, -6}, {-5, 0, -6}};

// An agent on a preset route with both patrol behaviours.
class PatrolTest : public AiTest {
  protected:
    // The agent starts 5 units from the first route point and level with it in x, so at speed 4
    // the first leg takes about 1.25 s.
    PatrolTest() : agent(MakeAgent({-5, 0, -5})) {
        agent.waypoints.randomize = false;
        agent.waypoints.waypoints = kSquare;
        // One entry per route point, because the facing test overwrites entry 0 in place.
        agent.waypoints.waypointsRotation.assign(kSquare.size(), engine::Vector2::zero());
        normal = &AddPatrol<NormalStateBehaviour>(agent);
        alert = &AddPatrol<AlertStateBehaviour>(agent);
        // The casts give both elements one type; without them the loop could not deduce its
        // initializer list from two different classes.
        for (TarvixAISpace::PatrolStateBehaviour* patrol :
             {static_cast<TarvixAISpace::PatrolStateBehaviour*>(normal),
              static_cast<TarvixAISpace::PatrolStateBehaviour*>(alert)}) {
            patrol->idleTime = {1.0f, 1.0f};
            patrol->moveSpeed = 4.0f;
        }
        agent.useNormalStateOnAwake = true;
    }

    // Index of the route point the agent stands at, or -1.
    int AtWaypoint() const {
        for (size_t i = 0; i < kSquare.size(); ++i) {
            // Route points are at least 6 apart, so a tolerance of 1.05 can match only one of
            // them.
            if (Flat(agent.transform().position(), kSquare[i]) < 1.05f) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // Runs frames and records each idle pause's start: where it began.
    std::vector<int> PausesOver(int frames, TarvixAISpace::PatrolStateBehaviour& patrol) {
        std::vector<int> pauses;
        // Starting from the current value keeps a pause that is already under way from being
        // recorded as a new one.
        bool wasIdle = patrol.isIdle;
        for (int frame = 0; frame < frames; ++frame) {
            Run(1);
            // Only the change from moving to idle counts, so a pause of about 60 frames gives one
            // entry. An entry of -1 means the pause began away from the route.
            if (patrol.isIdle && !wasIdle) {
                pauses.push_back(AtWaypoint());
            }
            wasIdle = patrol.isIdle;
        }
        return pauses;
    }

    TarvixAI& agent;
    NormalStateBehaviour* normal = nullptr;
    AlertStateBehaviour* alert = nullptr;
};

TEST_F(PatrolTest, PatrolsFourWaypointsAndLoops) {
    agent.waypoints.loop = true;
    // Six legs are 5+7+6+7+6+7 = 38 units, or 9.5 s at speed 4. With five pauses of 1 s in
    // between, the sixth begins well before 25 s.
    const std::vector<int> pauses = PausesOver(60 * 25, *normal);
    // Must be an ASSERT: with fewer entries, begin() + 6 would run past the end of the vector.
    ASSERT_GE(pauses.size(), 6u);
    EXPECT_EQ(std::vector<int>(pauses.begin(), pauses.begin() + 6),
              (std::vector<int>{0, 1, 2, 3, 0, 1}));
    EXPECT_TRUE(normal->enabled());
    EXPECT_FALSE(alert->enabled());
}

TEST_F(PatrolTest, WithoutLoopTheAgentStaysAtTheLastWaypoint) {
    const std::vector<int> pauses = PausesOver(60 * 25, *normal);
    ASSERT_GE(pauses.size(), 4u);
    EXPECT_EQ(std::vector<int>(pauses.begin(), pauses.begin() + 4), (std::vector<int>{0, 1, 2, 3}));
    // The fourth pause begins after roughly 10 s, so at 25 s this shows that the agent did not
    // walk on.
    EXPECT_EQ(AtWaypoint(), 3);
}

TEST_F(PatrolTest, EveryPauseLastsTheIdleTimeWithAnIdleAnimation) {
    normal->idleTime = {5.0f, 5.0f};
    int idleFrames = 0;
    bool paused = false;
    // Ends on the first frame after the pause. About 1.25 s of walking and 5 s of waiting fit in
    // the 12 s limit.
    for (int frame = 0; frame < 60 * 12 && !(paused && !normal->isIdle); ++frame) {
        Run(1);
        if (normal->isIdle) {
            paused = true;
            ++idleFrames;
            EXPECT_EQ(agent.animManager.currentState, "Idle");
            EXPECT_TRUE(agent.isIdle || idleFrames == 1);  // the agent's copy follows a frame later
        }
    }
    EXPECT_NEAR(idleFrames, 300, 1);
    Run(1);
    EXPECT_EQ(agent.animManager.currentState, "Walk");
}

TEST_F(PatrolTest, AWaypointFacingWaitsThenTurnsWithTurnAnimationsThenPauses) {
    agent.waypoints.waypointsRotation[0] = {-0.5f, 0.0f};  // look west at the first point
    agent.waypoints.timeBeforeTurning = 2.0f;
    agent.waypoints.leftTurnAnimNormal = "TurnLeft";
    agent.waypoints.rightTurnAnimNormal = "TurnRight";
    int standing = 0;
    bool turned = false;
    // Stops when the regular pause begins, so the standing frames counted below belong to the wait
    // before the turn.
    for (int frame = 0; frame < 60 * 10 && !normal->isIdle; ++frame) {
        Run(1);
        const std::string anim = agent.animManager.currentState;
        if (anim == "Idle" && !normal->isIdle) {
            ++standing;
        }
        turned = turned || anim == "TurnLeft";
    }
    // 2 s of timeBeforeTurning make 120 frames.
    EXPECT_NEAR(standing, 120, 2);
    EXPECT_TRUE(turned);
    EXPECT_TRUE(normal->isIdle);
    // A dot product above 0.96 allows an error of about 16 degrees. The agent arrives heading
    // towards +z, so facing -x takes a left turn.
    EXPECT_GT(Vector3::Dot(agent.transform().forward(), Vector3::left()), 0.96f);
}

TEST_F(PatrolTest, StayIdlePicksAnIdleAnimationEveryFrameAndHoldsStill) {
    normal->idleAnim = {"Idle", "Idle2", "Idle3"};
    Run(2);
    agent.StayIdle();
    const Vector3 held = agent.transform().position();
    std::set<std::string> seen;
    for (int frame = 0; frame < 60; ++frame) {
        Run(1);
        seen.insert(agent.animManager.currentState);
        EXPECT_TRUE(agent.isIdle);
    }
    EXPECT_EQ(agent.transform().position(), held);
    EXPECT_EQ(seen.size(), 3u);
    agent.IgnoreStayIdle();
    Run(30);
    // Half a second at speed 4 covers at most 2 units, so 0.5 leaves time to get going.
    EXPECT_GT(Flat(agent.transform().position(), held), 0.5f);
}

TEST_F(PatrolTest, AMoveCommandInterruptsThePatrolPausesThereAndResumesTheRoute) {
    Run(30);  // heading for the first waypoint
    // The location lies beyond waypoint 0 on the same line. A pause at that waypoint on the way
    // would make firstPause fail its check.
    agent.MoveToLocation({-5, 0, 8}, false);
    std::vector<int> pauses;
    Vector3 firstPause;
    bool wasIdle = false;
    for (int frame = 0; frame < 60 * 12; ++frame) {
        Run(1);
        if (normal->isIdle && !wasIdle) {
            if (pauses.empty()) {
                // AtWaypoint gives -1 here, as the nearest route point is 8 away, so the position
                // itself is kept.
                firstPause = agent.transform().position();
            }
            pauses.push_back(AtWaypoint());
        }
        wasIdle = normal->isIdle;
    }
    ASSERT_GE(pauses.size(), 2u);
    EXPECT_LT(Flat(firstPause, {-5, 0, 8}), 1.05f);
    EXPECT_EQ(pauses[1], 0);  // back to the waypoint it was heading for
    EXPECT_FALSE(agent.movedToLocation);
}

TEST_F(PatrolTest, ReenteringNormalMovesOnToTheNextWaypoint) {
    Run(10);
    EXPECT_EQ(agent.waypointIndex, 0);
    agent.SetState(State::alert);
    Run(1);
    const int before = agent.waypointIndex;
    agent.SetState(State::normal);
    // No frame runs after SetState, so entering the state must itself advance the index and set
    // the destination.
    EXPECT_EQ(agent.waypointIndex, before + 1);
    EXPECT_EQ(agent.endDestination, kSquare[before + 1]);
}

TEST_F(PatrolTest, AnObstacleAheadNearTheWaypointEndsTheApproach) {
    agent.waypoints.waypoints = {{-5, 0, 2}};
    agent.waypoints.waypointsRotation = {{0, 0}};
    // The near face is at z = 0.9, before the waypoint at z = 2, and the ray offset of 0.5 matches
    // the height of the box's centre.
    Box("Bollard", {-5, 0.5f, 1}, {1, 1, 0.2f});
    normal->avoidFacingObstacles = true;
    normal->obstacleLayers = engine::LayerMask::Of(0);
    normal->obstacleRayOffset = {0, 0.5f, 0};
    int frames = 0;
    while (!normal->isIdle && frames < 60 * 3) {
        Run(1);
        ++frames;
    }
    ASSERT_TRUE(normal->isIdle);
    EXPECT_LT(agent.transform().position().z, 0.5f);  // stopped short of the bollard
}

TEST_F(PatrolTest, PatrolSoundsNeedAnAssetAndWaitForTheClipToEnd) {
    normal->playAudios = true;
    normal->audioTime = {1.0f, 1.0f};
    RunSeconds(2.0f);
    EXPECT_EQ(normal->audioTimer, 0.0f);  // no asset: no timer

    auto asset = TarvixAISpace::AudioScriptable::Create();
    // 8000 samples at 4000 per second last 2 s.
    asset->normalState = {
        engine::AudioClip::FromSamples("hum", std::vector<float>(8000, 0.1f), 4000)};
    agent.audioScriptable = asset;
    // The sound starts about 1 s after the asset is set and ends at about 3 s. The checks fall at
    // 1.1 s, 2.9 s and 3.2 s.
    RunSeconds(1.1f);
    EXPECT_TRUE(normal->playedAudio);
    EXPECT_TRUE(agent.agentAudio->isPlaying());
    RunSeconds(1.8f);
    EXPECT_TRUE(normal->playedAudio);
    RunSeconds(0.3f);
    EXPECT_FALSE(normal->playedAudio);  // the 2 s clip has finished
}

TEST_F(PatrolTest, ARandomPatrolWalksToMeshPointsAndPauses) {
    agent.waypoints.randomize = true;
    agent.waypoints.randomizeRadius = 6.0f;
    const std::vector<int> pauses = PausesOver(60 * 20, *normal);
    EXPECT_GE(pauses.size(), 2u);
    // The bound is twice the randomize radius; the route indices in pauses mean nothing here, only
    // their number.
    EXPECT_LE(Flat(agent.transform().position(), agent.StartPosition()), 12.0f);
}

// ---- The alert patrol.

class AlertPatrolTest : public PatrolTest {
  protected:
    // Runs after the PatrolTest constructor and before the first frame, so the agent wakes in the
    // alert state.
    AlertPatrolTest() {
        agent.useNormalStateOnAwake = false;
        alert->returnToNormal = true;
        alert->timeToReturnNormal = 20.0f;
        alert->returningDuration = 3.0f;
        alert->returningAnim = "Returning";
        agent.waypoints.loop = true;
        agent.distractedStateBehaviour = &agent.gameObject().AddComponent<ProbeBehaviour>();
    }
    // Seconds of game time until the agent is in `state`, or -1.
    float SecondsUntil(State state, float limit) {
        const double start = engine::Time::time();
        // The state is read after each frame, so a match gives a positive time and a timeout gives
        // -1.
        for (int frame = 0; frame < limit * 60; ++frame) {
            Run(1);
            if (agent.state == state) {
                return static_cast<float>(engine::Time::time() - start);
            }
        }
        return -1.0f;
    }
};

TEST_F(AlertPatrolTest, CalmsDownAfterTheCountdownAndTheReturningAnimation) {
    Run(1);
    EXPECT_EQ(agent.state, State::alert);
    EXPECT_TRUE(alert->enabled());
    RunSeconds(20.0f);
    EXPECT_TRUE(alert->isReturningToNormal);
    EXPECT_EQ(agent.animManager.currentState, "Returning");
    const Vector3 held = agent.transform().position();
    // 2.5 s of the 3 s return have passed, so about half a second remains for SecondsUntil.
    RunSeconds(2.5f);
    EXPECT_EQ(agent.state, State::alert);
    EXPECT_EQ(agent.transform().position(), held);  // no walking while returning
    EXPECT_GT(SecondsUntil(State::normal, 1.0f), 0.0f);
    EXPECT_TRUE(normal->enabled());
    EXPECT_FALSE(alert->enabled());
}

TEST_F(AlertPatrolTest, AMoveCommandHoldsTheCountdownUntilTheArrivalPause) {
    alert->timeToReturnNormal = 2.0f;
    alert->returningDuration = 0.0f;
    Run(1);
    agent.MoveToLocation({-5, 0, 15}, false);  // about 5 s away
    RunSeconds(4.0f);
    EXPECT_EQ(agent.state, State::alert);
    // Only the frame before the command was counted. Without the hold, the 2 s countdown would
    // have run out during these 4 s.
    EXPECT_NEAR(alert->returnToNormalTimer, kFrame, 1e-5f);  // held since the command
    int frames = 0;
    while (!alert->isIdle && frames++ < 600) {
        Run(1);
    }
    EXPECT_LT(Flat(agent.transform().position(), {-5, 0, 15}), 1.05f);
    EXPECT_FALSE(agent.stayAlertUntilPos);  // the arrival pause lets the countdown run
    EXPECT_NEAR(SecondsUntil(State::normal, 10.0f), 2.0f - kFrame, 0.05f);
}

TEST_F(AlertPatrolTest, LeavingTheStateRestartsTheCountdown) {
    Run(1);
    RunSeconds(15.0f);
    agent.SetState(State::distracted);
    EXPECT_EQ(alert->returnToNormalTimer, 0.0f);
    agent.SetState(State::alert);
    const float untilNormal = SecondsUntil(State::normal, 30.0f);
    // The full 20 s countdown plus the 3 s return; had the 15 s already spent been kept, this
    // would be about 8 s.
    EXPECT_NEAR(untilNormal, 23.0f, 0.1f);
}

TEST_F(AlertPatrolTest, AnInterruptedReturnStartsOverInsteadOfFreezing) {
    Run(1);
    RunSeconds(21.0f);
    ASSERT_TRUE(alert->isReturningToNormal);
    alert->ForceMove();  // stops every routine of the behaviour, the return among them
    EXPECT_FALSE(alert->isReturningToNormal);
    const Vector3 held = agent.transform().position();
    RunSeconds(1.0f);
    EXPECT_GT(Flat(agent.transform().position(), held), 0.5f);  // walking again
    // Of a fresh 20 s + 3 s, one second has gone, leaving about 22 s.
    EXPECT_GT(SecondsUntil(State::normal, 30.0f), 20.0f);
}

TEST_F(AlertPatrolTest, ADisabledBehavioursRoutinesDoNotAct) {
    Run(1);
    RunSeconds(21.0f);
    ASSERT_TRUE(alert->isReturningToNormal);
    agent.hitStateBehaviour = &agent.gameObject().AddComponent<ProbeBehaviour>();
    agent.Hit(nullptr, false);
    // The hit comes about 1 s into the 3 s return, so these 4 s run past the moment it would have
    // switched the state.
    RunSeconds(4.0f);
    EXPECT_EQ(agent.state, State::hit);  // the return did not switch a hit agent to normal
}

TEST_F(AlertPatrolTest, ReturningWithAnEmptyAudioAssetStillReturns) {
    alert->playAudioOnReturn = true;
    alert->timeToReturnNormal = 1.0f;
    alert->returningDuration = 0.0f;
    // With no returning time, the countdown of 1 s and two frames of state handling remain.
    EXPECT_NEAR(SecondsUntil(State::normal, 5.0f), 1.0f + 2.0f / 60.0f, 0.05f);
}

}  // namespace
}  // namespace ai_test
