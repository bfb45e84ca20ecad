/*
 * Exercises an agent's ragdoll switch, its death, its removal or revival, and its registration for
 * culling. Each test builds agents with RagdollAgent, adjusts their fields where needed and runs
 * one frame before it acts, so the agents start up with their final settings. The test then calls
 * the switch or a death directly. Changes due within the call are read at once, while delays and
 * physics are read after a counted stretch of frames. RagdollSolid tells a limp body from an
 * animated one.
 */
#include <cmath>

#include "ai/core/tarvix_ai_distance_culling.h"
#include "ai/core/tarvix_ai_ragdoll_data.h"
#include "ai_fixture.h"
#include "platform/audio/audio.h"

namespace ai_test {
namespace {

using engine::Humanoid::Bone;
using TarvixAISpace::TarvixAIRagdollData;

// Agents with the humanoid skeleton and its ragdoll under them, a "Death" animation state,
// and the agents' own layer as the layer called on death.
class DeathTest : public AiTest {
  protected:
    DeathTest() { controller->AddState(0, "Death", nullptr); }

    // Builds on the fixture's agent by swapping its single bone for a full skeleton with an
    // animated ragdoll. It runs no frame itself, so a test can still change fields such as
    // useRagdoll or hipBone before the agent's first update.
    TarvixAI& RagdollAgent(const Vector3& position, float yaw = 0.0f) {
        TarvixAI& agent = MakeAgent(position, yaw);
        // The fixture's single bone would stay as a static obstacle inside the falling body.
        scene.DestroyImmediate(agent.transform().Find("Spine")->gameObject());
        GameObject& skeleton = engine::Humanoid::Build(scene, "Skeleton", &agent.transform());
        engine::Humanoid::AddRagdoll(skeleton, engine::Humanoid::RagdollMode::Animated);
        // The bones leave the agents' layer because agentLayersToDeathCall below holds that layer
        // alone; a death call should find agents, not the parts of their bodies.
        for (engine::Transform* bone : skeleton.GetComponentsInChildren<engine::Transform>()) {
            bone->gameObject().SetLayer(kRagdollLayer);
        }
        agent.hipBone = skeleton.transform().Find(engine::Humanoid::BonePath(Bone::Hips));
        agent.useRagdoll = true;
        agent.useNormalStateOnAwake = true;
        agent.deathAnim = "Death";
        agent.agentLayersToDeathCall = engine::LayerMask::Of(kAgentLayer);
        agent.vision.pulseRate = 1000000;  // these tests set enemies by hand
        return agent;
    }
    static engine::Transform& Hips(TarvixAI& agent) { return *agent.hipBone; }
    // True when no bone collider is a trigger. One remaining trigger makes it false, so a
    // half-switched body does not count as limp, and an agent with no collected bones gives false
    // too instead of passing for lack of anything to check.
    static bool RagdollSolid(TarvixAI& agent) {
        for (const auto& collider : agent.GetRagdollColliders()) {
            if (collider->isTrigger) {
                return false;
            }
        }
        return !agent.GetRagdollColliders().empty();
    }
    // Until every bone body sleeps, at most `seconds`.
    void RunUntilAsleep(TarvixAI& agent, float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0f); ++frame) {
            bool asleep = true;
            for (const auto& collider : agent.GetRagdollColliders()) {
                asleep &= collider->GetComponent<engine::Rigidbody>()->IsSleeping();
            }
            if (asleep) {
                return;
            }
            Run(1);
        }
    }
};

// ---- The ragdoll switch.

TEST_F(DeathTest, CollectingMakesTheBonesAnimatedTriggersAndRecordsTheirPoseOnce) {
    TarvixAI& agent = RagdollAgent({-5, 0, -5});
    Run(1);
    const auto& colliders = agent.GetRagdollColliders();
    ASSERT_EQ(colliders.size(), engine::Humanoid::RagdollParts().size());
    for (const auto& collider : colliders) {
        // The agent's own object must stay out of the list: the switch makes the listed colliders
        // solid just when it turns the agent's capsule off.
        EXPECT_NE(&collider->gameObject(), &agent.gameObject());
        EXPECT_TRUE(collider->isTrigger);
        EXPECT_TRUE(collider->GetComponent<engine::Rigidbody>()->isKinematic);
        const auto* data = collider->GetComponent<TarvixAIRagdollData>();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->originalPos, collider->transform().localPosition());
    }
    const auto bones = agent.GetRagdollTransforms();  // collects again: nothing is added
    ASSERT_EQ(bones.size(), colliders.size());
    // The hips have to come first in the collected order.
    EXPECT_EQ(bones.front().get(), agent.hipBone.get());
    EXPECT_EQ(Hips(agent).gameObject().GetComponents<TarvixAIRagdollData>().size(), 1u);
}

