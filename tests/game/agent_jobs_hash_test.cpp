// Agents' path searches and sight rays on job threads leave a seeded run exactly as it is without
// them.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "ai/behaviours/attack_state_behaviour.h"
#include "ai/behaviours/companion_behaviour.h"
#include "ai/behaviours/normal_state_behaviour.h"
#include "ai/core/agent_path_prefetch.h"
#include "ai/core/tarvix_ai.h"
#include "game/headless_runner.h"
#include "game/state_hash.h"
#include "platform/animation/animation.h"
#include "platform/core/core.h"
#include "platform/core/job_system.h"
#include "platform/core/scene_file.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"

namespace {

using engine::Vector3;

constexpr float kYardFrame = 1.0f / 60.0f;
constexpr int kYardRedLayer = 9;
constexpr int kYardBlueLayer = 10;

// Holds what one run leaves behind, copied out by value so that it outlives the Yard it came from.
// The two counters stay 0 in a run without the path batch.
struct YardRunResult {
    uint64_t hash = 0;
    int64_t pathsRequested = 0;
    int64_t sightRaysTaken = 0;
    int attacking = 0;
    float companionGap = 0.0f;  // metres from the followed agent at the end
};

// Two teams patrolling a walled yard spot each other and chase; two companions follow the
// red leader. `threads` adds a job system of that many threads and the path batch.
class Yard {
  public:
    // The log switch, the clock and the random generator are reached through static calls and
    // outlive a Yard. They are set before the scene is filled, so each Yard built in the same
    // process starts from the same time and the same random sequence.
    explicit Yard(std::optional<int> threads) {
        engine::Log::SetStderrEnabled(false);
        engine::TimeState::Get().Reset();
        engine::Random::Seed(20261225);
        scene_.AddSystem<engine::PhysicsWorld>();
        nav_ = &scene_.AddSystem<engine::NavMeshWorld>();
        scene_.AddSystem<engine::AnimationSystem>();
        // Without a thread count neither system exists and prefetch_ stays null, which Run reads
        // as no batch. That scene is the baseline the threaded ones are held against.
        if (threads) {
            scene_.AddSystem<engine::JobSystem>(*threads);
            prefetch_ = &scene_.AddSystem<TarvixAISpace::AgentPathPrefetch>();
        }
        // The yard is put together in code, so the bake is called by hand below, after the boxes
        // stand. A box added after BakeFromScene would be missing from the mesh.
        nav_->bakeOnSceneLoad = false;
        // The floor is 1 thick and centred at y -0.5, which puts its top at y 0, where the agents
        // are placed. The walls are 3 high and centred at 1.5, so they stand on it; the first
        // spans z -21 to -7 along x 0.
        Box({0, -0.5f, 0}, {60, 1, 60});
        Box({0, 1.5f, -14}, {1, 3, 14});
        Box({-14, 1.5f, 12}, {12, 3, 1});
        nav_->BakeFromScene(scene_);
        controller_ = std::make_shared<engine::AnimatorController>("YardAgent");
        controller_->AddLayer("Base");
        // The animation names given to the behaviours in Fighter and Companion must be found among
        // these states.
        for (const char* name : {"Idle", "Walk", "Run", "Strafe Left", "Strafe Right",
                                 "Walk Backwards", "Melee Attack"}) {
            controller_->AddState(0, name, nullptr);
        }
        // The reds stand at x -7 with z running -20, -12, -4, 4, 12, 20, the blues at x 7 in the
        // opposite order. The first pair is therefore red at z -20 and blue at z 20.
        for (int i = 0; i < 6; ++i) {
            const float z = -20.0f + 8.0f * static_cast<float>(i);
            agents_.push_back(&Fighter({-7, 0, z}, kYardRedLayer, "Red", kYardBlueLayer, "Blue"));
            agents_.push_back(&Fighter({7, 0, -z}, kYardBlueLayer, "Blue", kYardRedLayer, "Red"));
        }
        // The leader is the first red fighter, at (-7, 0, -20). The companions are appended after
        // the fighters, so agents_.back() is the second companion, and Run relies on that order.
        leader_ = agents_.front();
        for (float x : {-12.0f, -14.0f}) {
            agents_.push_back(&Companion({x, 0, -22}, *leader_));
        }
    }

    // Steps the scene at a fixed frame length, so 900 frames are 15 seconds of game time whatever
    // the machine's speed, then reads the end state.
    YardRunResult Run(int frames) {
        scene_.Run(frames, kYardFrame);
        YardRunResult result;
        result.hash = game::HashSceneState(scene_);
        result.pathsRequested = prefetch_ ? prefetch_->pathsRequested() : 0;
        result.sightRaysTaken = prefetch_ ? prefetch_->sightRaysTaken() : 0;
        for (const TarvixAI* agent : agents_) {
            result.attacking += agent->state == TarvixAI::State::attack ? 1 : 0;
        }
        // Height is dropped, so the gap is the distance along the ground.
        const Vector3 gap =
            agents_.back()->transform().position() - leader_->transform().position();
        result.companionGap = Vector3(gap.x, 0, gap.z).magnitude();
        return result;
    }

  private:
    void Box(const Vector3& center, const Vector3& size) {
        engine::GameObject& object = scene_.CreateObject("Block");
        object.transform().SetPosition(center);
        object.AddComponent<engine::BoxCollider>().SetSize(size);
    }

