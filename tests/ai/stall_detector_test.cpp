#include <gtest/gtest-spi.h>

#include "attack_fixture.h"
#include "platform/navigation/nav_mesh_agent.h"

namespace ai_test {
namespace {

// The detector itself: it must fire on the two stalls it names, and only after 30 s.
TEST_F(AttackTest, TheStallDetectorCatchesAWalkInPlace) {
    TarvixAI& agent = Attacker({-5, 0, -5});
    MakeTarget({-5, 0, 7});
    DetectStalls().Watch(agent);
    ASSERT_TRUE(RunUntil([&] { return agent.state == State::attack; }, 2.0f));
    // A navigation agent that ignores moves: MoveTo plays the run and goes nowhere.
    agent.GetComponent<engine::NavMeshAgent>()->SetEnabled(false);
    RunUntil([] { return false; }, 29.0f);
    EXPECT_EQ(stalls->stalls(), 0);
    EXPECT_NONFATAL_FAILURE(RunUntil([] { return false; }, 3.0f), "walks in place");
}

TEST_F(AttackTest, TheStallDetectorCatchesAHeldTurn) {
    TarvixAI& agent = Attacker({18, 0, 0}, 90.0f);
    Of(agent).ranged = true;
    GameObject& target = MakeTarget({31, 0, 0});
    Manager(target, 100.0f);  // a turn handed back only after 100 s
    DetectStalls().Watch(agent);
    ASSERT_TRUE(RunUntil([&] { return agent.enemyToAttack.get() == &target; }, 2.0f));
    Run(2);
    agent.Attack();  // out of range on the island: the turn cannot be used
    EXPECT_NONFATAL_FAILURE(RunUntil([] { return false; }, 32.0f), "holds its attack turn");
}

}  // namespace
}  // namespace ai_test