TEST_F(DeathTest, EnableAndDisableRagdollSwitchPhysicsAnimatorAndCapsule) {
    TarvixAI& agent = RagdollAgent({-5, 0, -5});
    Run(1);
    auto* animator = agent.GetComponent<engine::Animator>();
    // Called without a death, so the changes below come from the switch alone and the agent's
    // state plays no part.
    agent.EnableRagdoll();
    EXPECT_FALSE(agent.capsuleCollider->enabled());
    EXPECT_FALSE(animator->enabled());
    EXPECT_TRUE(RagdollSolid(agent));
    RunSeconds(2.0f);
    const Vector3 lying = Hips(agent).position();
    EXPECT_LT(lying.y, 0.8f);  // standing, the hips are 0.95 m up

    agent.DisableRagdoll(false);
    EXPECT_TRUE(agent.capsuleCollider->enabled());
    EXPECT_TRUE(animator->enabled());
    for (const auto& collider : agent.GetRagdollColliders()) {
        const auto* body = collider->GetComponent<engine::Rigidbody>();
        EXPECT_TRUE(collider->isTrigger);
        EXPECT_TRUE(body->isKinematic);
        EXPECT_EQ(body->velocity(), Vector3::zero());
    }
    // The comparison after these ten frames is exact, so neither leftover velocity nor the
    // animator, which is on again, may shift the hips at all.
    Run(10);
    EXPECT_EQ(Hips(agent).position(), lying);  // without reset the bones stay where they lay
}

// ---- Death.

TEST_F(DeathTest, DeathCallsTheAgentsInRangeAfterTheKillerButLeavesTheAttackerAlone) {
    TarvixAI& dead = RagdollAgent({-10, 0, -10});
    TarvixAI& left = MakeAgent({-13, 0, -10});
    TarvixAI& right = MakeAgent({-10, 0, -4});
    TarvixAI& attacker = MakeAgent({-7, 0, -10});
    TarvixAI& far = MakeAgent({-10, 0, 5});
    GameObject& player = MakeTarget({-15, 0, -15});
    // These four do not come from RagdollAgent and need its settings repeated. With vision pulses
    // this rare, an agent that reaches the attack state got there by the death call and not by
    // seeing the player itself.
    for (TarvixAI* agent : {&left, &right, &attacker, &far}) {
        agent->useNormalStateOnAwake = true;
        agent->vision.pulseRate = 1000000;
    }
    Run(1);
    // The attacker stands 3 m from the body, as near as the left agent, so its state and not its
    // distance must be what keeps it out of the call.
    attacker.SetState(State::attack);
    const Vector3 attackerCheck = attacker.checkEnemyPosition;
    dead.Death(true, &player, false);
    EXPECT_EQ(dead.state, State::death);
    for (TarvixAI* called : {&left, &right}) {
        EXPECT_EQ(called->state, State::attack);
        // A random mesh point about the killer: up to two body heights, then one to the mesh.
        EXPECT_LE(Flat(called->checkEnemyPosition, player.transform().position()), 6.0f);
    }
    EXPECT_EQ(attacker.checkEnemyPosition, attackerCheck);
    EXPECT_EQ(far.state, State::normal);  // 15 m away, outside the 10 m call
}

