/*
 * Exercises three services that act on agents from outside: a manager on a target that hands out
 * attack turns, a service that switches off agents far from the camera, and an emitter that
 * distracts the agents around it. The agents come from BlindAgent, so their state changes through
 * the service or the test's own calls rather than through sight. Fixture constructors build the
 * scene, and the tests then step frames. Attack turns and culling work in cycles, so a test must
 * let a cycle go by before it checks, while a distraction is checked straight after its trigger.
 */
#include <algorithm>
#include <array>
#include <map>

#include "ai/core/tarvix_ai_distance_culling.h"
#include "ai/core/tarvix_ai_distraction.h"
#include "ai/core/tarvix_ai_enemy_manager.h"
#include "ai_fixture.h"
#include "platform/audio/audio.h"
#include "platform/core/scene_file.h"

namespace ai_test {
namespace {

// Agents that never look (enemies are set by hand) and a "Cull" animation state.
class ServicesTest : public AiTest {
  protected:
    ServicesTest() { controller->AddState(0, "Cull", nullptr); }

    // The huge pulse rate keeps vision from running within a test, so the enemies set by hand are
    // not replaced. Starting in the normal state gives the tests a known state to compare with.
    TarvixAI& BlindAgent(const Vector3& position) {
        TarvixAI& agent = MakeAgent(position);
        agent.useNormalStateOnAwake = true;
        agent.vision.pulseRate = 1000000;
        agent.animToPlayOnCull = "Cull";
        return agent;
    }
};

// ---- Enemy manager.

class EnemyManagerTest : public ServicesTest {
  protected:
    EnemyManagerTest() : target(MakeTarget({0, 0, -15})) {
        manager = &target.AddComponent<TarvixAIEnemyManager>();
        for (int i = 0; i < 3; ++i) {
            agents[i] = &BlindAgent({-8.0f + 3.0f * i, 0, -12});
        }
        // The agents get a frame to start before their enemies are set and they are listed.
        Run(1);
        for (TarvixAI* agent : agents) {
            agent->enemyToAttack = &target;
            manager->AddEnemy(*agent);
        }
        manager->AddEnemy(*agents[0]);  // listed once
    }
    // Null entries are skipped because a test clears the pointer of an agent it has destroyed.
    int Attacking() const {
        return static_cast<int>(std::count_if(agents.begin(), agents.end(),
                                              [](TarvixAI* a) { return a && a->isAttacking; }));
    }

