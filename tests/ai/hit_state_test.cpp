#include "ai/core/hit_state_behaviour.h"

#include <set>

#include "ai/core/tarvix_ai_ragdoll_data.h"
#include "ai/register/register_ai_components.h"
#include "ai_fixture.h"
#include "content/register_content.h"
#include "platform/audio/audio.h"

namespace ai_test {
namespace {

using TarvixAISpace::HitStateBehaviour;
using RagdollState = HitStateBehaviour::RagdollState;

// A started agent in `alert` with the hit behaviour and probes in the slots it may go to.
class HitStateTest : public AiTest {
  protected:
    HitStateTest() : agent(MakeAgent({-5, 0, -5})) {
        agent.useAlertStateOnAwake = true;
        hit = &agent.gameObject().AddComponent<HitStateBehaviour>();
        hit->hitAnims = {{"TurnLeft", 1.0f}};
        agent.hitStateBehaviour = hit;
        agent.alertStateBehaviour = &agent.gameObject().AddComponent<ProbeBehaviour>();
        agent.attackStateBehaviour = &agent.gameObject().AddComponent<ProbeBehaviour>();
        agent.goingToCoverBehaviour = &agent.gameObject().AddComponent<ProbeBehaviour>();
        Run(1);
    }
    // Seconds until the agent leaves `hit`, or -1 within the limit.
    float SecondsInHit(float limit) {
        for (int frame = 0; frame < static_cast<int>(limit * 60.0f); ++frame) {
            if (agent.state != State::hit) {
                return frame / 60.0f;
            }
            Run(1);
        }
        return -1.0f;
    }

