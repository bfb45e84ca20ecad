/*
 * Gives a running agent direct orders (move, stay idle, attack, take a target, be hit or knocked
 * out, be distracted) and checks which states accept or refuse them and what each order records.
 * The CommandTest fixture steps one frame so the agent has started. The tests then call an order
 * and read the agent's public fields, often writing state or flags by hand first to isolate one
 * condition. Probe behaviours stand in for the hit and distracted behaviours and count how often
 * they are enabled. Refusals are checked through unchanged fields and, where one is written, the
 * log line. One test sends its orders before the first frame instead.
 */
#include "ai_fixture.h"
#include "platform/audio/audio.h"

namespace ai_test {
namespace {

// A started agent in `normal`, probes in the hit and distracted slots.
class CommandTest : public AiTest {
  protected:
    // The probes and the awake flag must be in place before Run(1), because the start sequence
    // runs in that frame and picks the first state from them.
    CommandTest() : agent(MakeAgent({-5, 0, -5})) {
        agent.useNormalStateOnAwake = true;
        hitProbe = &agent.gameObject().AddComponent<ProbeBehaviour>();
        distractedProbe = &agent.gameObject().AddComponent<ProbeBehaviour>();
        agent.hitStateBehaviour = hitProbe;
        agent.distractedStateBehaviour = distractedProbe;
        Run(1);
    }