    GameObject& target;
    TarvixAIEnemyManager* manager = nullptr;
    std::array<TarvixAI*, 3> agents{};
};

// The attack timer is left at its default, and the checks at 4.9 s and 5.1 s bracket the first
// grant at about 5 s. The check at 10.1 s falls after a second cycle, where the running attack
// must block another grant. Once it is stopped, the cycle ending by 15.1 s grants one again.
TEST_F(EnemyManagerTest, GrantsOneAttackAtATimeEveryAttackTimer) {
    EXPECT_EQ(manager->enemiesScheduled.size(), 3u);
    RunSeconds(4.9f);
    EXPECT_EQ(Attacking(), 0);
    RunSeconds(0.2f);
    ASSERT_EQ(Attacking(), 1);
    // The agent that received the turn is expected at the front of the list, whichever of the
    // three it is.
    TarvixAI* first = manager->enemiesScheduled.front().get();
    EXPECT_TRUE(first->isAttacking);
    EXPECT_EQ(first->state, State::attack);
    RunSeconds(5.0f);
    EXPECT_EQ(Attacking(), 1) << "a second grant while the first attack runs";
    first->StopAttack();
    RunSeconds(5.0f);
    EXPECT_EQ(Attacking(), 1);
}

TEST_F(EnemyManagerTest, AnAgentDestroyedMidCycleIsDroppedAndTheOthersStillTakeTurns) {
    RunSeconds(2.0f);
    scene.Destroy(agents[1]->gameObject());
    // The raw pointer would dangle after the destruction, and both Attacking and the loop below
    // test for null.
    agents[1] = nullptr;
    // This brings the total to 5.2 s, just past the first grant, so the removal happened in the
    // middle of that cycle.
    RunSeconds(3.2f);
    EXPECT_EQ(manager->enemiesScheduled.size(), 2u);
    ASSERT_EQ(Attacking(), 1);
    // The shuffle decides who attacks, so both survivors are stopped to free the turn.
    for (TarvixAI* agent : agents) {
        if (agent) {
            agent->StopAttack();
        }
    }
    RunSeconds(5.0f);
    EXPECT_EQ(Attacking(), 1);
}

// The clean-up moves on after a removal: an entry sliding into the freed slot waits a cycle.
TEST_F(EnemyManagerTest, StaleEntriesLeaveAtTheNextCycleOrTheOneAfter) {
    // With calling off no attack is granted, but the clean-up still runs each cycle and the list
    // keeps its order, which the index checks below depend on.
    manager->callEnemies = false;
    GameObject& other = MakeTarget({10, 0, 10});
    agents[0]->enemyToAttack = &other;
    agents[1]->enemyToAttack = nullptr;
    RunSeconds(5.1f);
    ASSERT_EQ(manager->enemiesScheduled.size(), 2u);
    // From the list 0, 1, 2 the clean-up removes agent 0 and moves on to index 1. Agent 1 has slid
    // into index 0 and is passed over, though it has no enemy either.
    EXPECT_EQ(manager->enemiesScheduled[0].get(), agents[1]);
    agents[2]->SetState(State::death);
    RunSeconds(5.0f);
    ASSERT_EQ(manager->enemiesScheduled.size(), 1u);
    // The same happens again: removing agent 1 moves the dead agent 2 into index 0, so it stays
    // until the third cycle.
    EXPECT_EQ(manager->enemiesScheduled[0].get(), agents[2]);
    RunSeconds(5.0f);
    EXPECT_TRUE(manager->enemiesScheduled.empty());
    EXPECT_EQ(Attacking(), 0);
}

// Three agents have 3! = 6 orders, so 6000 draws should give about 1000 of each. The standard
// deviation is about 29, which puts the tolerance of 150 at roughly five deviations, so a fair
// shuffle hardly ever fails by chance.
TEST_F(EnemyManagerTest, TheShuffleIsUnbiased) {
    std::map<std::array<TarvixAI*, 3>, int> orders;
    for (int draw = 0; draw < 6000; ++draw) {
        manager->Shuffle();
        std::array<TarvixAI*, 3> order{};
        for (int i = 0; i < 3; ++i) {
            order[i] = manager->enemiesScheduled[i].get();
        }
        ++orders[order];
    }
    // An order that never came up has no entry in the map, so the loop below could not notice it.
    ASSERT_EQ(orders.size(), 6u);
    for (const auto& [order, count] : orders) {
        EXPECT_NEAR(count, 1000, 150);
    }
}

// ---- Distance culling.

class CullingTest : public ServicesTest {
  protected:
    // The camera stands at x = -15 and z = 0, so for an agent on the same x the distance is simply
    // its z without the sign. Automatic camera lookup is off, leaving the transform set here in
    // use.
    CullingTest() {
        GameObject& eye = scene.CreateObject("Camera");
        eye.transform().SetPosition({-15, 0, 0});
        culling = &scene.CreateObject("Culling").AddComponent<TarvixAIDistanceCulling>();
        culling->autoCatchCamera = false;
        culling->playerOrCamera = &eye.transform();
    }
    TarvixAI& CulledAgent(const Vector3& position) {
        TarvixAI& agent = BlindAgent(position);
        agent.distanceCull = true;
        agent.hitStateBehaviour = &agent.gameObject().AddComponent<ProbeBehaviour>();
        return agent;
    }
    // One frame more than a cycle, so that a culling pass falls inside the run wherever the frame
    // counter stood.
    void Pass() { Run(culling->cycleFrames + 1); }