    TarvixAI& agent;
    HitStateBehaviour* hit = nullptr;
};

TEST_F(HitStateTest, HitsCloserThanTheGapKeepTheReactionAndRestartTheStay) {
    hit->hitAnimGap = 0.3f;
    agent.Hit(nullptr, false);
    Run(1);
    EXPECT_EQ(CurrentAnim(agent), "TurnLeft");
    for (int i = 0; i < 2; ++i) {
        agent.GetComponent<engine::Animator>()->Play("Idle");
        RunSeconds(0.1f);
        agent.Hit(nullptr, false);
        Run(1);
        EXPECT_EQ(CurrentAnim(agent), "Idle") << "hit " << i + 2;  // no restart within the gap
    }
    RunSeconds(0.4f);
    agent.Hit(nullptr, false);
    Run(1);
    EXPECT_EQ(CurrentAnim(agent), "TurnLeft");  // past the gap the reaction starts again
    const float left = SecondsInHit(3.0f);
    EXPECT_NEAR(left, 1.0f, 0.05f);        // the stay runs its duration after the last hit
    EXPECT_EQ(agent.state, State::alert);  // nothing known about an attacker
}

TEST_F(HitStateTest, WithoutHitAnimationsItWarnsAndLeavesOnTheNextFrame) {
    hit->hitAnims.clear();
    engine::LogCapture log;
    agent.Hit(nullptr, false);
    Run(2);
    EXPECT_TRUE(log.Contains("No hit animations added.", engine::LogLevel::Warning));
    EXPECT_NE(agent.state, State::hit);
}

TEST_F(HitStateTest, TheFinishReturnsToTheStateThatSuitsWhatTheAgentKnows) {
    GameObject& attacker = MakeTarget({-5, 0, 0});
    GameObject& known = MakeTarget({-8, 0, 0});
    struct Case {
        const char* name;
        bool inCover, fleeing;
        GameObject* hitBy;
        GameObject* enemy;
        State expected;
    };
    const Case cases[] = {
        {"hit in cover", true, false, &attacker, nullptr, State::goingToCover},
        {"fleeing", false, true, &attacker, nullptr, State::attack},
        {"attacker known", false, false, &attacker, nullptr, State::attack},
        {"hit by itself", false, false, &agent.gameObject(), nullptr, State::alert},
        {"an enemy but no attacker", false, false, nullptr, &known, State::attack},
        {"nothing known", false, false, nullptr, nullptr, State::alert},
        // SetEnemy keeps the enemy it knows; the finish goes on and attacks that one.
        {"another enemy known", false, false, &attacker, &known, State::attack},
    };
    agent.coverShooterMode = true;
    for (const Case& c : cases) {
        agent.ChangeState("alert");
        agent.Hit(nullptr, false);
        ASSERT_EQ(agent.state, State::hit) << c.name;
        agent.hitWhileInCover = c.inCover;
        agent.isFleeing = c.fleeing;
        agent.hitEnemy = c.hitBy;
        agent.enemyToAttack = c.enemy;
        hit->FinishHitState();
        EXPECT_EQ(agent.state, c.expected) << c.name;
        if (c.hitBy == &attacker && !c.enemy && c.expected == State::attack && !c.fleeing) {
            EXPECT_EQ(agent.checkEnemyPosition, attacker.transform().position()) << c.name;
        }
    }
}

// Agents called by a hit agent far from the mesh: the normal one comes to look where the hit
// agent is, the reeling and the dead ones are left alone.
TEST_F(HitStateTest, CallingOthersSkipsHitAndDeadAgentsAndNeverSendsThemToTheOrigin) {
    TarvixAI& near = MakeAgent({-9, 0, -8});
    TarvixAI& reeling = MakeAgent({-11, 0, -8});
    TarvixAI& dead = MakeAgent({-10, 0, -12});
    for (TarvixAI* other : {&near, &reeling, &dead}) {
        other->useNormalStateOnAwake = true;
        other->normalStateBehaviour = &other->gameObject().AddComponent<ProbeBehaviour>();
        other->alertStateBehaviour = &other->gameObject().AddComponent<ProbeBehaviour>();
        other->hitStateBehaviour = &other->gameObject().AddComponent<ProbeBehaviour>();
    }
    Run(1);
    reeling.Hit(nullptr, false);
    dead.SetState(State::death);
    // High above the raised box, with no mesh within reach of a random point.
    agent.navmeshAgent->SetEnabled(false);
    agent.transform().SetPosition({-10, 30, -10});
    hit->agentLayersToCall = engine::LayerMask::Of(kAgentLayer);
    hit->callOthersRadius = 40.0f;
    hit->CallOthers();

    EXPECT_EQ(near.state, State::alert);
    EXPECT_TRUE(near.movedToLocation);
    EXPECT_NE(near.endDestination, Vector3::zero());
    EXPECT_LT(Flat(near.endDestination, {-10, 0, -10}), 1.5f);
    EXPECT_EQ(reeling.state, State::hit);
    EXPECT_EQ(dead.state, State::death);

    GameObject& attacker = MakeTarget({-5, 0, 0});
    near.ChangeState("normal");
    agent.hitEnemy = &attacker;
    hit->CallOthers();
    EXPECT_EQ(near.state, State::attack);  // told who hit
}

TEST(HitStateHelpers, OppositeHorizontalDirectionsTurnAboutWorldUp) {
    for (const Vector3& from : {Vector3(1, 0, 0), Vector3(0, 0, 1), Vector3(0.6f, 0, -0.8f)}) {
        const Quaternion turn = TarvixAISpace::UprightFromToRotation(from, -from);
        EXPECT_EQ(turn * from, -from);
        EXPECT_EQ(turn * Vector3::up(), Vector3::up());  // never flips the body over
    }
    const Quaternion quarter = TarvixAISpace::UprightFromToRotation({0, 0, 1}, {1, 0, 0});
    EXPECT_EQ(quarter * Vector3(0, 0, 1), Vector3(1, 0, 0));
}

// The game's agent on the humanoid ragdoll, with the hit behaviour and the humanoid's stand-up
// clips. The floor is flat; a 30 degree ramp rises along +z at x 6..14.
class KnockOutTest : public AiTest {
  protected:
    KnockOutTest() {
        engine::RegisterPhysicsComponents();
        engine::RegisterNavigationComponents();
        engine::RegisterAnimationComponents();
        engine::RegisterAudioComponents();
        RegisterAiComponents();
        content::RegisterAnimationAssets();
        engine::SceneFile::SetDataRoot(AI_TEST_DATA_DIR);
        GameObject& ramp = Box("Ramp", {10, 2.5f, 5}, {8, 0.5f, 10});
        ramp.transform().SetRotation(Quaternion::Euler(-30, 0, 0));
        EXPECT_TRUE(nav->BakeFromScene(scene));
    }

    TarvixAI& Agent(const Vector3& position, float yaw) {
        auto agentTemplate = engine::Template::FromFile("templates/agent.json");
        GameObject* object =
            agentTemplate->Instantiate(scene, position, Quaternion::Euler(0, yaw, 0));
        TarvixAI& agent = *object->GetComponent<TarvixAI>();
        hit = &agent.hitStateBehaviour.As<HitStateBehaviour>().Require();
        EXPECT_EQ(hit->hipBone.get(), agent.hipBone.get());
        EXPECT_EQ(hit->faceUpStandClipName, "Stand Up Face Up");
        EXPECT_EQ(hit->faceDownStandClipName, "Stand Up Face Down");
        hit->knockOutDuration = 1.0f;
        return agent;
    }