    TarvixAI& agent;
    ProbeBehaviour* hitProbe = nullptr;
    ProbeBehaviour* distractedProbe = nullptr;
};

TEST_F(CommandTest, MoveToLocationRecordsTheGoalOnceAndOnlyWhilePatrolling) {
    // Starting at 2 leaves room for a mistaken second step back: a new order takes the index to 1,
    // and a repeat that stepped again would show as 0.
    agent.waypointIndex = 2;
    agent.MoveToLocation({3, 2, 3}, false);
    EXPECT_TRUE(agent.movedToLocation);
    EXPECT_TRUE(agent.stayAlertUntilPos);
    EXPECT_NEAR(agent.endDestination.y, 0.0f, 1e-3f);  // dropped onto the floor
    EXPECT_EQ(agent.waypointIndex, 1);
    agent.MoveToLocation({4, 0, 4}, false);  // already pending: the index stays
    EXPECT_EQ(agent.waypointIndex, 1);

    // Cancelling also sets up the last check: with no order pending, movedToLocation can only
    // become true again if the call made in attack is wrongly accepted.
    agent.IgnoreMoveToLocation();
    EXPECT_FALSE(agent.movedToLocation);
    EXPECT_TRUE(agent.ignoreMoveToLocation);
    EXPECT_FALSE(agent.stayAlertUntilPos);

    agent.SetState(State::attack);
    agent.MoveToLocation({4, 0, 4}, false);
    EXPECT_FALSE(agent.movedToLocation);
}

TEST_F(CommandTest, ARandomisedMoveWithNoMeshNearUsesTheValidatedLocation) {
    // The requested point is 3 m up, so the random draws find nothing and the goal falls back to
    // the location itself, already dropped to the floor at y 0.
    agent.MoveToLocation({-5, 3, 10}, true);  // no mesh within a body height of any draw
    EXPECT_NEAR(Flat(agent.endDestination, {-5, 0, 10}), 0.0f, 1e-3f);
    EXPECT_NEAR(agent.endDestination.y, 0.0f, 1e-3f);

    // At floor height a draw succeeds. It is random, so only its limits can be checked: on the
    // mesh to within 5 cm, and no more than 6.01 m from the requested point.
    agent.MoveToLocation({-5, 0, 10}, true);
    EXPECT_TRUE(agent.IsPointOnNavMesh(agent.endDestination, 0.05f));
    EXPECT_LE(Flat(agent.endDestination, {-5, 0, 10}), 6.01f);
}

TEST_F(CommandTest, RemoveMoveToLocationOnlyAboveAlert) {
    agent.MoveToLocation({3, 0, 3}, false);
    agent.RemoveMoveToLocation();
    EXPECT_TRUE(agent.movedToLocation);
    // Writing the field directly, rather than calling SetState(), leaves RemoveMoveToLocation() as
    // the only call that can clear the pending order.
    agent.state = State::distracted;
    agent.RemoveMoveToLocation();
    EXPECT_FALSE(agent.movedToLocation);
}

TEST_F(CommandTest, StayIdleWorksOnlyWhenPatrollingOrDistracted) {
    // The capture has to exist before the refused call, or its line would be missed.
    engine::LogCapture log;
    agent.SetState(State::attack);
    agent.StayIdle();
    EXPECT_FALSE(agent.stayIdle);
    EXPECT_TRUE(log.Contains(
        "StayIdle() only works when the AI is in normal, alert and distracted states."));
    for (State state : {State::normal, State::alert, State::distracted}) {
        // Without this reset, a true left over from the previous state would let the next pass
        // succeed even if its StayIdle() did nothing.
        agent.IgnoreStayIdle();
        agent.state = state;
        agent.StayIdle();
        EXPECT_TRUE(agent.stayIdle);
        agent.isIdle = true;
        EXPECT_TRUE(agent.IsIdle());
    }
    // The isIdle flag set in the loop is still true here, so this shows that IsIdle() also looks
    // at the state and not at the flag alone.
    agent.state = State::attack;
    EXPECT_FALSE(agent.IsIdle());
}

TEST_F(CommandTest, AttackNeedsAnEnemyAndKeepsAHitAgentInHit) {
    agent.Attack();
    EXPECT_FALSE(agent.isAttacking);
    EXPECT_EQ(agent.state, State::normal);

    GameObject& target = MakeTarget({-5, 0, 0});
    // The enemy is assigned directly instead of through SetTarget(), which would change the state
    // itself and hide what Attack() does.
    agent.enemyToAttack = &target;
    // In hit the attack is noted in isAttacking but the state does not move. Once the agent is
    // back in alert, the same call does switch it to attack.
    agent.SetState(State::hit);
    agent.Attack();
    EXPECT_TRUE(agent.isAttacking);
    EXPECT_EQ(agent.state, State::hit);
    agent.SetState(State::alert);
    agent.Attack();
    EXPECT_EQ(agent.state, State::attack);
    agent.StopAttack();
    EXPECT_FALSE(agent.isAttacking);
}

TEST_F(CommandTest, SetTargetRefusalsAndTheirLines) {
    GameObject& target = MakeTarget({-5, 0, 0});
    GameObject& other = MakeTarget({-8, 0, 0});
    engine::LogCapture log;

    // A dead agent refuses without logging, unlike the later refusals, so the capture must still
    // be empty at this point.
    agent.SetState(State::death);
    agent.SetTarget(&target, false, false);
    EXPECT_EQ(agent.state, State::death);
    EXPECT_TRUE(log.lines().empty());
    // SetTarget() cannot bring an agent out of death, so the state is changed by name before the
    // accepted call.
    agent.ChangeState("alert");
    agent.SetTarget(&target, false, true);
    EXPECT_EQ(agent.state, State::attack);
    EXPECT_EQ(agent.enemyToAttack.get(), &target);
    EXPECT_EQ(agent.checkEnemyPosition, target.transform().position());

    agent.SetTarget(nullptr, false, false);
    EXPECT_TRUE(log.Contains("There is no passed enemy."));
    // The second target stands at x -8 and the first at x -5, so an unchanged checkEnemyPosition
    // proves that nothing of the refused call was recorded.
    agent.SetTarget(&other, false, false);
    EXPECT_TRUE(
        log.Contains("Can't call SetTarget() when there's already a target chosen by the AI."));
    EXPECT_EQ(agent.checkEnemyPosition, target.transform().position());

    // With the enemy cleared, the refusal for an already chosen target no longer applies, and
    // companion mode is left as the reason for the next one.
    agent.enemyToAttack.Reset();
    agent.companionMode = true;
    agent.companionTo = &other.transform();
    agent.SetTarget(&other, false, false);
    EXPECT_TRUE(log.Contains(
        "You can't SetTarget() on the companion. Companion Mode needs to be turned off first."));
}

TEST_F(CommandTest, HitCooldownAcceptsThreeHitsPerWindow) {
    agent.useHitCooldown = true;
    std::vector<int> accepted;
    // Takes an absolute game time and runs only the difference from now. Clearing hitRegistered
    // and returning to alert makes each entry depend on its own Hit() call, not on traces of an
    // earlier accepted one.
    auto hitAt = [&](float seconds) {
        RunSeconds(seconds - engine::Time::time());
        agent.hitRegistered = false;
        agent.SetState(State::alert);
        agent.Hit(nullptr, false);
        accepted.push_back(agent.hitRegistered && agent.state == State::hit);
    };
    // The hit at 5.5 s comes 4.75 s after the last accepted one and is still refused; the one at
    // 5.9 s comes 5.15 s after it and lands. Refused hits therefore do not extend the window.
    for (float t : {0.25f, 0.5f, 0.75f, 1.0f, 3.0f, 5.5f, 5.9f}) {
        hitAt(t);
    }
    // Three within the window; the fourth and the one at 3 s are refused; 5 s after the last
    // accepted hit (0.75 s) the window has closed and hits land again.
    EXPECT_EQ(accepted, (std::vector<int>{1, 1, 1, 0, 0, 0, 1}));
    // The count starts afresh with the new window: it holds the hit at 5.9 s and none of the three
    // from the first window.
    EXPECT_EQ(agent.hitCountInWindow(), 1);
}

TEST_F(CommandTest, HitsRecordTheirSourceAndCoverAndCompanionHitsAreNegated) {
    GameObject& attacker = MakeTarget({-5, 0, 0});
    agent.SetState(State::goingToCover);
    // Set by hand so that the hit finds an agent already in cover; hitWhileInCover is expected to
    // come from this.
    agent.tookCover = true;
    agent.Hit(&attacker, true);
    EXPECT_EQ(agent.state, State::hit);
    EXPECT_TRUE(hitProbe->enabled());
    EXPECT_EQ(agent.hitEnemy.get(), &attacker);
    EXPECT_TRUE(agent.hitWhileInCover);
    EXPECT_TRUE(agent.callOthersOnHit);

    engine::LogCapture log;
    // The attacker now becomes the followed target as well. The second hit must empty the hitEnemy
    // recorded by the first one and log a warning, while the state stays hit.
    agent.companionMode = true;
    agent.companionTo = &attacker.transform();
    agent.Hit(&attacker, false);
    EXPECT_EQ(agent.state, State::hit);
    EXPECT_FALSE(agent.hitEnemy);
    EXPECT_TRUE(
        log.Contains("Hit() called on companion. It has been negated. This is just a warning."));

    agent.useHitCooldown = true;
    // A limit of zero leaves the cooldown no hits to allow, so a register that still reaches 2
    // shows that knock-outs do not consult it.
    agent.maxHitCount = 0;
    agent.KnockOut(nullptr, false);
    agent.KnockOut(nullptr, false);
    EXPECT_EQ(agent.knockOutRegister, 2);  // knock-outs ignore the cooldown
    agent.CleanKnockOutRegister();
    EXPECT_EQ(agent.knockOutRegister, 2);
    // In death neither call may revive the agent, and the register must stay at the 2 it held
    // before.
    agent.SetState(State::death);
    agent.Hit(nullptr, false);
    agent.KnockOut(nullptr, false);
    EXPECT_EQ(agent.state, State::death);
    EXPECT_EQ(agent.knockOutRegister, 2);
}

TEST_F(CommandTest, DistractRecordsWhereToReturnAndIgnoresRepeats) {
    agent.waypointIndex = 3;
    agent.Distract({-5, 0, 5}, false);
    EXPECT_EQ(agent.state, State::distracted);
    EXPECT_EQ(agent.previousState, State::normal);
    EXPECT_EQ(agent.waypointIndex, 2);
    EXPECT_TRUE(distractedProbe->enabled());
    // Later checks compare against this count, so they do not depend on how many times the probe
    // was enabled during set-up.
    const int enables = distractedProbe->enables;

    agent.Distract({-5, 0, 5}, false);  // the same point changes nothing
    EXPECT_EQ(distractedProbe->enables, enables);
    // The value is planted to tell two outcomes apart: if a repeat distraction recorded the state
    // again, previousState would become distracted instead of staying alert. The waypoint index
    // likewise steps back only for the first distraction, from 3 to 2.
    agent.previousState = State::alert;
    agent.Distract({-6, 0, 6}, false);  // a new point restarts the behaviour
    EXPECT_EQ(distractedProbe->enables, enables + 1);
    EXPECT_EQ(agent.previousState, State::alert);
    EXPECT_EQ(agent.waypointIndex, 2);

    // Returning counts as no longer distracted, so the index steps back again, from 2 to 1, but
    // the state to go back to remains alert and not the returning state.
    agent.SetState(State::returningToAlert);
    agent.Distract({-7, 0, 7}, false);
    EXPECT_EQ(agent.previousState, State::alert);
    EXPECT_EQ(agent.waypointIndex, 1);
}

TEST_F(CommandTest, DistractRefusals) {
    // Saved once and compared after four refused calls, so a goal changed by one of them would be
    // noticed.
    const Vector3 noted = agent.endDestination;
    agent.SetState(State::attack);
    agent.Distract({-5, 0, 5}, false);
    EXPECT_EQ(agent.state, State::attack);
    agent.SetState(State::alert);
    agent.Distract({-100, 5, 0}, false);  // no mesh within two body heights
    EXPECT_EQ(agent.state, State::alert);
    agent.canDistract = false;
    agent.Distract({-5, 0, 5}, false);
    EXPECT_EQ(agent.state, State::alert);
    // Each condition is undone before the next is set, so that every refusal has a single cause.
    agent.canDistract = true;
    agent.companionMode = true;
    agent.Distract({-5, 0, 5}, false);
    EXPECT_EQ(agent.state, State::alert);
    EXPECT_EQ(agent.endDestination, noted);

    agent.companionMode = false;
    agent.turnAlertOnDistract = true;
    agent.SetState(State::normal);
    agent.Distract({-5, 0, 5}, false);
    EXPECT_EQ(agent.previousState, State::alert);  // turned alert first
    EXPECT_EQ(agent.state, State::distracted);
}

TEST_F(CommandTest, DistractPlaysTheDistractedSoundOnlyWhenAskedAndNotAlreadyDistracted) {
    auto asset = TarvixAISpace::AudioScriptable::Create();
    // 8000 samples at 8000 per second make a one-second clip, long enough to be still playing when
    // isPlaying() is read right after the call.
    auto clip = engine::AudioClip::FromSamples("huh", std::vector<float>(8000, 0.1f), 8000);
    asset->distracted = {clip};
    agent.audioScriptable = asset;
    agent.Distract({-5, 0, 5}, true);  // the agent's switch is off
    EXPECT_FALSE(agent.agentAudio->isPlaying());

    // Leaving distracted matters here: from that state the next call would count as a restart and
    // stay silent whatever the switch says.
    agent.SetState(State::alert);
    agent.playDistractedAudios = true;
    agent.Distract({-6, 0, 6}, true);
    EXPECT_TRUE(agent.agentAudio->isPlaying());
    EXPECT_EQ(agent.agentAudio->clip, clip);
    // Silence first, so that isPlaying() afterwards can only report a sound started by the next
    // call.
    agent.StopAudio();
    agent.Distract({-7, 0, 7}, true);  // already distracted: restarted without a sound
    EXPECT_FALSE(agent.agentAudio->isPlaying());
}

}  // namespace
}  // namespace ai_test