    TarvixAIDistanceCulling* culling = nullptr;
};

// The culling distance is left at its default, which 29 m and 31 m bracket. The far agent then
// returns at 19.5 m, well inside that limit.
TEST_F(CullingTest, AFarAgentIsDeactivatedAndComesBackNearPlayingTheCullAnimation) {
    TarvixAI& near = CulledAgent({-15, 0, 29});  // 29 m from the camera
    TarvixAI& far = CulledAgent({-15, 0, -31} /* 31 m */);
    Run(1);
    EXPECT_EQ(culling->agentsList.size(), 2u);
    Pass();
    EXPECT_TRUE(near.gameObject().activeSelf());
    EXPECT_FALSE(far.gameObject().activeSelf());
    EXPECT_TRUE(far.CheckDistanceCulling());  // still registered while culled

    far.transform().SetPosition({-15, 0, -19.5f});
    Pass();
    EXPECT_TRUE(far.gameObject().activeSelf());
    EXPECT_EQ(CurrentAnim(far), "Cull");
    EXPECT_EQ(far.state, State::normal);  // back in the state it left

    scene.Destroy(near.gameObject());  // a destroyed agent leaves the list at the next pass
    Pass();
    EXPECT_EQ(culling->agentsList.size(), 1u);
}

TEST_F(CullingTest, DisablingOnlyFreezesTheAgentWithTheCullAnimationUnlessDead) {
    culling->disableTarvixOnly = true;
    TarvixAI& patrol = CulledAgent({-15, 0, -19});
    TarvixAI& dead = CulledAgent({-5, 0, -19});
    Run(1);
    // Assigning the field bypasses SetState, which can take an agent off the service, as the
    // attack command below does.
    dead.state = State::death;  // dead but listed (a script killed it by hand)
    culling->playerOrCamera->SetPosition({-15, 0, 15});  // 34 m and more away
    Pass();
    // In this mode the game object stays active and only the agent component is disabled.
    for (TarvixAI* agent : {&patrol, &dead}) {
        EXPECT_TRUE(agent->gameObject().activeSelf());
        EXPECT_FALSE(agent->enabled());
    }
    EXPECT_EQ(CurrentAnim(patrol), "Cull");
    EXPECT_NE(CurrentAnim(dead), "Cull");
    culling->playerOrCamera->SetPosition({-15, 0, 0});
    Pass();
    EXPECT_TRUE(patrol.enabled());
}

// A command that engages a culled agent takes it off the service; it must come back with it.
TEST_F(CullingTest, ACulledAgentEngagedByACommandComesBack) {
    TarvixAI& hit = CulledAgent({-15, 0, -31});
    Run(1);
    Pass();
    ASSERT_FALSE(hit.gameObject().activeSelf());
    hit.Hit(nullptr, false);
    EXPECT_EQ(hit.state, State::hit);
    EXPECT_FALSE(hit.CheckDistanceCulling());
    EXPECT_TRUE(hit.gameObject().activeSelf());

    // The second half repeats the check for the mode that only disables the component. This agent
    // is 10 m aside and 31 m along z, about 32.6 m away.
    culling->disableTarvixOnly = true;
    TarvixAI& frozen = CulledAgent({-5, 0, -31});
    Run(1);
    Pass();
    ASSERT_FALSE(frozen.enabled());
    frozen.SetState(State::attack);  // a script's direct call: commands refuse a disabled agent
    EXPECT_FALSE(frozen.CheckDistanceCulling());
    EXPECT_TRUE(frozen.enabled());
}

TEST_F(CullingTest, TheFirstInstanceWinsAndPassesNeedACamera) {
    GameObject& second = scene.CreateObject("Culling2");
    // The duplicate is destroyed during the run, so it is watched through a handle, which then
    // tests false, where a plain reference would dangle.
    engine::Handle<TarvixAIDistanceCulling> duplicate(
        &second.AddComponent<TarvixAIDistanceCulling>());
    Run(1);
    EXPECT_FALSE(duplicate);
    EXPECT_EQ(TarvixAIDistanceCulling::instance.get(), culling);

    TarvixAI& far = CulledAgent({-15, 0, -31});
    culling->playerOrCamera = nullptr;
    // Without a camera even the frame counter must stand still, so the agent at 31 m stays active.
    const int frames = culling->framesPassed;
    Run(20);
    EXPECT_TRUE(far.gameObject().activeSelf());
    EXPECT_EQ(culling->framesPassed, frames);
}

TEST_F(ServicesTest, AServiceSetToItsOwnCameraWithoutOneWarnsAtCreation) {
    // The type must be registered before the template is parsed, because the JSON refers to it by
    // name.
    engine::RegisterComponent<TarvixAIDistanceCulling>();
    auto description = engine::Json::parse(R"({"name": "Culling", "components": [
        {"type": "TarvixAIDistanceCulling", "autoCatchCamera": false}]})");
    auto culling = engine::Template::FromJson(description, "culling");
    ASSERT_TRUE(culling);
    // Capturing has to begin before Instantiate, since the warning is logged during creation.
    engine::LogCapture log;
    culling->Instantiate(scene, Vector3::zero(), Quaternion::identity());
    EXPECT_TRUE(
        log.Contains("No camera has been set in the camera property in the Tarvix AI "
                     "Distance Culling component.",
                     engine::LogLevel::Warning));
}