    // The parts fighters and companions share. The object's origin is at the feet, so the capsule
    // is raised by 0.9 to cover the body, and one animator controller serves all of them.
    TarvixAI& Body(const Vector3& at, int layer, const std::string& tag) {
        engine::GameObject& object = scene_.CreateObject(tag + "Agent");
        object.SetLayer(layer);
        object.SetTag(tag);
        object.transform().SetPosition(at);
        TarvixAI& agent = object.AddComponent<TarvixAI>();
        object.AddComponent<engine::NavMeshAgent>();
        auto& capsule = object.AddComponent<engine::CapsuleCollider>();
        capsule.SetCenter({0, 0.9f, 0});
        object.AddComponent<engine::Animator>().controller = controller_;
        return agent;
    }

    // Enemies are named by both tag and layer, crossed between the teams: reds look for Blue on
    // layer 10, blues for Red on layer 9. A companion stands on the red layer but carries the tag
    // Friend, which is in neither team's hostile list.
    TarvixAI& Fighter(const Vector3& at, int layer, const std::string& tag, int enemyLayer,
                      const std::string& enemyTag) {
        TarvixAI& agent = Body(at, layer, tag);
        engine::GameObject& object = agent.gameObject();
        auto& patrol = object.AddComponent<TarvixAISpace::NormalStateBehaviour>();
        patrol.moveAnim = "Walk";
        patrol.idleAnim = {"Idle"};
        patrol.idleTime = {0.5f, 1.0f};
        auto& fight = object.AddComponent<TarvixAISpace::AttackStateBehaviour>();
        fight.idleAnim = "Idle";
        fight.moveAnim = "Run";
        fight.distanceFromEnemy = 2.0f;
        fight.attacks = {{"Melee Attack", 0.8f, 0.1f, false, 0}};
        fight.strafe = true;
        fight.strafeTime = {1.0f, 2.0f};
        fight.leftStrafeAnim = "Strafe Left";
        fight.rightStrafeAnim = "Strafe Right";
        agent.normalStateBehaviour = &patrol;
        agent.attackStateBehaviour = &fight;
        agent.useNormalStateOnAwake = true;
        agent.waypoints.randomize = true;
        agent.waypoints.randomizeRadius = 12.0f;
        agent.vision.hostileTags = {enemyTag};
        agent.vision.hostileAndAlertLayers = engine::LayerMask::Of(enemyLayer);
        agent.vision.layersToDetect = engine::LayerMask::Of(0);
        return agent;
    }

    TarvixAI& Companion(const Vector3& at, TarvixAI& leader) {
        TarvixAI& agent = Body(at, kYardRedLayer, "Friend");
        auto& follow = agent.gameObject().AddComponent<TarvixAISpace::CompanionBehaviour>();
        follow.idleAnim = "Idle";
        follow.walkAnim = "Walk";
        follow.runAnim = "Run";
        follow.followIfDistance = 3.0f;
        agent.companionMode = true;
        agent.companionTo = &leader.transform();
        agent.companionBehaviour = &follow;
        agent.friendly = true;
        agent.useNormalStateOnAwake = true;
        return agent;
    }

    // The scene is declared first and so destroyed last; the raw pointers below point into it and
    // own nothing.
    engine::Scene scene_;
    engine::NavMeshWorld* nav_ = nullptr;
    TarvixAISpace::AgentPathPrefetch* prefetch_ = nullptr;
    std::shared_ptr<engine::AnimatorController> controller_;
    std::vector<TarvixAI*> agents_;
    TarvixAI* leader_ = nullptr;
};

// Each Yard is a temporary that is gone before the next one is built. The checks on the plain run
// make sure there was a fight and a pursuit to compare, since two idle scenes would match too. The
// counters then show that the batch really did the work, so equal hashes can't come from it having
// stayed unused.
TEST(AgentJobsHashTest, ChasingAndFollowingAgentsEndTheSameOnAnyThreadCount) {
    constexpr int kFrames = 900;
    const YardRunResult plain = Yard(std::nullopt).Run(kFrames);
    EXPECT_GT(plain.attacking, 0);        // the teams met and fight
    EXPECT_LT(plain.companionGap, 8.0f);  // the companions kept up with their leader
    for (int threads : {1, 4}) {
        const YardRunResult batched = Yard(threads).Run(kFrames);
        EXPECT_EQ(game::FormatHash(batched.hash), game::FormatHash(plain.hash))
            << threads << " threads";
        EXPECT_GT(batched.pathsRequested, 1000) << threads << " threads";
        EXPECT_GT(batched.sightRaysTaken, 1000) << threads << " threads";
    }
}

// The game's own runner on the arena, where agents chase the scripted player and a companion
// follows: the job system the game installs leaves the run's hash as it is without one.
TEST(AgentJobsHashTest, TheArenaRunEndsTheSameWithAndWithoutTheGamesJobSystem) {
    engine::SceneFile::SetDataRoot(PLAYGROUND_DATA_DIR);
    game::RunOptions options;
    options.headless = true;
    options.scene = 4;
    options.seconds = 6.0f;
    options.seed = 7;
    options.scriptedPlayer = true;
    // One thread is the baseline. The same options object is used again below, so the thread count
    // is the sole difference between the runs.
    options.jobThreads = 1;
    const game::RunSummary plain = game::RunHeadless(options);
    // Stops here if the scene did not load, as comparing hashes would then prove nothing about the
    // arena.
    ASSERT_TRUE(plain.sceneLoaded);
    for (int threads : {2, 4}) {
        options.jobThreads = threads;
        EXPECT_EQ(game::FormatHash(game::RunHeadless(options).stateHash),
                  game::FormatHash(plain.stateHash))
            << threads << " threads";
    }
}

}  // namespace
