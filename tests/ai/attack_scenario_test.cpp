/*
 * Plays whole encounters with agents spawned from template files: a group fight that ends in a
 * search, a ranged stand-off and a flight. Spawn puts an agent into the scene and under the stall
 * detector, then RunUntil steps the frames while a lambda samples the agents after each one. A
 * lambda that returns false just spends the whole time span, and one that returns a condition ends
 * the run early. The fixture's constructor registers components and animation assets, sets the
 * data root and creates the detector, and all of that has to precede the first Spawn.
 */
#include <algorithm>

#include "ai/register/register_ai_components.h"
#include "attack_fixture.h"
#include "content/register_content.h"
#include "platform/audio/audio.h"

namespace ai_test {
namespace {

// Moves its object towards `goal` at `speed` metres per second: the target's legs.
class Legs : public engine::Component {
    SANDBOX_COMPONENT(Legs, engine::Component)

  public:
    Vector3 goal;
    float speed = 1.5f;
    void OnUpdate() override {
        transform().SetPosition(
            Vector3::MoveTowards(transform().position(), goal, speed * engine::Time::deltaTime()));
    }
};

// The game's agent variants on the fixture's level, alerted from the start, every agent
// watched by the stall detector.
class AttackScenarioTest : public AttackTest {
  protected:
    AttackScenarioTest() {
        engine::RegisterPhysicsComponents();
        engine::RegisterNavigationComponents();
        engine::RegisterAnimationComponents();
        engine::RegisterAudioComponents();
        RegisterAiComponents();
        content::RegisterAnimationAssets();
        engine::SceneFile::SetDataRoot(AI_TEST_DATA_DIR);
        // Replaces the default set of move names, as the templates' animations are spelt
        // differently ("Alert Walk", not "AlertWalk"). Spawn uses the detector made here, so this
        // call cannot be dropped.
        DetectStalls({"Alert Run", "Run", "Walk", "Alert Walk", "Walk Backwards", "Strafe Left",
                      "Strafe Right"});
    }

    // The template's root object must carry the TarvixAI itself. The start flags are overwritten
    // after instantiation, so the agent starts in alert whatever its template says.
    TarvixAI& Spawn(const std::string& file, const Vector3& at, float yaw) {
        auto from = engine::Template::FromFile("templates/" + file);
        EXPECT_TRUE(from);
        GameObject* object = from->Instantiate(scene, at, Quaternion::Euler(0, yaw, 0));
        TarvixAI& agent = *object->GetComponent<TarvixAI>();
        agent.useNormalStateOnAwake = false;
        agent.useAlertStateOnAwake = true;
        stalls->Watch(agent);
        return agent;
    }

    GameObject& WalkingTarget(const Vector3& from, const Vector3& to) {
        GameObject& target = MakeTarget(from);
        target.AddComponent<Legs>().goal = to;
        return target;
    }

    // A target without a manager lists nobody, so a null manager gives false.
    static bool Listed(const TarvixAIEnemyManager* manager, const TarvixAI& agent) {
        return manager &&
               std::any_of(manager->enemiesScheduled.begin(), manager->enemiesScheduled.end(),
                           [&](const auto& entry) { return entry.get() == &agent; });
    }
};

TEST_F(AttackScenarioTest, ATargetWalkingPastThreeMeleeAgentsIsFoughtInTurnsThenSearchedFor) {
    std::vector<TarvixAI*> agents;
    std::vector<int> attacks(3, 0);
    const Vector3 spots[] = {{-12, 0, -8}, {-8, 0, -10}, {-4, 0, -8}};
    for (int i = 0; i < 3; ++i) {
        TarvixAI& agent = Spawn("agent_melee.json", spots[i], 0.0f);
        // Searching only: a template's melee agent keeps to the fight.
        Of(agent).attackEvent.AddListener([&attacks, i] { ++attacks[i]; });
        agents.push_back(&agent);
    }
    // The target covers 12 m at 1.5 m/s, so it walks for about 8 of the 45 seconds and then stands
    // still for the rest of the fight.
    GameObject& target = WalkingTarget({-18, 0, -1}, {-6, 0, -1});

    // The fight: at most one listed agent attacks at a time.
    RunUntil(
        [&] {
            const auto* manager = target.GetComponent<TarvixAIEnemyManager>();
            int attacking = 0;
            for (TarvixAI* agent : agents) {
                // Adds 1 only for an agent that is both listed and attacking; an attack by an
                // unlisted agent does not break the rule of one at a time.
                attacking += Listed(manager, *agent) && agent->isAttacking ? 1 : 0;
            }
            EXPECT_LE(attacking, 1);
            return false;
        },
        45.0f);
    for (TarvixAI* agent : agents) {
        EXPECT_EQ(agent->state, State::attack);
    }
    EXPECT_GE(std::count_if(attacks.begin(), attacks.end(), [](int n) { return n > 0; }), 2);

    // Away on the island, behind the wall and out of their reach: the agents lose it, search and
    // calm down to alert.
    target.GetComponent<Legs>()->SetEnabled(false);
    // The legs are switched off first, or the target would walk from here back towards its goal.
    target.transform().SetPosition({35, 0, 0});
    std::vector<bool> searched(3, false);
    std::vector<bool> calmed(3, false);
    ASSERT_TRUE(RunUntil(
        [&] {
            for (int i = 0; i < 3; ++i) {
                // Both flags latch: searching is a passing state and the agents calm down at
                // different times, so a single look at the end could miss either.
                searched[i] = searched[i] || Of(*agents[i]).isSearching;
                calmed[i] = calmed[i] || agents[i]->state == State::alert;
            }
            return std::all_of(calmed.begin(), calmed.end(), [](bool b) { return b; });
        },
        60.0f));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(searched[i]) << i;
    }
    EXPECT_TRUE(target.GetComponent<TarvixAIEnemyManager>()->enemiesScheduled.empty());
    EXPECT_EQ(stalls->stalls(), 0);
}

TEST_F(AttackScenarioTest, ARangedAgentShootsFromItsDistance) {
    TarvixAI& agent = Spawn("agent_ranged.json", {-5, 0, -8}, 0.0f);
    int shots = 0;
    Of(agent).attackEvent.AddListener([&] { ++shots; });
    GameObject& target = MakeTarget({-5, 0, 4});
    float nearest = 100.0f;
    RunUntil(
        [&] {
            if (agent.enemyToAttack) {
                nearest = std::min(
                    nearest, Flat(agent.transform().position(), target.transform().position()));
            }
            return false;
        },
        20.0f);
    // The shot count also backs the distance check below: had the agent never held an enemy,
    // `nearest` would still be 100.
    EXPECT_GE(shots, 2);
    EXPECT_GT(nearest, 3.5f);  // it never closed in to melee range
    EXPECT_EQ(stalls->stalls(), 0);
}

TEST_F(AttackScenarioTest, ACivilianFleesAndTurnsAlertOnceSafe) {
    TarvixAI& civilian = Spawn("agent_civilian.json", {-5, 0, -5}, 0.0f);
    GameObject& target = WalkingTarget({-5, 0, 8}, {-5, 0, 2});
    bool fled = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            fled = fled || civilian.isFleeing;
            // The civilian starts in alert, so the state alone would end the run on the first
            // frame; it must have fled before alert counts.
            return fled && civilian.state == State::alert;
        },
        60.0f));
    EXPECT_GE(Flat(civilian.transform().position(), target.transform().position()), 12.0f);
    EXPECT_FALSE(civilian.isFleeing);
    EXPECT_EQ(stalls->stalls(), 0);
}

}  // namespace
}  // namespace ai_test
