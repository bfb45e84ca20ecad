/*
 * Plays out encounters between a patrolling agent and a target that walks into view, appears,
 * hides or stops being hostile, and finally feeds the agent unusable coordinates. Probe behaviours
 * stand in for the surprised and attack states, so only the agent's own sight and state changes
 * are tested. The fixture's Run advances one frame at a time and lets a stall detector look at the
 * agent after each; teardown then requires that it found no stalls. Sight is refreshed in pulses,
 * which is why the tests allow about 12 frames before they expect a change.
 */
#include <cmath>
#include <limits>

#include "ai_fixture.h"
#include "stall_detector.h"

namespace ai_test {
namespace {

// Moves its object towards `goal` at `speed` metres per second: the target's legs.
class Walker : public engine::Component {
    SANDBOX_COMPONENT(Walker, engine::Component)

  public:
    Vector3 goal;
    float speed = 2.0f;
    void OnUpdate() override {
        // MoveTowards stops at the goal, so a long frame cannot carry the target past it.
        transform().SetPosition(
            Vector3::MoveTowards(transform().position(), goal, speed * engine::Time::deltaTime()));
    }
};

// A patrolling agent and a target out of its sight.
class ScenarioTest : public AiTest {
  protected:
    ScenarioTest() : agent(MakeAgent({-5, 0, -5})) {
        agent.useNormalStateOnAwake = true;
        agent.useSurprisedState = true;
        agent.waypoints.randomize = false;
        agent.waypoints.loop = true;
        agent.waypoints.waypoints = {{-5, 0, -15}, {-5, 0, -5}};
        patrol = &AddPatrol<TarvixAISpace::NormalStateBehaviour>(agent);
        patrol->idleTime = {1.0f, 1.0f};
        surprised = &agent.gameObject().AddComponent<ProbeBehaviour>();
        attack = &agent.gameObject().AddComponent<ProbeBehaviour>();
        agent.surprisedStateBehaviour = surprised;
        agent.attackStateBehaviour = attack;
        // Registered last, when the agent is fully configured and no frame has run yet.
        stalls.Watch(agent);
    }
    void TearDown() override { EXPECT_EQ(stalls.stalls(), 0); }

    // Every frame is watched by the stall detector.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            // The qualified call reaches the base version; a plain Run(1) would call this method
            // again without end.
            AiTest::Run(1);
            stalls.Check();
        }
    }

    StallDetector stalls{{"Walk", "Run", "AlertWalk", "Alert Walk"}};

    TarvixAI& agent;
    TarvixAISpace::NormalStateBehaviour* patrol = nullptr;
    ProbeBehaviour* surprised = nullptr;
    ProbeBehaviour* attack = nullptr;
};

TEST_F(ScenarioTest, ATargetWalkingIntoTheConeSurprisesThePatrol) {
    GameObject& target = MakeTarget({-18, 0, -10});
    Walker& legs = target.AddComponent<Walker>();
    // 10 units at 2 per second take 5 s and end 3 to the side of the agent's lane at x = -5, so
    // the meeting depends on the patrol coming by.
    legs.goal = {-8, 0, -10};
    int enteredCone = -1;
    int surprisedAt = -1;
    for (int frame = 0; frame < 60 * 20 && surprisedAt < 0; ++frame) {
        Run(1);
        const Vector3 eye = agent.Eye();
        const Vector3 nearest = target.GetComponent<engine::Collider>()->ClosestPoint(eye);
        // The test works out the cone by itself, 45 degrees to either side and 10 deep, from the
        // collider's closest point. This gives a reference frame that does not depend on the
        // agent's own sight result.
        const bool inCone = Vector3::Angle(agent.transform().forward(), nearest - eye) <= 45.0f &&
                            Vector3::Distance(agent.transform().position(), nearest) <= 10.0f;
        if (inCone && enteredCone < 0) {
            enteredCone = frame;
        }
        if (agent.state == State::surprised) {
            surprisedAt = frame;
        }
        if (agent.state != State::surprised) {
            // Until the surprise the agent must stay in normal, so a detour through another state
            // fails with its frame number.
            EXPECT_EQ(agent.state, State::normal) << frame;
        }
    }
    ASSERT_GE(enteredCone, 0);
    ASSERT_GE(surprisedAt, enteredCone);
    EXPECT_LE(surprisedAt - enteredCone, 11 + 1);  // within one pulse period
    EXPECT_EQ(agent.enemyToAttack.get(), &target);
    EXPECT_TRUE(surprised->enabled());
    EXPECT_FALSE(patrol->enabled());
    EXPECT_LT(Vector3::Distance(agent.enemyPosOnSurprised, target.transform().position()), 0.1f);
}

