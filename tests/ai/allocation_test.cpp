// Agent frames in steady state must not allocate: count operator new while they run.
#include "ai_fixture.h"
#include "tests/support/allocation_counter.h"

namespace ai_test {
namespace {

// Agents that look every frame at a target with a child collider, in both vision modes, with
// animators reporting root motion to them (which they do not take). Only the agents' own
// updates and their animators are counted: the engine's systems are another matter.
TEST_F(AiTest, AgentUpdatesAndRootMotionReportsDoNotAllocate) {
    GameObject& target = MakeTarget({-5, 0, 0});
    GameObject& arm = scene.CreateObject("Arm", &target.transform());
    arm.SetLayer(kHostileLayer);
    arm.transform().SetLocalPosition({0.4f, 1.2f, 0});
    arm.AddComponent<engine::SphereCollider>().SetRadius(0.15f);
    std::vector<TarvixAI*> agents;
    for (bool multiRay : {false, true}) {
        TarvixAI& agent = MakeAgent({multiRay ? -6.0f : -4.0f, 0, -5});
        agent.useNormalStateOnAwake = true;
        agent.vision.pulseRate = 0;
        agent.vision.multiRayVision = multiRay;
        agent.normalStateBehaviour = &agent.gameObject().AddComponent<ProbeBehaviour>();
        agent.attackStateBehaviour = &agent.gameObject().AddComponent<ProbeBehaviour>();
        agents.push_back(&agent);
    }
    Run(10);  // both agents see the target and attack
    auto frames = [&](int count) {
        for (int frame = 0; frame < count; ++frame) {
            for (TarvixAI* agent : agents) {
                agent->OnUpdate();
                agent->GetComponent<engine::Animator>()->Update(kFrame);
            }
        }
    };
    frames(5);  // reused buffers grow once
    long allocations = 0;
    {
        testsupport::AllocationScope scope;
        frames(120);
        allocations = scope.count();
    }
    EXPECT_EQ(allocations, 0);
    for (TarvixAI* agent : agents) {
        EXPECT_EQ(agent->state, State::attack);
        EXPECT_TRUE(agent->enemyToAttack);
    }
}

}  // namespace
}  // namespace ai_test
