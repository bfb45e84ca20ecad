#include "attack_fixture.h"

namespace ai_test {
namespace {

// A civilian in `alert` with the flee behaviour in its attack slot, built in code.
class FleeTest : public AttackTest {
  protected:
    FleeBehaviour& Civilian(TarvixAI& agent) {
        agent.useNormalStateOnAwake = false;
        agent.useAlertStateOnAwake = true;
        agent.waypoints.randomize = false;
        agent.waypoints.waypoints = {agent.transform().position()};
        AddPatrol<TarvixAISpace::AlertStateBehaviour>(agent).idleTime = {60.0f, 60.0f};
        auto& flee = agent.gameObject().AddComponent<FleeBehaviour>();
        flee.moveAnim = "Run";
        agent.attackStateBehaviour = &flee;
        return flee;
    }
    TarvixAI& agent = MakeAgent({-5, 0, -5});
    FleeBehaviour& flee = Civilian(agent);
};

TEST_F(FleeTest, LegsRunAwayFromTheEnemyUntilItIsLostFarEnough) {
    GameObject& enemy = MakeTarget({-5, 0, -1});  // 4 m north
    Vector3 start;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (!flee.isMoving) {
                start = agent.transform().position();
            }
            return flee.enabled() && flee.isMoving;
        },
        2.0f));
    EXPECT_TRUE(agent.isFleeing);
    // 4 m south of where the agent stood.
    EXPECT_LT(Flat(flee.fleeingTo(), start * 2.0f - enemy.transform().position()), 0.05f);
    EXPECT_LT(flee.fleeingTo().z, start.z - 3.9f);
    // Still the agent's enemy while visible: the flee goes on leg after leg.
    ASSERT_TRUE(RunUntil([&] { return !flee.isMoving; }, 5.0f));
    EXPECT_EQ(agent.state, State::attack);
    enemy.SetActive(false);
    ASSERT_TRUE(RunUntil([&] { return agent.state == State::alert; }, 20.0f));
    EXPECT_GE(Flat(agent.transform().position(), enemy.transform().position()), 10.0f);
    EXPECT_FALSE(agent.isFleeing);
}

TEST_F(FleeTest, AnAgentAtTheMeshEdgeKeepsFleeing) {
    Place(agent, {-5, 0, -19.3f}, 0.0f);
    MakeTarget({-5, 0, -15.3f});  // the mirrored point lies off the floor
    DetectStalls().Watch(agent);
    ASSERT_TRUE(RunUntil([&] { return flee.enabled(); }, 2.0f));
    const Vector3 start = agent.transform().position();
    RunUntil([] { return false; }, 35.0f);
    EXPECT_GT(Flat(agent.transform().position(), start), 2.0f);
    EXPECT_TRUE(agent.IsPointOnNavMesh(flee.fleeingTo(), 0.5f));
}

struct SafeCase {
    const char* name;
    Vector3 setPosition;
    int reachEvents;
    Vector3 endsNear;
};

class SafePositionTest : public FleeTest, public ::testing::WithParamInterface<SafeCase> {};

// The safe position reached by path fires `reachEvent`; one on the island is walked towards
// as far as the floor goes, and the agent calms down there without the event.
TEST_P(SafePositionTest, ASafePositionEndsTheFlee) {
    const SafeCase& c = GetParam();
    Place(agent, {10, 0, 0}, -90.0f);
    flee.goToPosition = true;
    flee.setPosition = c.setPosition;
    int reached = 0;
    flee.reachEvent.AddListener([&] { ++reached; });
    MakeTarget({6, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return flee.enabled(); }, 2.0f));
    ASSERT_TRUE(RunUntil([&] { return agent.state == State::alert; }, 20.0f));
    EXPECT_EQ(reached, c.reachEvents);
    EXPECT_LT(Flat(agent.transform().position(), c.endsNear), 1.5f);
}

INSTANTIATE_TEST_SUITE_P(Cases, SafePositionTest,
                         ::testing::Values(SafeCase{"reachable", {15, 0, 6}, 1, {15, 0, 6}},
                                           SafeCase{"onTheIsland", {35, 0, 0}, 0, {19.5f, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FleeTest, AHitKeepsTheFleeAndItsEnemy) {
    auto& hit = agent.gameObject().AddComponent<ProbeBehaviour>();
    agent.hitStateBehaviour = &hit;
    GameObject& enemy = MakeTarget({-5, 0, -1});
    ASSERT_TRUE(RunUntil([&] { return flee.enabled(); }, 2.0f));
    Run(2);
    agent.SetState(State::hit);
    Run(1);
    EXPECT_FALSE(flee.enabled());
    EXPECT_TRUE(agent.isFleeing);
    EXPECT_EQ(flee.lastEnemy.get(), &enemy);
    // Leaving for any other state forgets both.
    agent.SetState(State::attack);
    Run(1);
    ASSERT_TRUE(flee.enabled());
    agent.SetState(State::alert);
    Run(1);
    EXPECT_FALSE(agent.isFleeing);
    EXPECT_FALSE(flee.lastEnemy);
}

}  // namespace
}  // namespace ai_test
