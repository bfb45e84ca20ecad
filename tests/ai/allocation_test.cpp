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

// Starts or stops counting from its own update: created before and after the agents, two of
// them bracket the agents' updates within the scene's frame.
class CountingMark : public engine::Component {
    SANDBOX_COMPONENT(CountingMark, engine::Component)

  public:
    void OnUpdate() override { testsupport::countingAllocations = startsCounting; }
    bool startsCounting = false;
};

// Agents walking to waypoints on the far side of a wall recompute their path every frame and
// walk it corner by corner; none of those frames allocates once buffers have grown (a pause
// at a waypoint starts a routine, which does: the walks here end before the first arrival).
TEST_F(AiTest, AgentsWalkingPathsAroundAWallDoNotAllocate) {
    CountingMark& before = scene.CreateObject("Before").AddComponent<CountingMark>();
    std::vector<TarvixAI*> agents;
    for (float z : {-2.0f, 2.0f}) {
        TarvixAI& agent = MakeAgent({-5, 0, z});
        agent.useNormalStateOnAwake = true;
        agent.waypoints.randomize = false;
        agent.waypoints.loop = true;
        agent.waypoints.waypoints = {{5, 0, z}, {-5, 0, z}};
        AddPatrol<TarvixAISpace::NormalStateBehaviour>(agent).idleTime = {0.1f, 0.1f};
        agents.push_back(&agent);
    }
    scene.CreateObject("After").AddComponent<CountingMark>();
    RunSeconds(1.0f);
    size_t longestPath = 0;
    testsupport::allocationCount = 0;
    before.startsCounting = true;
    for (int frame = 0; frame < 360; ++frame) {
        Run(1);
        for (const TarvixAI* agent : agents) {
            longestPath = std::max(longestPath, agent->cornersLeft());
        }
    }
    testsupport::countingAllocations = false;
    EXPECT_EQ(testsupport::allocationCount, 0);
    EXPECT_GE(longestPath, 2u);  // the walks went round the wall's end
}

}  // namespace
}  // namespace ai_test