namespace ai_test {
namespace {

// Commands sent before the agent's first frame, as a distraction service's distractOnAwake or
// a script's set-up does: they wait for the start sequence and then take effect.
TEST_F(AiTest, CommandsSentBeforeStartTakeEffectAfterIt) {
    // Built on AiTest because CommandTest has already run a frame by the time a test body begins,
    // too late for orders sent before the start.
    TarvixAI& distracted = MakeAgent({-5, 0, -5});
    distracted.useAlertStateOnAwake = true;
    ProbeBehaviour& probe = distracted.gameObject().AddComponent<ProbeBehaviour>();
    distracted.distractedStateBehaviour = &probe;
    TarvixAI& moved = MakeAgent({-5, 0, 5});
    moved.useNormalStateOnAwake = true;
    AddPatrol<TarvixAISpace::NormalStateBehaviour>(moved);

    engine::LogCapture log;
    distracted.Distract({-8, 0, -5}, false);
    moved.MoveToLocation({-10, 0, 5}, true);
    // Queries before start find the navigation agent themselves.
    EXPECT_TRUE(
        distracted.IsPointOnNavMesh(distracted.RandomSpherePoint({-5, 0, -5}, -1, true), 0.1f));
    Run(1);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);

    EXPECT_EQ(distracted.state, State::distracted);
    EXPECT_EQ(distracted.previousState, State::alert);  // the state it started in
    EXPECT_LT(Flat(distracted.endDestination, {-8, 0, -5}), 0.1f);
    EXPECT_TRUE(probe.enabled());

