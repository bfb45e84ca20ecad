/*
 * Plays a patrol guard, two fighters, a companion and a strolling player in one scene for sixty
 * seconds of game time, then judges what happened to them. The fixture registers components and
 * animation assets before it spawns from templates, and hands each spawned agent to the stall
 * detector. During the run a callback sets off the noise, collects the states that three of the
 * agents pass through and keeps the companion's largest distance from the player. The expectations
 * after the run read those records together with the agents' final states and positions.
 */
#include "ai/behaviours/companion_behaviour.h"
#include "ai/core/tarvix_ai_distraction.h"
#include "ai/register/register_ai_components.h"
#include "attack_fixture.h"
#include "content/register_content.h"
#include "platform/audio/audio.h"

namespace ai_test {
namespace {

// Moves its object through `route` at `speed` metres per second: the player's legs.
class Stroll : public engine::Component {
    SANDBOX_COMPONENT(Stroll, engine::Component)

  public:
    std::vector<Vector3> route;
    float speed = 1.2f;
    void OnUpdate() override {
        if (route.empty()) {
            return;
        }
        const Vector3 next = Vector3::MoveTowards(transform().position(), route.front(),
                                                  speed * engine::Time::deltaTime());
        transform().SetPosition(next);
        // MoveTowards returns the target itself once it is within one step, so this exact
        // comparison holds on arrival. The next leg starts on the following frame.
        if (next == route.front()) {
            route.erase(route.begin());
        }
    }
};

// The game's templates together: a patrol guard that a noise distracts, two fighters west of
// the wall of whom one notices a suspicious crate and calls the other, and a companion that
// follows a strolling player east of the wall. A minute of game time under the stall detector.
class GuardScenarioTest : public AttackTest {
  protected:
    GuardScenarioTest() {
        engine::RegisterPhysicsComponents();
        engine::RegisterNavigationComponents();
        engine::RegisterAnimationComponents();
        engine::RegisterAudioComponents();
        RegisterAiComponents();
        content::RegisterAnimationAssets();
        // The template paths given to Spawn are relative, so the root is set before the first one
        // is loaded.
        engine::SceneFile::SetDataRoot(AI_TEST_DATA_DIR);
        DetectStalls({"Alert Run", "Run", "Walk", "Alert Walk", "Walk Backwards"});
    }
    TarvixAI& Spawn(const std::string& file, const Vector3& at, float yaw) {
        auto from = engine::Template::FromFile("templates/" + file);
        EXPECT_TRUE(from) << file;
        GameObject* object = from->Instantiate(scene, at, Quaternion::Euler(0, yaw, 0));
        TarvixAI& agent = *object->GetComponent<TarvixAI>();
        stalls->Watch(agent);
        return agent;
    }
};

TEST_F(GuardScenarioTest, NoiseCrateAndCompanionTogether) {
    TarvixAI& patrol = Spawn("agent.json", {-14, 0, -12}, 0.0f);
    TarvixAI& finder = Spawn("agent_melee.json", {-6, 0, 4}, 0.0f);
    TarvixAI& called = Spawn("agent_melee.json", {-12, 0, 2}, 180.0f);
    TarvixAI& companion = Spawn("agent_companion.json", {6, 0, -18}, 0.0f);
    GameObject& crate = MakeAlertObject({-6, 1.6f, 8});
    GameObject& player = MakeTarget({6, 0, -15});
    // The legs are about 10.3, 18 and 10 m long. At 1.2 m/s the player stops after some 32
    // seconds, which leaves the companion the rest of the minute to close up for the final 5 m
    // check.
    player.AddComponent<Stroll>().route = {{15, 0, -10}, {15, 0, 8}, {5, 0, 8}};
    GameObject& noise = scene.CreateObject("Noise");
    noise.transform().SetPosition({-16, 0.5f, -6});
    auto& emitter = noise.AddComponent<TarvixAIDistraction>();
    emitter.agentLayers = engine::LayerMask::Of(kAgentLayer);
    // From where they start, the patrol is about 6.3 m from the noise and inside this radius,
    // while the finder is about 14 m away and outside it.
    emitter.distractionRadius = 10.0f;

    std::set<State> patrolStates, finderStates, calledStates;
    float farthest = 0.0f;
    // The callback never returns true, so the run lasts its full sixty seconds and RunUntil has to
    // report false.
    ASSERT_FALSE(RunUntil(
        [&] {
            // The window is one frame wide: with frames of kFrame the noise goes off once instead
            // of again on each later frame.
            if (engine::Time::time() >= 2.0f && engine::Time::time() < 2.0f + kFrame) {
                emitter.TriggerDistraction();
            }
            patrolStates.insert(patrol.state);
            finderStates.insert(finder.state);
            calledStates.insert(called.state);
            if (engine::Time::time() > 5.0f) {
                farthest = std::max(farthest, Flat(companion.transform().position(),
                                                   player.transform().position()));
            }
            return false;
        },
        60.0f));
    EXPECT_EQ(stalls->stalls(), 0);
    EXPECT_TRUE(patrolStates.count(State::distracted));
    EXPECT_EQ(patrol.state, State::normal);
    EXPECT_TRUE(finderStates.count(State::sawAlertTag));
    EXPECT_EQ(crate.tag(), "Untagged");
    EXPECT_TRUE(calledStates.count(State::alert));
    // The called fighter must reach alert through the finder's call, not by noticing the crate
    // itself.
    EXPECT_FALSE(calledStates.count(State::sawAlertTag));
    EXPECT_TRUE(companion.companionBehaviour->enabled());
    EXPECT_LT(farthest, 12.0f);
    EXPECT_LT(Flat(companion.transform().position(), player.transform().position()), 5.0f);
    for (TarvixAI* agent : {&patrol, &finder, &called, &companion}) {
        EXPECT_TRUE(agent->IsPointOnNavMesh(agent->transform().position(), 0.2f))
            << agent->gameObject().name();
        const Vector3 p = agent->transform().position();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
}

}  // namespace
}  // namespace ai_test