// ---- Distraction.

// The emitter at (-3, 0.5, 0), west of the wall along x = 0; agents at priorities 10 and 50
// on its side and one at 30 behind the wall.
class DistractionTest : public ServicesTest {
  protected:
    DistractionTest() {
        emitter = &scene.CreateObject("Noise");
        emitter->transform().SetPosition({-3, 0.5f, 0});
        emitter->AddComponent<engine::SphereCollider>().SetRadius(0.2f);
        distraction = &emitter->AddComponent<TarvixAIDistraction>();
        distraction->agentLayers = engine::LayerMask::Of(kAgentLayer);
        // The agents stand about 4, 5 and 6 m from the emitter, all within the 8 m, so only the
        // wall can keep the third one out.
        distraction->distractionRadius = 8.0f;
        auto voice = TarvixAISpace::AudioScriptable::Create();
        voice->distracted = {
            engine::AudioClip::FromSamples("Huh", std::vector<float>(8000, 0.1f), 8000)};
        // The pairs hold the addresses of the members, which tell the agents apart here and
        // receive the created ones. All three share one voice, so which of them speaks depends on
        // the distraction and not on a missing clip.
        for (auto [agent, priority] :
             {std::pair{&low, 10.0f}, std::pair{&high, 50.0f}, std::pair{&walled, 30.0f}}) {
            const Vector3 at = agent == &low    ? Vector3(-7, 0, 0)
                               : agent == &high ? Vector3(-3, 0, 5)
                                                : Vector3(3, 0, 0);
            *agent = &BlindAgent(at);
            (*agent)->priorityLevel = priority;
            (*agent)->playDistractedAudios = true;
            (*agent)->audioScriptable = voice;
        }
        Run(1);
    }
    // Looks at the assigned clip, not at playback, so it can be checked in the same frame as the
    // trigger.
    static bool Voiced(TarvixAI* agent) { return agent->agentAudio->clip != nullptr; }

    GameObject* emitter = nullptr;
    TarvixAIDistraction* distraction = nullptr;
    TarvixAI* low = nullptr;
    TarvixAI* high = nullptr;
    TarvixAI* walled = nullptr;
};

TEST_F(DistractionTest, ReachesTheAgentsInSightAndOnlyTheLowestPriorityVoicesIt) {
    distraction->TriggerDistraction();
    EXPECT_EQ(low->state, State::distracted);
    EXPECT_EQ(high->state, State::distracted);
    EXPECT_EQ(walled->state, State::normal);
    EXPECT_TRUE(Voiced(low));
    EXPECT_FALSE(Voiced(high));
    EXPECT_FALSE(Voiced(walled));
}

// Here the highest priority wins, 50 over 10, whereas in the test above the lowest one provides
// the voice.
TEST_F(DistractionTest, OnlyThePrioritisedAgentIsDistractedAndVoicesIt) {
    distraction->distractOnlyPrioritizedAgent = true;
    distraction->TriggerDistraction();
    EXPECT_EQ(low->state, State::normal);
    EXPECT_EQ(high->state, State::distracted);
    EXPECT_TRUE(Voiced(high));
}

TEST_F(DistractionTest, PassingThroughCollidersIgnoresTheWall) {
    distraction->passThroughColliders = true;
    distraction->TriggerDistraction();
    EXPECT_EQ(walled->state, State::distracted);
    // Now that it is reached, the agent at 30 is still silent, because the one at 10 has the lower
    // priority.
    EXPECT_FALSE(Voiced(walled));
}

// An emitter without a collider reaches from its position.
TEST_F(DistractionTest, AnEmitterWithoutAColliderReachesFromItsPosition) {
    // Removed at once, as no frame runs between this and the trigger.
    scene.DestroyImmediate(*emitter->GetComponent<engine::SphereCollider>());
    distraction->TriggerDistraction();
    EXPECT_EQ(low->state, State::distracted);
    EXPECT_EQ(high->state, State::distracted);
    EXPECT_EQ(walled->state, State::normal);
}

}  // namespace
}  // namespace ai_test