    EXPECT_EQ(moved.state, State::normal);
    EXPECT_TRUE(moved.movedToLocation);
    EXPECT_LT(Flat(moved.endDestination, {-10, 0, 5}), 2.0f * 2.0f + 0.1f);
    // The goal was drawn at random around the requested point, so arrival is measured against the
    // goal the agent holds and not against the location passed in.
    const Vector3 goal = moved.endDestination;
    RunSeconds(4.0f);
    EXPECT_LT(Flat(moved.transform().position(), goal), 1.0f);
}

// A hit or knocked-out agent told of an enemy keeps lying or reeling: the call records what
// it learns and leaves the state to the hit state's own finish.
TEST_F(CommandTest, SetEnemyAndSetTargetDuringHitRecordTheEnemyButKeepTheState) {
    GameObject& target = MakeTarget({-5, 0, 0});
    GameObject& islander = MakeTarget({35, 0, 0});
    agent.Hit(nullptr, false);
    ASSERT_EQ(agent.state, State::hit);
    // Planted to show that being given a target ends friendliness even while the hit state holds
    // the agent.
    agent.friendly = true;

    agent.SetTarget(&target, false, true);
    EXPECT_EQ(agent.state, State::hit);
    EXPECT_FALSE(agent.friendly);
    EXPECT_EQ(agent.enemyToAttack.get(), &target);
    EXPECT_EQ(agent.checkEnemyPosition, target.transform().position());
    EXPECT_EQ(agent.enemyColPoint, target.transform().position());

    agent.enemyToAttack.Reset();
    agent.SetEnemy(islander, true, false);  // unreachable: would turn an unhit agent alert
    EXPECT_EQ(agent.state, State::hit);
    EXPECT_EQ(agent.checkEnemyPosition, islander.transform().position());

    // This is the call that ends the hit: with a reachable enemy it moves the agent to attack,
    // which the two calls above must not do.
    agent.SetEnemyOnHitFinish(target, true, false);
    EXPECT_EQ(agent.state, State::attack);
}

}  // namespace
}  // namespace ai_test