TEST_F(DeathTest, DeathWithoutAKillerSendsTheOthersToTheBody) {
    TarvixAI& dead = RagdollAgent({-10, 0, -10});
    TarvixAI& other = MakeAgent({-13, 0, -10});
    other.useNormalStateOnAwake = true;
    Run(1);
    dead.Death(true, nullptr, false);
    EXPECT_EQ(other.state, State::attack);
    // A point left at the origin would be about 14.1 m from the body and fail here. The other
    // agent itself stands only 3 m from the body, so its own position would pass; the next check
    // rules that out by asking for a point at least 0.5 m away from it.
    EXPECT_LE(Flat(other.checkEnemyPosition, {-10, 0, -10}), 6.0f);
    EXPECT_GE(Flat(other.checkEnemyPosition, {-13, 0, -10}), 0.5f);
}

TEST_F(DeathTest, DeathStopsTheAgentAndIsRefusedTwiceOrWhenDisabled) {
    TarvixAI& agent = RagdollAgent({-5, 0, -5});
    auto& probe = agent.gameObject().AddComponent<ProbeBehaviour>();
    // The probe stands in for the normal state's behaviour, to show that death switches off the
    // behaviour of the state being left.
    agent.normalStateBehaviour = &probe;
    int events = 0;
    agent.deathEvent.AddListener([&events] { ++events; });
    Run(1);
    agent.enemyToAttack = MakeTarget({0, 0, 5});
    agent.Death(false, nullptr, false);
    EXPECT_EQ(agent.state, State::death);
    EXPECT_FALSE(probe.enabled());
    EXPECT_FALSE(agent.enemyToAttack);
    EXPECT_FALSE(agent.navmeshAgent->enabled());
    EXPECT_FALSE(agent.enabled());  // without destroyOnDeath the body stays, the agent off
    EXPECT_TRUE(RagdollSolid(agent));
    agent.Death(false, nullptr, false);
    EXPECT_EQ(events, 1);

    TarvixAI& off = RagdollAgent({5, 0, -5});
    Run(1);
    // The agent above was both dead and disabled at its second call. This one is alive, so being
    // disabled is the one reason left for refusing both kinds of death, and its state has to stay
    // normal.
    off.SetEnabled(false);
    off.Death(false, nullptr, false);
    off.DeathDoll(0.5f, false, nullptr);
    EXPECT_EQ(off.state, State::normal);
}

TEST_F(DeathTest, DeathDollPlaysTheAnimationAndGoesLimpLaterIgnoringASecondCall) {
    TarvixAI& agent = RagdollAgent({-5, 0, -5});
    Run(1);
    agent.DeathDoll(0.5f, false, nullptr);
    EXPECT_EQ(agent.state, State::death);
    EXPECT_EQ(CurrentAnim(agent), "Death");
    agent.DeathDoll(0.1f, false, nullptr);  // ignored: already dead
    // The first call asked for 0.5 s. At 0.45 s the bones must still be triggers; had the second
    // call's 0.1 s been taken over, they would be solid by now. At 0.55 s the delay has passed,
    // and only then is the agent switched off.
    RunSeconds(0.45f);
    EXPECT_FALSE(RagdollSolid(agent));
    EXPECT_TRUE(agent.enabled());
    RunSeconds(0.1f);
    EXPECT_TRUE(RagdollSolid(agent));
    EXPECT_FALSE(agent.enabled());
}

TEST_F(DeathTest, ADeathAnimationIsPlayedUnlessTheAgentIsKnockedOut) {
    for (bool knockedOut : {false, true}) {
        TarvixAI& agent = RagdollAgent({knockedOut ? 5.0f : -5.0f, 0, -5});
        agent.useRagdoll = false;
        Run(1);
        if (knockedOut) {
            agent.KnockOut(nullptr, false);  // no hit behaviour: the register stays at 1
            // With useRagdoll off, the body is made limp by hand. Death must then leave it limp,
            // play no animation over it and bring the register back from 1 to 0.
            agent.EnableRagdoll();
        }
        agent.Death(false, nullptr, false);
        EXPECT_EQ(CurrentAnim(agent) == "Death", !knockedOut) << knockedOut;
        EXPECT_EQ(RagdollSolid(agent), knockedOut) << knockedOut;
        EXPECT_EQ(agent.knockOutRegister, 0);
    }
}

