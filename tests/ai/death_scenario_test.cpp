#include "ai/register/register_ai_components.h"
#include "ai_fixture.h"
#include "content/register_content.h"
#include "platform/audio/audio.h"
#include "stall_detector.h"

namespace ai_test {
namespace {

// The game's agent, killed as a ragdoll while it patrols the level.
class DeathScenarioTest : public AiTest {
  protected:
    DeathScenarioTest() {
        engine::RegisterPhysicsComponents();
        engine::RegisterNavigationComponents();
        engine::RegisterAnimationComponents();
        engine::RegisterAudioComponents();
        RegisterAiComponents();
        content::RegisterAnimationAssets();
        engine::SceneFile::SetDataRoot(AI_TEST_DATA_DIR);
    }
    void TearDown() override { EXPECT_EQ(stalls.stalls(), 0); }

    // Every frame is watched by the stall detector.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            AiTest::Run(1);
            stalls.Check();
        }
    }
    void RunSeconds(float seconds) { Run(static_cast<int>(seconds * 60.0f + 0.5f)); }

    StallDetector stalls{{"Walk", "Run", "AlertWalk", "Alert Walk"}};
};

// Bones joined by the ragdoll and their distance when standing: the body stays in one piece
// when every pair keeps that distance.
struct Joined {
    engine::Transform* child;
    engine::Transform* parent;
    float rest;
};

TEST_F(DeathScenarioTest, AKilledAgentLiesStillInOnePieceAndIsDestroyedLater) {
    auto agentTemplate = engine::Template::FromFile("templates/agent.json");
    ASSERT_TRUE(agentTemplate);
    GameObject* object = agentTemplate->Instantiate(scene, {-5, 0, -5}, Quaternion::identity());
    TarvixAI& agent = *object->GetComponent<TarvixAI>();
    stalls.Watch(agent);
    agent.destroyOnDeath = true;
    agent.timeBeforeDestroy = 10.0f;
    agent.deathRagdollForce = {0, 0, -40};  // a shot from the front throws it back
    engine::Handle<GameObject> body(object);
    RunSeconds(2.0f);  // patrolling

    std::vector<Joined> joints;
    for (const auto& collider : agent.GetRagdollColliders()) {
        if (auto* joint = collider->GetComponent<engine::CharacterJoint>()) {
            engine::Transform& parent = joint->connectedBody->transform();
            joints.push_back(
                {&collider->transform(), &parent,
                 engine::Vector3::Distance(collider->transform().position(), parent.position())});
        }
    }
    ASSERT_EQ(joints.size(), 10u);

    agent.Death(false, nullptr, false);
    float still = -1.0f;  // seconds after death when every bone body sleeps
    // It must be at rest before it is destroyed.
    for (int frame = 1; frame < 10 * 60 - 3; ++frame) {
        Run(1);
        for (const Joined& j : joints) {
            ASSERT_NEAR(engine::Vector3::Distance(j.child->position(), j.parent->position()),
                        j.rest, 0.08f)
                << j.child->gameObject().name() << " frame " << frame;
        }
        bool asleep = true;
        for (const auto& collider : agent.GetRagdollColliders()) {
            asleep &= collider->GetComponent<engine::Rigidbody>()->IsSleeping();
            ASSERT_GT(collider->transform().position().y, -0.05f) << "fell through the floor";
        }
        if (asleep) {
            still = frame / 60.0f;
            break;
        }
    }
    ASSERT_GT(still, 0.0f) << "the body never came to rest";
    EXPECT_LT(agent.hipBone->position().y, 0.4f);  // lying, not standing
    RunSeconds(10.0f - still - 0.1f);
    EXPECT_TRUE(body);
    RunSeconds(0.2f);
    EXPECT_FALSE(body);
}

}  // namespace
}  // namespace ai_test
