/*
 * Loads the agent templates from the data folder and checks that what they describe works as a
 * whole: the right behaviours in the slots, animation states that exist, and agents that patrol,
 * react to noise, follow, see and walk. The fixture registers the component types and sets the
 * data root before a template is read. The tests place an agent in the fixture's level, run a
 * frame or more so it starts, and then inspect its slots or run on until a state or distance is
 * reached. The last two tests set loading against building in code, which keeps the start switches
 * as set.
 */
#include <fstream>

#include "ai/behaviours/alert_tag_behaviour.h"
#include "ai/behaviours/attack_state_behaviour.h"
#include "ai/behaviours/companion_behaviour.h"
#include "ai/behaviours/distracted_state_behaviour.h"
#include "ai/behaviours/flee_behaviour.h"
#include "ai/register/register_ai_components.h"
#include "ai_fixture.h"
#include "content/humanoid_animation.h"
#include "content/register_content.h"
#include "platform/audio/audio.h"

namespace ai_test {
namespace {

// The game's agent template: the humanoid with its ragdoll, the agent and both patrols.
class AgentTemplateTest : public AiTest {
  protected:
    // The template files name component types as text and are opened by relative path, so the
    // types must be registered and the data root set before a test calls FromFile and Instantiate.
    AgentTemplateTest() {
        engine::RegisterPhysicsComponents();
        engine::RegisterNavigationComponents();
        engine::RegisterAnimationComponents();
        engine::RegisterAudioComponents();
        RegisterAiComponents();
        content::RegisterAnimationAssets();
        engine::SceneFile::SetDataRoot(AI_TEST_DATA_DIR);
    }
};

TEST_F(AgentTemplateTest, InstantiatesAnAgentThatPatrolsTheMesh) {
    auto agentTemplate = engine::Template::FromFile("templates/agent.json");
    ASSERT_TRUE(agentTemplate);
    GameObject* object = agentTemplate->Instantiate(scene, {-5, 0, -5}, Quaternion::identity());
    ASSERT_NE(object, nullptr);
    TarvixAI* agent = object->GetComponent<TarvixAI>();
    ASSERT_NE(agent, nullptr);
    Run(1);
    EXPECT_EQ(agent->state, State::normal);
    EXPECT_TRUE(agent->normalStateBehaviour->enabled());
    EXPECT_FALSE(agent->alertStateBehaviour->enabled());
    EXPECT_EQ(object->GetComponents<engine::AudioSource>().size(), 1u);
    EXPECT_FALSE(agent->agentAudio->playOnStart);
    ASSERT_TRUE(agent->vision.head);
    EXPECT_EQ(agent->vision.head->gameObject().name(), "Head");
    EXPECT_TRUE(agent->hipBone->IsChildOf(object->transform()));
    for (engine::Collider* bone : object->GetComponentsInChildren<engine::Collider>()) {
        // The agent's own object is left out because its collider is the body, not a bone. The
        // colliders below it must be triggers on the ragdoll layer.
        if (&bone->gameObject() != object) {
            EXPECT_EQ(bone->gameObject().layer(), kRagdollLayer);
            EXPECT_TRUE(bone->isTrigger);
        }
    }
    for (const char* state : {"Walk", "Idle", "Alert Walk", "Search", "Turn Left", "Turn Right"}) {
        EXPECT_TRUE(agent->animManager.CheckAnimExists(state)) << state;
    }
    const Vector3 start = object->transform().position();
    RunSeconds(3.0f);
    EXPECT_GT(Flat(object->transform().position(), start), 1.0f);
    EXPECT_TRUE(agent->IsPointOnNavMesh(object->transform().position(), 0.1f));
}

// The variants: the same humanoid with a fighting or fleeing behaviour in the attack slot,
// whose animation states the humanoid has.
TEST_F(AgentTemplateTest, TheVariantsCarryTheirAttackSlotBehaviourAndItsAnimations) {
    struct Case {
        const char* file;
        bool flees;
        std::vector<std::string> anims;
    };
    const Case cases[] = {
        {"templates/agent_melee.json",
         false,
         {"Alert Run", "Melee Attack", "Strafe Left", "Strafe Right", "Walk Backwards", "Search"}},
        {"templates/agent_ranged.json",
         false,
         {"Alert Run", "Shoot", "Strafe Left", "Strafe Right", "Walk Backwards", "Search"}},
        {"templates/agent_civilian.json", true, {"Run"}},
    };
    for (const Case& c : cases) {
        auto variant = engine::Template::FromFile(c.file);
        ASSERT_TRUE(variant) << c.file;
        GameObject* object = variant->Instantiate(scene, {-5, 0, -5}, Quaternion::identity());
        TarvixAI* agent = object->GetComponent<TarvixAI>();
        Run(1);
        engine::Component* slot = agent->attackStateBehaviour.get();
        ASSERT_NE(slot, nullptr) << c.file;
        EXPECT_EQ(dynamic_cast<TarvixAISpace::FleeBehaviour*>(slot) != nullptr, c.flees);
        if (auto* attack = dynamic_cast<TarvixAISpace::AttackStateBehaviour*>(slot)) {
            // Loaded, so validated: the backing distance stays below the fighting one.
            EXPECT_LT(attack->moveBackwardsDistance, attack->distanceFromEnemy) << c.file;
            // The expected value comes from the file name: "templates/agent_ranged.json" contains
            // "ranged" and "templates/agent_melee.json" does not.
            EXPECT_EQ(attack->ranged, std::string(c.file).find("ranged") != std::string::npos);
        }
        for (const std::string& anim : c.anims) {
            EXPECT_TRUE(agent->animManager.CheckAnimExists(anim)) << c.file << " " << anim;
        }
        EXPECT_FALSE(slot->enabled());
        scene.Destroy(*object);
    }
}

// The guards react to noises and to "Suspicious" objects, and the fighters are surprised on
// sight, with animation states the humanoid has.
TEST_F(AgentTemplateTest, TheGuardsCarryTheDistractionSurpriseAndAlertTagBehaviours) {
    const std::pair<const char*, bool> cases[] = {{"templates/agent.json", false},
                                                  {"templates/agent_melee.json", true},
                                                  {"templates/agent_ranged.json", true}};
    for (const auto& [file, surprised] : cases) {
        auto guard = engine::Template::FromFile(file);
        ASSERT_TRUE(guard) << file;
        GameObject* object = guard->Instantiate(scene, {-5, 0, -5}, Quaternion::identity());
        TarvixAI* agent = object->GetComponent<TarvixAI>();
        Run(1);
        EXPECT_TRUE(dynamic_cast<TarvixAISpace::DistractedStateBehaviour*>(
            agent->distractedStateBehaviour.get()))
            << file;
        // The plain guard has surprised = false, and then the switch must be off and the slot
        // empty; the two fighters need both.
        EXPECT_EQ(agent->useSurprisedState, surprised) << file;
        EXPECT_EQ(agent->surprisedStateBehaviour.get() != nullptr, surprised) << file;
        ASSERT_EQ(agent->vision.alertTags.size(), 1u) << file;
        EXPECT_EQ(agent->vision.alertTags[0].alertTag, "Suspicious");
        EXPECT_TRUE(dynamic_cast<TarvixAISpace::AlertTagBehaviour*>(
            agent->vision.alertTags[0].behaviourScript.get()))
            << file;
        for (const char* anim : {"Search", "Surprised", "Idle"}) {
            EXPECT_TRUE(agent->animManager.CheckAnimExists(anim)) << file << " " << anim;
        }
        scene.Destroy(*object);
    }
    Run(1);
    // The patrol guard checks a noise and its surroundings and patrols again.
    auto guard = engine::Template::FromFile("templates/agent.json");
    GameObject* object = guard->Instantiate(scene, {-5, 0, -5}, Quaternion::identity());
    TarvixAI* agent = object->GetComponent<TarvixAI>();
    // The first frame starts the agent and the second the behaviour it enabled, so the noise
    // arrives while the guard is on patrol.
    Run(2);
    agent->Distract({-5, 0, 0}, false);
    ASSERT_EQ(agent->state, State::distracted);
    int frames = 0;
    // The limit of 60 * 40 frames is 40 seconds. It keeps a guard that does not return from
    // hanging the test; the state check after the loop then fails.
    while (agent->state == State::distracted && frames++ < 60 * 40) {
        Run(1);
    }
    EXPECT_EQ(agent->state, State::normal);
    EXPECT_TRUE(agent->IsPointOnNavMesh(object->transform().position(), 0.1f));
}

// The companion finds the "Player" and follows it, walking or running by distance.
TEST_F(AgentTemplateTest, TheCompanionFollowsThePlayer) {
    auto companionTemplate = engine::Template::FromFile("templates/agent_companion.json");
    ASSERT_TRUE(companionTemplate);
    GameObject* object = companionTemplate->Instantiate(scene, {-5, 0, -5}, Quaternion::identity());
    TarvixAI* agent = object->GetComponent<TarvixAI>();
    // The player is created after the companion but before the first frame, so it is there to be
    // found when the agent starts. It stands 13 m away, from z = -5 to z = 8.
    GameObject& player = MakeTarget({-5, 0, 8});
    Run(3);
    EXPECT_EQ(agent->companionTo.get(), &player.transform());
    auto* companion =
        dynamic_cast<TarvixAISpace::CompanionBehaviour*>(agent->companionBehaviour.get());
    ASSERT_NE(companion, nullptr);
    EXPECT_TRUE(companion->enabled());
    for (const char* anim : {"Idle", "Walk", "Run", "Search"}) {
        EXPECT_TRUE(agent->animManager.CheckAnimExists(anim)) << anim;
    }
    int frames = 0;
    // To come within 5 m, the companion has to close more than 8 of the 13 m in at most 480
    // frames, or 8 seconds.
    while (Flat(object->transform().position(), player.transform().position()) >= 5.0f &&
           frames++ < 60 * 8) {
        Run(1);
    }
    EXPECT_LT(Flat(object->transform().position(), player.transform().position()), 5.0f);
    // Its target cannot be made its enemy.
    agent->SetTarget(&player, false, false);
    EXPECT_FALSE(agent->enemyToAttack);
}

TEST_F(AgentTemplateTest, TheTemplatesAgentSeesTheTargetWithItsHead) {
    auto agentTemplate = engine::Template::FromFile("templates/agent.json");
    ASSERT_TRUE(agentTemplate);
    GameObject* object = agentTemplate->Instantiate(scene, {-5, 0, -5}, Quaternion::identity());
    TarvixAI* agent = object->GetComponent<TarvixAI>();
    Run(1);
    // Placed from the agent's own position and forward direction after its first frame, so the
    // target is 4 m straight ahead wherever the start put the agent.
    MakeTarget(object->transform().position() + object->transform().forward() * 4.0f);
    int frames = 0;
    // Leaves on the first state change or after 30 frames, half a second. The check below then
    // demands attack, so a change to another state fails too.
    while (agent->state == State::normal && frames++ < 30) {
        Run(1);
    }
    EXPECT_EQ(agent->state, State::attack);
    EXPECT_TRUE(agent->enemyToAttack);
}

TEST_F(AgentTemplateTest, RootMotionMovesTheBodyWhileTheMeshKeepsItsHeight) {
    auto agentTemplate = engine::Template::FromFile("templates/agent.json");
    ASSERT_TRUE(agentTemplate);
    GameObject* object = agentTemplate->Instantiate(scene, {-5, 0, -5}, Quaternion::identity());
    TarvixAI* agent = object->GetComponent<TarvixAI>();
    agent->useRootMotion = true;
    // Disabled through the slot before the slot is emptied, since the test holds no other pointer
    // to it. Left in place, the patrol would give its own move orders.
    agent->normalStateBehaviour->SetEnabled(false);
    agent->normalStateBehaviour.Reset();  // this test walks the agent itself
    Run(1);
    const Vector3 start = object->transform().position();
    // The goal is 10 m away, and 2 seconds at 3 m/s would cover about 6 m, so the agent is still
    // walking when the distance is measured.
    const Vector3 goal(-5, 0, 5);
    for (int frame = 0; frame < 120; ++frame) {
        agent->MoveTo(goal, 3.0f, 5.0f, "Walk", 0.25f, "front", 0.0f);
        Run(1);
    }
    // The walk clip carries the body at its own speed, not at the 3 m/s asked for.
    const float walked = Flat(object->transform().position(), start);
    // 120 frames are 2 seconds, hence the walk speed times 2.
    EXPECT_NEAR(walked, content::HumanoidAnimation::kWalkSpeed * 2.0f, 0.6f);
    EXPECT_NEAR(object->transform().position().y, 0.0f, 0.05f);
    // The navigation agent simulates its own position while the clip moves the body, so the two
    // can drift apart; the test allows 0.4 m plus a margin of 0.05 m.
    const Vector3 simulated = object->GetComponent<engine::NavMeshAgent>()->nextPosition();
    EXPECT_LE(Flat(simulated, object->transform().position()), 0.4f + 0.05f);
}

// The template's description with its agent on a preset route and both start switches off.
engine::Json TemplateOnRoute(const std::vector<Vector3>& route) {
    // Read straight from disk with the full path, because the JSON is changed before a template is
    // made from it.
    std::ifstream file(std::string(AI_TEST_DATA_DIR) + "/templates/agent.json");
    engine::Json description = engine::Json::parse(file);
    for (engine::Json& component : description["components"]) {
        if (component["type"] == "TarvixAI") {
            // With both switches off, the load has to choose the start state itself, and the test
            // below expects it to choose normal.
            component["useNormalStateOnAwake"] = false;
            component["useAlertStateOnAwake"] = false;
            engine::Json& waypoints = component["waypoints"];
            waypoints["randomize"] = false;
            waypoints["inspectorRandomize"] = false;
            waypoints["waypoints"] = engine::Json::array();
            for (const Vector3& point : route) {
                waypoints["waypoints"].push_back({point.x, point.y, point.z});
            }
            // The rotations belong to the old route's points. Validation fills an empty list up
            // with zeros to the length of the new route.
            waypoints["waypointsRotation"] = engine::Json::array();
        }
    }
    return description;
}

// Loaded and code-built agents enter their route the same way, heading for its first point.
TEST_F(AgentTemplateTest, LoadedAndCodeBuiltAgentsStartAtTheFirstWaypoint) {
    const std::vector<Vector3> route = {{-8, 0, -5}, {-8, 0, 5}, {-2, 0, 5}};
    auto agentTemplate = engine::Template::FromJson(TemplateOnRoute(route), "agent.json");
    ASSERT_TRUE(agentTemplate);
    GameObject* loaded = agentTemplate->Instantiate(scene, {-5, 0, -5}, Quaternion::identity());
    ASSERT_NE(loaded, nullptr);
    TarvixAI& built = MakeAgent({-5, 0, -5});
    // Set by hand because this agent is not loaded: added in code with both switches off, it would
    // start in alert, while a load turns normal on.
    built.useNormalStateOnAwake = true;
    built.waypoints.randomize = false;
    built.waypoints.waypoints = route;
    AddPatrol<TarvixAISpace::NormalStateBehaviour>(built);
    Run(3);  // the agents start, then the behaviours they enabled
    for (TarvixAI* agent : {loaded->GetComponent<TarvixAI>(), &built}) {
        EXPECT_EQ(agent->state, State::normal);  // the load's rules turned the normal start on
        // The index has moved once, from -1 to 0, and the destination is {-8, 0, -5}, 3 m from
        // where both agents were placed.
        EXPECT_EQ(agent->waypointIndex, 0);
        EXPECT_EQ(agent->endDestination, route[0]);
    }
}

TEST_F(AiTest, AnAgentAddedInCodeKeepsItsStartSwitches) {
    TarvixAI& agent = MakeAgent({-5, 0, -5});  // both start switches off, as a new component
    ProbeBehaviour& alert = agent.gameObject().AddComponent<ProbeBehaviour>();
    // Only the alert slot is filled. With neither switch on, loading would have turned the normal
    // one on, but here it stays off and the agent starts in alert.
    agent.alertStateBehaviour = &alert;
    Run(1);
    EXPECT_EQ(agent.state, State::alert);
    EXPECT_FALSE(agent.useNormalStateOnAwake);
    EXPECT_TRUE(alert.enabled());
}

}  // namespace
}  // namespace ai_test