TEST_F(DeathTest, TheRagdollDeathPushesTheHipAndWarnsWhenTheHipHasNoBody) {
    TarvixAI& pushed = RagdollAgent({-5, 0, -5}, 90.0f);
    pushed.deathRagdollForce = {0, 0, 120};  // forward in the agent's axes: world +x
    TarvixAI& bare = RagdollAgent({5, 0, -5});
    // The skeleton's root object carries no Rigidbody, unlike the hips below it.
    bare.hipBone = bare.transform().Find("Skeleton");
    Run(1);
    engine::LogCapture log;
    pushed.Death(false, nullptr, false);
    // No frame runs between the death and this check, so the push has to show in the hip's
    // velocity as soon as Death returns.
    EXPECT_GT(Hips(pushed).GetComponent<engine::Rigidbody>()->velocity().x, 5.0f);
    bare.Death(false, nullptr, false);
    EXPECT_TRUE(log.Contains(
        "The set hip bone doesn't have a Rigidbody component. No force will be applied.",
        engine::LogLevel::Warning));
    // A hip without a body costs the agent only the push; the rest of the ragdoll still goes limp.
    EXPECT_TRUE(RagdollSolid(bare));
}

// The missing-asset warning is written even though no death audio was asked for.
TEST_F(DeathTest, TheEmptyAudioWarningComesEvenWithDeathAudioOff) {
    TarvixAI& agent = RagdollAgent({-5, 0, -5});
    agent.warnEmptyAudio = true;
    Run(1);
    // Capturing starts after the first frame, so a warning logged while the agent was still
    // patrolling cannot satisfy the check.
    engine::LogCapture log;
    agent.Death(false, nullptr, false);
    EXPECT_TRUE(
        log.Contains("A behaviour checked for an audio scriptable to play an audio but "
                     "the property was empty.",
                     engine::LogLevel::Warning));
}

// ---- Destruction and revival.

TEST_F(DeathTest, TheBodyIsDestroyedAfterTimeBeforeDestroyUnlessRevived) {
    TarvixAI& doomed = RagdollAgent({-5, 0, -5});
    TarvixAI& revived = RagdollAgent({5, 0, -5});
    for (TarvixAI* agent : {&doomed, &revived}) {
        agent->destroyOnDeath = true;
        agent->timeBeforeDestroy = 5.0f;
    }
    Run(1);
    // Handles are needed because the references dangle once their agents are destroyed, while a
    // handle can still be asked whether its object exists.
    engine::Handle<GameObject> doomedObject(&doomed.gameObject());
    engine::Handle<GameObject> revivedObject(&revived.gameObject());
    doomed.Death(false, nullptr, false);
    revived.Death(false, nullptr, false);
    EXPECT_TRUE(doomed.enabled());  // destroyed later instead of disabled
    // Both agents die at 0 s with 5 s to live. One is revived at 2 s; the other must still exist
    // at 4.9 s and be gone at 5.1 s. The last check comes at 10.1 s, past the revived agent's old
    // deadline and also past 7 s, where a countdown restarted at its revival would end.
    RunSeconds(2.0f);
    revived.ChangeState("alert");
    EXPECT_EQ(revived.state, State::alert);
    RunSeconds(2.9f);
    EXPECT_TRUE(doomedObject);
    RunSeconds(0.2f);
    EXPECT_FALSE(doomedObject);
    RunSeconds(5.0f);
    EXPECT_TRUE(revivedObject);
}