    HitStateBehaviour* hit = nullptr;
};

TEST_F(KnockOutTest, KnockedOutOnFlatAndSlopedGroundItLiesStillStandsUpAndWalksAgain) {
    struct Case {
        const char* name;
        Vector3 position;
        float push;      // along the agent's forward, newton seconds on the hip
        Vector3 walkTo;  // a floor point on the same side of the wall
    };
    const Case cases[] = {
        {"flat, pushed back", {-5, 0, -5}, -40.0f, {-8, 0, 2}},
        {"flat, pushed forward", {-5, 0, -5}, 40.0f, {-8, 0, 2}},
        {"slope, pushed back hard", {10, 2.7f, 5}, -100.0f, {12, 0, -6}},
        {"slope, pushed forward", {10, 2.7f, 5}, 40.0f, {12, 0, -6}},
    };
    std::set<bool> facesUp;  // how the ragdolls came to lie
    for (const Case& c : cases) {
        TarvixAI& agent = Agent(c.position, 90.0f);
        hit->knockOutForce = {0, 0, c.push};
        Run(30);
        agent.KnockOut(nullptr, false);
        Run(1);
        ASSERT_EQ(agent.state, State::hit) << c.name;
        EXPECT_EQ(hit->ragdollState, RagdollState::Ragdoll) << c.name;
        EXPECT_FALSE(agent.GetComponent<engine::Animator>()->enabled()) << c.name;

        int frames = 0;
        while (hit->ragdollState == RagdollState::Ragdoll && frames++ < 60 * 8) {
            Run(1);
        }
        ASSERT_EQ(hit->ragdollState, RagdollState::ResettingBones) << c.name << ": never still";
        EXPECT_TRUE(hit->IsRagdollSleeping()) << c.name;
        Run(1);  // the first blend frame chooses the clip by the hip's facing
        const bool faceUp = hit->facePos > 0.0f;
        facesUp.insert(faceUp);
        EXPECT_EQ(hit->currGetUpAnim,
                  faceUp ? hit->faceUpStandClipName : hit->faceDownStandClipName)
            << c.name;
        while (agent.state == State::hit && frames++ < 60 * 12) {
            Run(1);
        }
        EXPECT_EQ(agent.state, State::alert) << c.name << ": did not get up in time";
        EXPECT_TRUE(agent.GetComponent<engine::Animator>()->enabled()) << c.name;
        EXPECT_TRUE(agent.capsuleCollider->enabled()) << c.name;

        const Vector3 risen = agent.transform().position();
        agent.MoveToLocation(c.walkTo, false);
        RunSeconds(3.0f);
        EXPECT_GT(Flat(agent.transform().position(), risen), 1.0f) << c.name << ": not walking";
        EXPECT_TRUE(agent.IsPointOnNavMesh(agent.transform().position(), 0.15f)) << c.name;
        scene.Destroy(agent.gameObject());
        Run(1);
    }
    EXPECT_EQ(facesUp.size(), 2u);  // it got up from its back and from its front
}

// No stand-up clips named, no hip bone and a blend of no length: the agent still gets up at
// once from the lying pose into its recorded bone poses, never folding them onto the origin.
TEST_F(KnockOutTest, WithoutClipsOrHipItBlendsIntoTheRecordedPoseAndGetsUp) {
    TarvixAI& agent = Agent({-5, 0, -5}, 0.0f);
    hit->faceUpStandClipName.clear();
    hit->faceDownStandClipName.clear();
    hit->hipBone.Reset();
    hit->ragdollToStandSpeed = 0.0f;
    Run(30);
    agent.KnockOut(nullptr, false);
    int frames = 0;
    while (hit->ragdollState != RagdollState::ResettingBones && frames++ < 60 * 8) {
        Run(1);
    }
    ASSERT_EQ(hit->ragdollState, RagdollState::ResettingBones);
    hit->ResettingBonesBehaviour();
    EXPECT_EQ(hit->ragdollState, RagdollState::StandingUp);  // the blend was done at once
    for (const engine::Handle<engine::Transform>& bone : hit->bones) {
        const auto* data = bone->gameObject().GetComponent<TarvixAISpace::TarvixAIRagdollData>();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(bone->localPosition(), data->originalPos) << bone->gameObject().name();
    }
    while (agent.state == State::hit && frames++ < 60 * 12) {
        Run(1);
    }
    EXPECT_EQ(agent.state, State::alert);
}

}  // namespace
}  // namespace ai_test