TEST_F(ScenarioTest, AnAlertedAgentGoesStraightToAttack) {
    agent.useNormalStateOnAwake = false;
    agent.alertStateBehaviour = &AddPatrol<TarvixAISpace::AlertStateBehaviour>(agent);
    // 35 units away, so the agent can wake and settle in alert before it has anything to see.
    GameObject& target = MakeTarget({-5, 0, 30});
    Run(5);
    EXPECT_EQ(agent.state, State::alert);
    target.transform().SetPosition({-5, 0, -12});  // ahead on the route
    int frames = 0;
    // Leaves on the first state other than alert. Passing through surprised, which is enabled in
    // this fixture, would fail the check below.
    while (agent.state == State::alert && frames++ < 60) {
        Run(1);
    }
    EXPECT_EQ(agent.state, State::attack);
    EXPECT_EQ(agent.enemyToAttack.get(), &target);
    EXPECT_TRUE(attack->enabled());
}

TEST_F(ScenarioTest, AHidingTargetIsLostButItsLastSightingKept) {
    GameObject& target = MakeTarget({-3, 0, -1});
    // Looking towards +z, the agent has the target about 27 degrees off its axis and 4.5 away,
    // inside the cone.
    agent.transform().SetRotation(Quaternion::identity());
    Run(1);
    agent.SetState(State::attack);  // standing still: the probe does not move the agent
    // Twelve frames cover one full sight pulse.
    Run(12);
    ASSERT_EQ(agent.enemyToAttack.get(), &target);
    const Vector3 sighting = agent.enemyColPoint;
    const float seenAt = agent.captureEnemyTimeStamp;

    target.transform().SetPosition({5, 0, -1});  // behind the wall
    Run(12);
    EXPECT_FALSE(agent.enemyToAttack);
    // Losing sight clears the enemy but leaves the last point and its time stamp untouched, and
    // the distance below is measured to that old point.
    EXPECT_EQ(agent.enemyColPoint, sighting);
    EXPECT_EQ(agent.captureEnemyTimeStamp, seenAt);
    EXPECT_NEAR(agent.distanceToEnemy,
                Vector3::Distance(agent.ValidateYPoint(sighting), agent.transform().position()),
                1e-4f);
    EXPECT_EQ(agent.state, State::attack);

    target.transform().SetPosition({-3, 0, -1});
    // The target is back in view here, so the tag alone makes the agent ignore it.
    target.SetTag("Untagged");  // no longer hostile
    Run(12);
    EXPECT_FALSE(agent.enemyToAttack);
    target.SetTag("Player");
    Run(12);
    EXPECT_EQ(agent.enemyToAttack.get(), &target);
    // A later stamp shows a new sighting and not the old one brought back.
    EXPECT_GT(agent.captureEnemyTimeStamp, seenAt);
}

TEST_F(ScenarioTest, NonFiniteInputLeavesTheAgentWhereItWas) {
    Run(5);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Covers NaN and both infinities, alone and combined, on different axes.
    const Vector3 bad[] = {{nan, 0, 0}, {0, nan, 0}, {inf, 0, 0}, {-inf, 0, inf}, {0, 0, -inf}};
    for (const Vector3& v : bad) {
        const Vector3 before = agent.transform().position();
        EXPECT_FALSE(agent.MoveTo(v, 3.0f, 5.0f, "Walk", 0.25f, "front", 5.0f));
        agent.RotateTo(v, 5.0f);
        agent.TurnTo(v, "TurnLeft", "TurnRight", 0.25f, 5.0f, true);
        agent.Distract(v, false);
        EXPECT_FALSE(agent.IsPathReachable(v, false));
        EXPECT_EQ(agent.GetSamplePosition(v, 2.0f), Vector3::zero());
        // No frame runs inside the loop, so any change would come from the calls themselves.
        EXPECT_EQ(agent.transform().position(), before);
        // NaN is the only value that differs from itself, so this fails if the rotation's x became
        // NaN.
        EXPECT_TRUE(agent.transform().rotation().x == agent.transform().rotation().x);
        EXPECT_NE(agent.state, State::distracted);
    }
    // Runs a further second, so a bad value stored by one of the calls would reach the position.
    Run(60);
    EXPECT_TRUE(agent.transform().position().IsFinite());
}

}  // namespace
}  // namespace ai_test