TEST_F(DeathTest, RevivalRestoresEveryBoneExactlyAndStandsAtTheRoot) {
    TarvixAI& agent = RagdollAgent({-5, 0, -5});
    agent.deathRagdollForce = {0, 20, 60};
    Run(1);
    // The pose is taken before the death, while the bones are still animated. The later comparison
    // goes by index, so GetRagdollTransforms must give the same order both times.
    std::vector<std::pair<Vector3, Quaternion>> recorded;
    for (const auto& bone : agent.GetRagdollTransforms()) {
        recorded.emplace_back(bone->localPosition(), bone->localRotation());
    }
    agent.Death(false, nullptr, false);
    RunSeconds(2.0f);
    // Makes sure the body was really thrown clear of its root; otherwise the restored pose and
    // position below would prove little.
    EXPECT_GT(Flat(Hips(agent).position(), agent.transform().position()), 0.5f);
    // Death had switched the agent off, as destroyOnDeath is not set here, so the change of state
    // must also turn the agent, its navigation and its capsule back on. The bones are compared
    // before another frame runs, so the pose has to be restored within this call.
    agent.ChangeState("normal");
    EXPECT_EQ(agent.state, State::normal);
    EXPECT_TRUE(agent.enabled());
    EXPECT_TRUE(agent.navmeshAgent->enabled());
    EXPECT_TRUE(agent.capsuleCollider->enabled());
    const auto bones = agent.GetRagdollTransforms();
    for (size_t i = 0; i < bones.size(); ++i) {
        EXPECT_EQ(bones[i]->localPosition(), recorded[i].first) << bones[i]->gameObject().name();
        EXPECT_EQ(bones[i]->localRotation(), recorded[i].second) << bones[i]->gameObject().name();
        EXPECT_TRUE(bones[i]->GetComponent<engine::Collider>()->isTrigger);
    }
    // The agent stands where its root stayed, not where the ragdoll lay.
    Run(5);
    EXPECT_NEAR(Flat(Hips(agent).position(), {-5, 0, -5}), 0.0f, 0.01f);
}

// With root motion the core keeps reading the navigation agent while the dead body waits
// for destruction: the disabled agent answers with its last position and takes no writes.
TEST_F(DeathTest, ADeadRootMotionAgentWaitingForDestructionStaysPut) {
    TarvixAI& agent = RagdollAgent({-5, 0, -5});
    agent.useRootMotion = true;
    agent.useRagdoll = false;
    agent.destroyOnDeath = true;
    Run(1);
    agent.Death(false, nullptr, false);
    const Vector3 next = agent.navmeshAgent->nextPosition();
    // This puts the body 2 m from the navigation agent's last position. After a second it must
    // have kept its own x and z, with only its height matching that position. The second has to be
    // shorter than timeBeforeDestroy, which keeps its default here.
    agent.transform().SetPosition({-3, 0, -5});  // as if the death animation moved the body
    RunSeconds(1.0f);
    EXPECT_EQ(agent.navmeshAgent->nextPosition(), next);
    EXPECT_NEAR(Flat(agent.transform().position(), {-3, 0, -5}), 0.0f, 1e-4f);
    EXPECT_NEAR(agent.transform().position().y, next.y, 1e-4f);
}

// ---- Registration with the culling service.

TEST_F(DeathTest, OnlyPatrollingAgentsStayRegisteredForCulling) {
    GameObject& service = scene.CreateObject("Culling");
    auto& culling = service.AddComponent<TarvixAIDistanceCulling>();
    culling.autoCatchCamera = false;
    TarvixAI& alert = RagdollAgent({-5, 0, -5});
    TarvixAI& engaged = RagdollAgent({5, 0, -5});
    TarvixAI& dying = RagdollAgent({5, 0, 5});
    TarvixAI& unlisted = RagdollAgent({-5, 0, 5});
    for (TarvixAI* agent : {&alert, &engaged, &dying}) {
        agent->distanceCull = true;
    }
    // A dead agent waiting for destruction stays enabled, so its loss of registration below comes
    // from the death and not from being switched off.
    dying.destroyOnDeath = true;
    Run(1);
    for (TarvixAI* agent : {&alert, &engaged, &dying}) {
        EXPECT_TRUE(agent->CheckDistanceCulling());
    }
    EXPECT_FALSE(unlisted.CheckDistanceCulling());
    // No frame runs from here on, so each change of state must update the registration within the
    // call. The engaged agent goes both ways: attack takes it off the list and normal puts it
    // back.
    alert.SetState(State::alert);
    engaged.SetState(State::attack);
    dying.Death(false, nullptr, false);
    EXPECT_TRUE(alert.CheckDistanceCulling());
    EXPECT_FALSE(engaged.CheckDistanceCulling());
    EXPECT_FALSE(dying.CheckDistanceCulling());
    engaged.SetState(State::normal);
    EXPECT_TRUE(engaged.CheckDistanceCulling());
}

}  // namespace
}  // namespace ai_test
