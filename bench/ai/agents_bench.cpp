// Patrolling agents with vision in a city-sized scene, agents fighting targets in turns on
// open ground, and cover shooters searching for and holding cover: ms per frame, beside the
// raw floor of
// the platform calls those agents made in those frames (paths, mesh samples including the
// random destinations, mesh moves, overlaps, sight rays and the collider points they aim at),
// replayed alone on the same inputs in the same run.
//
// Last measured on a quiet 15-core machine (load about 1), pinned to one core, medians of 3;
// in brackets the tree before the broadphase moves and the agents' frame were trimmed, run
// alternately with it twice:
//   patrol, ratio_to_floor     100: 1.41   1,000: 1.36 (1.39-1.42)   4,000: 1.33 (1.51-1.58)
//   patrol, us_per_agent_frame 100: 1.6    1,000: 2.4                4,000: 4.2
//   allocations_per_agent_frame   0 at every count
//   bytes_per_agent               3,580 (agent 1,648, animator 488, patrol 328, object 449)
//   4,000 on threads, pinned with taskset to as many cores (medians of 3, quiet machine),
//     ms_per_frame         none: 19.0   1: 18.6   4: 13.1   8: 9.9
//     batch_ms_per_frame             1: 8.3    4: 3.1    8: 2.3
//     the batch serves 84 % of the path searches and 99 % of the sight rays it casts
//   fighting, 1,000: ratio_to_floor 3.29 (3.51), ms_per_frame 43.5 (48.9);
//   cover shooters, 300: ratio_to_floor 3.91 (earlier)
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "ai/behaviours/attack_state_behaviour.h"
#include "ai/behaviours/cover_shooter_behaviour.h"
#include "ai/behaviours/going_to_cover_behaviour.h"
#include "ai/behaviours/normal_state_behaviour.h"
#include "ai/behaviours/patrol_state_behaviour.h"
#include "ai/core/agent_path_prefetch.h"
#include "ai/core/tarvix_ai.h"
#include "ai/core/tarvix_ai_enemy_manager.h"
#include "platform/animation/animation.h"
#include "platform/core/core.h"
#include "platform/core/job_system.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "tests/support/allocation_counter.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kHostileLayer = 8;
constexpr int kAgentLayer = 9;
constexpr int kTargetsPerThousand = 40;
constexpr int kWarmupFrames = 60;
constexpr int kTimedFrames = 120;

using engine::Vector3;

// Notes the time of its per-frame update, and starts or stops counting allocations. Updates
// run in creation order, so one created before the agents and one after them bracket the
// agents' own updates within the engine frame.
class FrameMark : public engine::Component {
    SANDBOX_COMPONENT(FrameMark, engine::Component)

  public:
    void OnUpdate() override {
        at = std::chrono::steady_clock::now();
        testsupport::countingAllocations = startsCounting;
    }
    std::chrono::steady_clock::time_point at;
    bool startsCounting = false;
};

// Ground with a grid of buildings 20 m apart, agents on random mesh points and hostile
// targets scattered between the buildings. 1,000 agents get 200 x 200 m and 10 x 10 buildings;
// other counts get the area that keeps that density, so per-agent figures compare.
struct City {
    engine::Scene scene;
    engine::NavMeshWorld* nav = nullptr;
    TarvixAISpace::AgentPathPrefetch* prefetch = nullptr;
    std::vector<TarvixAI*> agents;
    FrameMark* beforeAgents = nullptr;
    FrameMark* afterAgents = nullptr;

    // Without `wholeAgents` the agent objects carry only their capsule and navigation agent.
    // With `jobThreads` the scene gets a job system of that many threads and the agents' path
    // batch.
    explicit City(int agentCount, bool wholeAgents = true, int jobThreads = 0) {
        engine::Log::SetStderrEnabled(false);
        engine::TimeState::Get().Reset();
        engine::Random::Seed(42);
        scene.AddSystem<engine::PhysicsWorld>();
        nav = &scene.AddSystem<engine::NavMeshWorld>();
        scene.AddSystem<engine::AnimationSystem>();
        if (jobThreads > 0) {
            scene.AddSystem<engine::JobSystem>(jobThreads);
            prefetch = &scene.AddSystem<TarvixAISpace::AgentPathPrefetch>();
        }
        nav->bakeOnSceneLoad = false;
        beforeAgents = &scene.CreateObject("BeforeAgents").AddComponent<FrameMark>();
        const float side = 200.0f * std::sqrt(static_cast<float>(agentCount) / 1000.0f);
        const int blocks = std::max(1, static_cast<int>(side / 20.0f));
        Box({0, -0.5f, 0}, {side, 1, side});
        const float first = -10.0f * static_cast<float>(blocks - 1);
        for (int i = 0; i < blocks; ++i) {
            for (int j = 0; j < blocks; ++j) {
                const float height = engine::Random::Range(6.0f, 30.0f);
                Box({first + i * 20.0f, height / 2, first + j * 20.0f}, {10, height, 10});
            }
        }
        nav->BakeFromScene(scene);
        auto controller = std::make_shared<engine::AnimatorController>("BenchAgent");
        controller->AddLayer("Base");
        controller->AddState(0, "Idle", nullptr);
        controller->AddState(0, "Walk", nullptr);
        for (int i = 0; i < std::max(1, kTargetsPerThousand * agentCount / 1000); ++i) {
            MakeTarget(RandomMeshPoint());
        }
        for (int i = 0; i < agentCount; ++i) {
            if (wholeAgents) {
                agents.push_back(&MakeAgent(RandomMeshPoint(), controller));
            } else {
                MakeBareAgent(RandomMeshPoint());
            }
        }
        afterAgents = &scene.CreateObject("AfterAgents").AddComponent<FrameMark>();
    }

    void Box(const Vector3& center, const Vector3& size) {
        engine::GameObject& object = scene.CreateObject("Block");
        object.transform().SetPosition(center);
        object.AddComponent<engine::BoxCollider>().SetSize(size);
    }
    Vector3 RandomMeshPoint() {
        engine::NavMeshHit hit;
        nav->RandomPoint(hit, engine::NavMeshAreas::kAllAreas);
        return hit.position;
    }
    void MakeTarget(const Vector3& at) {
        engine::GameObject& object = scene.CreateObject("Player");
        object.SetTag("Player");
        object.SetLayer(kHostileLayer);
        object.transform().SetPosition(at);
        object.AddComponent<engine::Rigidbody>().SetKinematic(true);
        auto& capsule = object.AddComponent<engine::CapsuleCollider>();
        capsule.SetCenter({0, 0.9f, 0});
        capsule.SetHeight(1.8f);
        capsule.SetRadius(0.3f);
    }
    void MakeBareAgent(const Vector3& at) {
        engine::GameObject& object = scene.CreateObject("Agent");
        object.SetLayer(kAgentLayer);
        object.transform().SetPosition(at);
        object.AddComponent<engine::NavMeshAgent>();
        object.AddComponent<engine::CapsuleCollider>().SetCenter({0, 0.9f, 0});
    }
    TarvixAI& MakeAgent(const Vector3& at, std::shared_ptr<engine::AnimatorController> controller) {
        engine::GameObject& object = scene.CreateObject("Agent");
        object.SetLayer(kAgentLayer);
        object.transform().SetPosition(at);
        TarvixAI& agent = object.AddComponent<TarvixAI>();
        object.AddComponent<engine::NavMeshAgent>();
        auto& capsule = object.AddComponent<engine::CapsuleCollider>();
        capsule.SetCenter({0, 0.9f, 0});
        object.AddComponent<engine::Animator>().controller = controller;
        auto& patrol = object.AddComponent<TarvixAISpace::NormalStateBehaviour>();
        patrol.moveAnim = "Walk";
        patrol.idleAnim = {"Idle"};
        patrol.idleTime = {0.5f, 1.0f};
        agent.normalStateBehaviour = &patrol;
        agent.useNormalStateOnAwake = true;
        agent.waypoints.randomize = true;
        agent.waypoints.randomizeRadius = 20.0f;
        agent.vision.hostileTags = {"Player"};
        agent.vision.hostileAndAlertLayers = engine::LayerMask::Of(kHostileLayer);
        agent.vision.layersToDetect = engine::LayerMask::Of(0);
        // Agents keep patrolling whatever they see: the figure is the patrol-with-vision cost.
        agent.friendly = false;
        return agent;
    }
};

double Milliseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

// One platform call an agent made, with its inputs: replayed alone for the floor.
struct Query {
    enum class Kind : uint8_t {
        Sample,
        Path,
        Move,
        Overlap,
        Ray,
        SphereAll,
        ClosestPoint,
        Bounds,
        Edge
    };
    Kind kind = Kind::Sample;
    Vector3 a;            // point, origin, path start or move offset
    Vector3 b;            // ray direction or path end
    float reach = 0.0f;   // sample distance, overlap radius or ray length
    float radius = 0.0f;  // sphere cast radius
    int areaMask = engine::NavMeshAreas::kAllAreas;
    int agentType = 0;
    engine::LayerMask layers = engine::LayerMask::All();
    engine::Collider* collider = nullptr;
    engine::NavMeshAgent* mover = nullptr;

    static Query Sample(const Vector3& point, float distance,
                        int areaMask = engine::NavMeshAreas::kAllAreas, int agentType = 0) {
        Query q;
        q.kind = Kind::Sample;
        q.a = point;
        q.reach = distance;
        q.areaMask = areaMask;
        q.agentType = agentType;
        return q;
    }
    static Query Path(const Vector3& from, const Vector3& to) {
        Query q;
        q.kind = Kind::Path;
        q.a = from;
        q.b = to;
        return q;
    }
    static Query Move(engine::NavMeshAgent* agent, const Vector3& offset) {
        Query q;
        q.kind = Kind::Move;
        q.a = offset;
        q.mover = agent;
        return q;
    }
    static Query Overlap(const Vector3& center, float radius, engine::LayerMask mask) {
        Query q;
        q.kind = Kind::Overlap;
        q.a = center;
        q.reach = radius;
        q.layers = mask;
        return q;
    }
    static Query Ray(const Vector3& origin, const Vector3& direction, float length,
                     engine::LayerMask mask) {
        Query q;
        q.kind = Kind::Ray;
        q.a = origin;
        q.b = direction;
        q.reach = length;
        q.layers = mask;
        return q;
    }
    static Query SphereAll(const Vector3& origin, float radius, const Vector3& direction,
                           float length, engine::LayerMask mask) {
        Query q = Ray(origin, direction, length, mask);
        q.kind = Kind::SphereAll;
        q.radius = radius;
        return q;
    }
    static Query Closest(engine::Collider* c, const Vector3& point) {
        Query q;
        q.kind = Kind::ClosestPoint;
        q.a = point;
        q.collider = c;
        return q;
    }
    static Query Edge(const Vector3& point) {
        Query q;
        q.kind = Kind::Edge;
        q.a = point;
        return q;
    }
    static Query BoundsOf(engine::Collider* c) {
        Query q;
        q.kind = Kind::Bounds;
        q.collider = c;
        return q;
    }
};

// An agent's public state between two frames: what its next update reads.
struct AgentSnapshot {
    Vector3 position;
    Vector3 forward;
    Vector3 destination;
    Vector3 enemyColPoint;
    Vector3 pathCorner;
    size_t cornersLeft = 0;
    bool patrolling = false;  // the patrol behaviour enabled
    bool idle = false;
    int pulsePhase = 0;
    TarvixAI::State state = TarvixAI::State::normal;
};

AgentSnapshot Snapshot(const TarvixAI& agent) {
    const auto& patrol =
        static_cast<const TarvixAISpace::PatrolStateBehaviour&>(*agent.normalStateBehaviour.get());
    return {agent.transform().position(),
            agent.transform().forward(),
            agent.endDestination,
            agent.enemyColPoint,
            agent.pathCorner,
            agent.cornersLeft(),
            patrol.enabled(),
            patrol.isIdle,
            agent.visionPulsePhase(),
            agent.state};
}

// Rebuilds, from the snapshots around one agent's frame, the platform calls its update made:
// the mirror of MoveTo, RandomNavMeshLocation and the vision pulse for the agents of this
// bench (random patrol, no alert tags, multi-ray vision, no head). Results needed to choose
// the next call are taken here, untimed; the timed replay repeats every call.
class QueryPlanner {
  public:
    explicit QueryPlanner(City& city) : city_(city), draws_(7) {}

    // A walking agent's last path went to its destination; a pausing one has drawn a new
    // destination since. Called once: later runs go on from the last frame planned.
    void Begin(const std::vector<TarvixAI*>& agents) {
        for (const TarvixAI* agent : agents) {
            const AgentSnapshot now = Snapshot(*agent);
            const bool walking = now.patrolling && !now.idle;
            lastMoveTo_.push_back(walking ? now.destination : kNowhere);
            engine::NavMeshHit hit;
            const bool onMesh = city_.nav->SamplePosition(now.destination, hit, 0.3f,
                                                          engine::NavMeshAreas::kAllAreas);
            goalOnMesh_.push_back(walking && onMesh ? now.destination : kNowhere);
        }
    }

    void AgentFrame(size_t index, TarvixAI& agent, const AgentSnapshot& before,
                    const AgentSnapshot& after, std::vector<Query>& out) {
        if (before.pulsePhase >= agent.vision.pulseRate) {
            Pulse(agent, before, out);
        }
        if (after.patrolling && !before.idle) {
            Walk(index, agent, before, after, out);
        }
        if (after.destination != before.destination) {
            DrawDestination(agent, out);
        }
    }

  private:
    // Returns whether the point was on the mesh.
    bool ValidateY(const Vector3& point, const engine::LayerMask& ground, std::vector<Query>& out) {
        out.push_back(Query::Sample(point, 0.3f));
        engine::NavMeshHit hit;
        if (city_.nav->SamplePosition(point, hit, 0.3f, engine::NavMeshAreas::kAllAreas)) {
            return true;
        }
        out.push_back(Query::Ray(point, Vector3::down(), engine::Physics::kInfinity, ground));
        return false;
    }

    void Walk(size_t index, TarvixAI& agent, const AgentSnapshot& before,
              const AgentSnapshot& after, std::vector<Query>& out) {
        const float radius = agent.navmeshAgent->radius;
        const float arrival = radius < 0.3f ? 0.6f : 2.0f * radius;
        const Vector3 flatCorner(before.pathCorner.x, before.position.y, before.pathCorner.z);
        if (before.destination == lastMoveTo_[index] && before.cornersLeft == 0 &&
            Vector3::Distance(flatCorner, before.position) <= arrival) {
            return;  // arrival seen without a query
        }
        lastMoveTo_[index] = before.destination;
        ValidateY(before.position, agent.groundLayers, out);
        // A goal found on the mesh is not sampled again (the mesh stays the same here).
        if (before.destination != goalOnMesh_[index] &&
            ValidateY(before.destination, agent.groundLayers, out)) {
            goalOnMesh_[index] = before.destination;
        }
        out.push_back(Query::Path(before.position, before.destination));
        city_.nav->CalculatePath(before.position, before.destination,
                                 engine::NavMeshAreas::kAllAreas, path_);
        if (path_.status == engine::NavMeshPathStatus::Complete && !path_.corners.empty()) {
            const auto& patrol = static_cast<const TarvixAISpace::PatrolStateBehaviour&>(
                *agent.normalStateBehaviour.get());
            out.push_back(
                Query::Move(agent.navmeshAgent.get(), after.forward * (patrol.moveSpeed * kFrame)));
        }
    }

    void DrawDestination(TarvixAI& agent, std::vector<Query>& out) {
        const float radius = agent.waypoints.randomizeRadius;
        const float tooClose = 2.0f * agent.navmeshAgent->radius;
        const Vector3 position = agent.transform().position();
        for (int draw = 0; draw < TarvixAI::kMaxRandomLocationDraws; ++draw) {
            const Vector3 candidate = agent.StartPosition() + InsideUnitSphere() * radius;
            out.push_back(Query::Sample(candidate, radius, engine::NavMeshAreas::MaskOf(0),
                                        agent.navmeshAgent->agentTypeID));
            engine::NavMeshHit hit;
            if (!city_.nav->SamplePosition(candidate, hit, radius, engine::NavMeshAreas::MaskOf(0),
                                           agent.navmeshAgent->agentTypeID)) {
                continue;
            }
            const Vector3 flat(hit.position.x, position.y, hit.position.z);
            if ((flat - position).magnitude() > tooClose) {
                return;
            }
        }
    }

    void Pulse(TarvixAI& agent, const AgentSnapshot& before, std::vector<Query>& out) {
        const bool attackCone = before.state == TarvixAI::State::attack ||
                                before.state == TarvixAI::State::goingToCover ||
                                before.state == TarvixAI::State::surprised;
        float cone = agent.vision.visionDuringAlertState.coneAngle;
        float range = agent.vision.visionDuringAlertState.sightRange;
        if (before.state == TarvixAI::State::normal) {
            cone = agent.vision.visionDuringNormalState.coneAngle;
            range = agent.vision.visionDuringNormalState.sightRange;
        } else if (attackCone) {
            cone = agent.vision.visionDuringAttackState.coneAngle;
            range = agent.vision.visionDuringAttackState.sightRange;
        }
        out.push_back(Query::Overlap(before.position, range, agent.vision.hostileAndAlertLayers));
        const int count = engine::Physics::OverlapSphereNonAlloc(
            before.position, range, found_.data(), static_cast<int>(found_.size()),
            agent.vision.hostileAndAlertLayers);
        const Vector3 eye = before.position + agent.centerPosition;
        const float ceiling = before.position.y + agent.centerPosition.y + agent.vision.sightLevel +
                              agent.vision.maxSightLevel;
        const engine::LayerMask layers =
            agent.vision.layersToDetect | agent.vision.hostileAndAlertLayers;
        engine::Collider* nearestSeen = nullptr;
        int seen = 0;
        for (int i = 0; i < count && seen < 5; ++i) {
            engine::Collider* c = found_[i];
            if (!agent.vision.IsHostileTag(c->tag())) {
                continue;
            }
            out.push_back(Query::Closest(c, eye));
            const Vector3 nearest = c->ClosestPoint(eye);
            if (Vector3::Angle(before.forward, nearest - eye) > cone / 2.0f ||
                nearest.y > ceiling) {
                continue;
            }
            if (agent.vision.useMinLevel && !attackCone &&
                std::fabs(before.position.y - (nearest.y + 0.1f)) < agent.centerPosition.y) {
                continue;
            }
            if (SightRays(agent, *c, eye, before.position, layers, out)) {
                if (!nearestSeen ||
                    (c->transform().position() - before.position).sqrMagnitude() <
                        (nearestSeen->transform().position() - before.position).sqrMagnitude()) {
                    nearestSeen = c;
                }
                ++seen;
            }
        }
        Vector3 enemyPoint = before.enemyColPoint;
        if (nearestSeen) {
            out.push_back(Query::Closest(nearestSeen, eye));
            enemyPoint = nearestSeen->ClosestPoint(eye);
        }
        ValidateY(enemyPoint, agent.groundLayers, out);
    }

    // Three rays at each of the target's colliders; whether enough of them reach it.
    bool SightRays(TarvixAI& agent, engine::Collider& target, const Vector3& eye,
                   const Vector3& position, const engine::LayerMask& layers,
                   std::vector<Query>& out) {
        const std::vector<engine::Collider*> colliders =
            target.gameObject().GetComponentsInChildren<engine::Collider>();
        const int required = colliders.size() < 3 ? 1 : static_cast<int>(colliders.size()) / 2;
        int score = 0;
        for (engine::Collider* k : colliders) {
            const float length = Vector3::Distance(k->transform().position(), position) + 5.0f;
            out.push_back(Query::BoundsOf(k));
            const engine::Bounds box = k->bounds();
            const Vector3 corner(box.center.x - box.extents.x, box.center.y + box.extents.y,
                                 box.center.z + box.extents.z);
            for (const Vector3& towards : {eye, box.max(), corner}) {
                out.push_back(Query::Closest(k, towards));
                const Vector3 aim = k->ClosestPoint(towards) - eye;
                out.push_back(Query::Ray(eye, aim, length, layers));
                if (RayReaches(eye, aim, length, layers, target.transform())) {
                    ++score;
                }
            }
        }
        return score >= required;
    }

    bool RayReaches(const Vector3& eye, const Vector3& aim, float length,
                    const engine::LayerMask& layers, const engine::Transform& target) {
        const int n = engine::Physics::RaycastNonAlloc(
            eye, aim, hits_.data(), static_cast<int>(hits_.size()), length, layers);
        engine::Physics::SortByDistance(hits_.data(), n);
        for (int i = 0; i < n; ++i) {
            if (hits_[i].transform) {
                return hits_[i].transform->IsChildOf(target) ||
                       target.IsChildOf(*hits_[i].transform);
            }
        }
        return false;
    }

    // Same distribution as engine::Random::InsideUnitSphere, from a generator of the bench's
    // own so planning leaves the agents' random sequence alone.
    Vector3 InsideUnitSphere() {
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        while (true) {
            const Vector3 p(unit(draws_), unit(draws_), unit(draws_));
            if (p.sqrMagnitude() <= 1.0f) {
                return p;
            }
        }
    }

    City& city_;
    std::mt19937 draws_;
    static constexpr Vector3 kNowhere{engine::Mathf::Infinity, 0.0f, 0.0f};
    std::vector<Vector3> lastMoveTo_;
    std::vector<Vector3> goalOnMesh_;
    engine::NavMeshPath path_;
    std::array<engine::Collider*, 20> found_{};
    std::array<engine::RaycastHit, 64> hits_;
};

std::vector<Vector3> AgentPositions(const std::vector<TarvixAI*>& agents) {
    std::vector<Vector3> positions;
    for (const TarvixAI* agent : agents) {
        positions.push_back(agent->transform().position());
    }
    return positions;
}

void WarpAgents(const std::vector<TarvixAI*>& agents, const std::vector<Vector3>& positions) {
    for (size_t i = 0; i < agents.size(); ++i) {
        agents[i]->navmeshAgent->Warp(positions[i]);
    }
}

// Replays one frame's calls; ray results are sorted as the agents sort them.
void Replay(engine::NavMeshWorld& nav, const std::vector<Query>& queries, engine::NavMeshPath& path,
            std::array<engine::Collider*, 20>& found, std::array<engine::RaycastHit, 64>& hits) {
    for (const Query& q : queries) {
        switch (q.kind) {
            case Query::Kind::Sample: {
                engine::NavMeshHit hit;
                nav.SamplePosition(q.a, hit, q.reach, q.areaMask, q.agentType);
                break;
            }
            case Query::Kind::Path:
                path.ClearCorners();
                nav.CalculatePath(q.a, q.b, q.areaMask, path);
                break;
            case Query::Kind::Move:
                q.mover->Move(q.a);
                break;
            case Query::Kind::Overlap:
                engine::Physics::OverlapSphereNonAlloc(q.a, q.reach, found.data(),
                                                       static_cast<int>(found.size()), q.layers);
                break;
            case Query::Kind::Ray: {
                const int n = engine::Physics::RaycastNonAlloc(
                    q.a, q.b, hits.data(), static_cast<int>(hits.size()), q.reach, q.layers);
                engine::Physics::SortByDistance(hits.data(), n);
                break;
            }
            case Query::Kind::SphereAll: {
                const int n = engine::Physics::SphereCastNonAlloc(q.a, q.radius, q.b, hits.data(),
                                                                  7, q.reach, q.layers);
                benchmark::DoNotOptimize(n);
                break;
            }
            case Query::Kind::ClosestPoint:
                benchmark::DoNotOptimize(q.collider->ClosestPoint(q.a));
                break;
            case Query::Kind::Bounds:
                benchmark::DoNotOptimize(q.collider->bounds());
                break;
            case Query::Kind::Edge: {
                engine::NavMeshHit hit;
                nav.FindClosestEdge(q.a, hit, q.areaMask);
                break;
            }
        }
    }
}

// Separate functions so a profile tells the three timed parts apart.
[[gnu::noipa]] void AgentsFrame(City& city) {
    city.scene.Step(kFrame);
}
[[gnu::noipa]] void FloorFrame(City& city, const std::vector<Query>& queries,
                               engine::NavMeshPath& path, std::array<engine::Collider*, 20>& found,
                               std::array<engine::RaycastHit, 64>& hits) {
    Replay(*city.nav, queries, path, found, hits);
}
[[gnu::noipa]] void EngineFrame(City& city) {
    city.scene.Step(kFrame);
}

// Frames per round of the patrol case: agent frames, their replay and the engine's frames
// alternate in short rounds, so a drift in the machine's speed reaches all three alike.
constexpr int kPatrolRoundFrames = 20;

// The agents' frames are stepped one by one, their state snapshotted between frames (untimed)
// and turned into the list of platform calls each frame made. Those calls are then replayed
// alone for the floor, the agents put back where they stood, and the same scene stepped with
// the agents' components off for the engine's share of the frame.
void BM_PatrollingAgents(benchmark::State& state) {
    const int agentCount = static_cast<int>(state.range(0));
    City city(agentCount);
    city.scene.Run(kWarmupFrames, kFrame);
    double agentsMs = 0.0;
    double floorMs = 0.0;
    double engineMs = 0.0;
    double updatesMs = 0.0;  // the agents' own updates within their frames
    double frames = 0.0;
    double calls = 0.0;
    QueryPlanner planner(city);
    std::vector<std::vector<Query>> recorded(kPatrolRoundFrames);
    std::vector<AgentSnapshot> before(agentCount);
    engine::NavMeshPath path;
    std::array<engine::Collider*, 20> found{};
    std::array<engine::RaycastHit, 64> hits;
    planner.Begin(city.agents);
    testsupport::allocationCount = 0;
    for (auto _ : state) {
        const std::vector<Vector3> standing = AgentPositions(city.agents);
        for (int frame = 0; frame < kPatrolRoundFrames; ++frame) {
            for (int i = 0; i < agentCount; ++i) {
                before[i] = Snapshot(*city.agents[i]);
            }
            const auto started = std::chrono::steady_clock::now();
            AgentsFrame(city);
            agentsMs += Milliseconds(started);
            updatesMs += std::chrono::duration<double, std::milli>(city.afterAgents->at -
                                                                   city.beforeAgents->at)
                             .count();
            recorded[frame].clear();
            for (int i = 0; i < agentCount; ++i) {
                planner.AgentFrame(i, *city.agents[i], before[i], Snapshot(*city.agents[i]),
                                   recorded[frame]);
            }
            calls += static_cast<double>(recorded[frame].size());
        }

        // The replayed moves start where the agents' frames started, over the same ground.
        const std::vector<Vector3> walked = AgentPositions(city.agents);
        WarpAgents(city.agents, standing);
        for (const std::vector<Query>& queries : recorded) {
            const auto started = std::chrono::steady_clock::now();
            FloorFrame(city, queries, path, found, hits);
            floorMs += Milliseconds(started);
        }
        WarpAgents(city.agents, walked);
        for (TarvixAI* agent : city.agents) {
            agent->SetEnabled(false);
        }
        for (int frame = 0; frame < kPatrolRoundFrames; ++frame) {
            const auto started = std::chrono::steady_clock::now();
            EngineFrame(city);
            engineMs += Milliseconds(started);
        }
        for (TarvixAI* agent : city.agents) {
            agent->SetEnabled(true);
        }
        frames += kPatrolRoundFrames;
    }
    state.counters["ms_per_frame"] = agentsMs / frames;
    state.counters["floor_ms_per_frame"] = floorMs / frames;
    state.counters["engine_ms_per_frame"] = engineMs / frames;
    state.counters["agent_updates_ms_per_frame"] = updatesMs / frames;
    state.counters["ratio_updates_to_floor"] = updatesMs / floorMs;
    state.counters["ratio_to_floor"] = agentsMs / floorMs;
    state.counters["ratio_to_floor_and_engine"] = agentsMs / (floorMs + engineMs);
    state.counters["us_per_agent_frame"] = agentsMs * 1000.0 / (frames * agentCount);
    state.counters["calls_per_agent_frame"] = calls / (frames * agentCount);
    state.counters["allocations_per_agent_frame"] =
        static_cast<double>(testsupport::allocationCount) / (frames * agentCount);
}

BENCHMARK(BM_PatrollingAgents)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kTimedFrames * 2 / kPatrolRoundFrames);

// The patrol case's agents with their path searches and sight rays batched on a job system:
// the argument is the thread count (0: no job system, the sequential figure of the same run).
// The frames are timed whole; paths_batched_share is the batch's searches per agent-frame,
// and paths_taken_share those the agents took; sight_rays_taken_share is the share of the
// batch's sight rays that agents took.
void BM_PatrollingAgentsOnThreads(benchmark::State& state) {
    const int agentCount = 4000;
    const int threads = static_cast<int>(state.range(0));
    City city(agentCount, true, threads);
    city.scene.Run(kWarmupFrames, kFrame);
    const int64_t requestedBefore = city.prefetch ? city.prefetch->pathsRequested() : 0;
    const int64_t takenBefore = city.prefetch ? city.prefetch->pathsTaken() : 0;
    const double batchBefore = city.prefetch ? city.prefetch->batchSeconds() : 0.0;
    const int64_t raysCastBefore = city.prefetch ? city.prefetch->sightRaysCast() : 0;
    const int64_t raysTakenBefore = city.prefetch ? city.prefetch->sightRaysTaken() : 0;
    double agentsMs = 0.0;
    double updatesMs = 0.0;
    double frames = 0.0;
    for (auto _ : state) {
        for (int frame = 0; frame < kTimedFrames; ++frame) {
            const auto started = std::chrono::steady_clock::now();
            AgentsFrame(city);
            agentsMs += Milliseconds(started);
            updatesMs += std::chrono::duration<double, std::milli>(city.afterAgents->at -
                                                                   city.beforeAgents->at)
                             .count();
        }
        frames += kTimedFrames;
    }
    const int64_t requested = city.prefetch ? city.prefetch->pathsRequested() - requestedBefore : 0;
    state.counters["ms_per_frame"] = agentsMs / frames;
    state.counters["agent_updates_ms_per_frame"] = updatesMs / frames;
    state.counters["us_per_agent_frame"] = agentsMs * 1000.0 / (frames * agentCount);
    const int64_t taken = city.prefetch ? city.prefetch->pathsTaken() - takenBefore : 0;
    state.counters["paths_batched_share"] = static_cast<double>(requested) / (frames * agentCount);
    state.counters["paths_taken_share"] = static_cast<double>(taken) / (frames * agentCount);
    state.counters["batch_ms_per_frame"] =
        city.prefetch ? (city.prefetch->batchSeconds() - batchBefore) * 1000.0 / frames : 0.0;
    const int64_t raysCast = city.prefetch ? city.prefetch->sightRaysCast() - raysCastBefore : 0;
    const int64_t raysTaken = city.prefetch ? city.prefetch->sightRaysTaken() - raysTakenBefore : 0;
    state.counters["sight_rays_batched_per_agent_frame"] =
        static_cast<double>(raysCast) / (frames * agentCount);
    state.counters["sight_rays_taken_share"] =
        raysCast > 0 ? static_cast<double>(raysTaken) / static_cast<double>(raysCast) : 0.0;
}

BENCHMARK(BM_PatrollingAgentsOnThreads)
    ->Arg(0)
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// Heap bytes an agent holds after a second of patrolling, beyond its capsule and navigation
// agent: the live bytes of the city with its agents, less those of the same city whose agent
// objects carry only a capsule and a navigation agent, plus what an empty object and its
// transform hold (the agent's own object is part of its cost). Bullet and Detour allocate
// outside operator new, so the capsule's body and the navigation agent's crowd slot are not
// in either figure. The largest parts are printed beside the total.
long long LiveBytesAfterWarmup(int agentCount, bool wholeAgents) {
    City city(agentCount, wholeAgents);
    city.scene.Run(kWarmupFrames, kFrame);
    return testsupport::liveBytes;
}

long long LiveBytesOfEmptyObjects(int count) {
    const long long before = testsupport::liveBytes;
    engine::Scene scene;
    for (int i = 0; i < count; ++i) {
        scene.CreateObject("Agent");
    }
    scene.Run(1, kFrame);
    return testsupport::liveBytes - before;
}

void BM_AgentMemory(benchmark::State& state) {
    const int agentCount = static_cast<int>(state.range(0));
    double perAgent = 0.0;
    for (auto _ : state) {
        const long long base = testsupport::liveBytes;
        const long long whole = LiveBytesAfterWarmup(agentCount, true) - base;
        const long long bare = LiveBytesAfterWarmup(agentCount, false) - base;
        const long long object = LiveBytesOfEmptyObjects(agentCount);
        perAgent = static_cast<double>(whole - bare + object) / agentCount;
    }
    state.counters["bytes_per_agent"] = perAgent;
    state.counters["object_and_transform_bytes"] =
        static_cast<double>(LiveBytesOfEmptyObjects(agentCount)) / agentCount;
    state.counters["sizeof_TarvixAI"] = sizeof(TarvixAI);
    state.counters["sizeof_patrol_behaviour"] = sizeof(TarvixAISpace::NormalStateBehaviour);
    state.counters["sizeof_Animator"] = sizeof(engine::Animator);
}

BENCHMARK(BM_AgentMemory)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- Agents fighting targets in turns.

// 200 x 200 m of open ground, targets on a grid 14 m apart, five melee agents around each;
// every target's manager hands out a turn each second. The agents chase, strafe, back away
// and attack.
struct Arena {
    static constexpr int kAgentsPerTarget = 5;
    engine::Scene scene;
    engine::NavMeshWorld* nav = nullptr;
    std::vector<TarvixAI*> agents;
    std::vector<TarvixAISpace::AttackStateBehaviour*> fights;
    FrameMark* beforeAgents = nullptr;
    FrameMark* afterAgents = nullptr;

    explicit Arena(int agentCount) {
        engine::Log::SetStderrEnabled(false);
        engine::TimeState::Get().Reset();
        engine::Random::Seed(42);
        scene.AddSystem<engine::PhysicsWorld>();
        nav = &scene.AddSystem<engine::NavMeshWorld>();
        scene.AddSystem<engine::AnimationSystem>();
        nav->bakeOnSceneLoad = false;
        beforeAgents = &scene.CreateObject("BeforeAgents").AddComponent<FrameMark>();
        engine::GameObject& ground = scene.CreateObject("Ground");
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<engine::BoxCollider>().SetSize({200, 1, 200});
        nav->BakeFromScene(scene);
        auto controller = std::make_shared<engine::AnimatorController>("BenchFighter");
        controller->AddLayer("Base");
        for (const char* name :
             {"Idle", "Run", "Strafe Left", "Strafe Right", "Walk Backwards", "Melee Attack"}) {
            controller->AddState(0, name, nullptr);
        }
        const int targets = (agentCount + kAgentsPerTarget - 1) / kAgentsPerTarget;
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(targets))));
        for (int t = 0; t < targets; ++t) {
            const Vector3 at(-91.0f + 14.0f * static_cast<float>(t % side), 0,
                             -91.0f + 14.0f * static_cast<float>(t / side));
            MakeTarget(at);
            for (int k = 0; k < kAgentsPerTarget && static_cast<int>(agents.size()) < agentCount;
                 ++k) {
                const float angle = engine::Random::Range(0.0f, 360.0f);
                const float distance = engine::Random::Range(4.0f, 7.0f);
                const Vector3 offset =
                    engine::Quaternion::Euler(0, angle, 0) * Vector3::forward() * distance;
                MakeAgent(at + offset, angle + 180.0f, controller);
            }
        }
        afterAgents = &scene.CreateObject("AfterAgents").AddComponent<FrameMark>();
    }

    void MakeTarget(const Vector3& at) {
        engine::GameObject& object = scene.CreateObject("Player");
        object.SetTag("Player");
        object.SetLayer(kHostileLayer);
        object.transform().SetPosition(at);
        object.AddComponent<engine::Rigidbody>().SetKinematic(true);
        auto& capsule = object.AddComponent<engine::CapsuleCollider>();
        capsule.SetCenter({0, 0.9f, 0});
        capsule.SetHeight(1.8f);
        capsule.SetRadius(0.3f);
        object.AddComponent<TarvixAIEnemyManager>().attackTimer = 1.0f;
    }

    void MakeAgent(const Vector3& at, float yaw,
                   std::shared_ptr<engine::AnimatorController> controller) {
        engine::GameObject& object = scene.CreateObject("Fighter");
        object.SetLayer(kAgentLayer);
        object.transform().SetPositionAndRotation(at, engine::Quaternion::Euler(0, yaw, 0));
        TarvixAI& agent = object.AddComponent<TarvixAI>();
        object.AddComponent<engine::NavMeshAgent>();
        auto& capsule = object.AddComponent<engine::CapsuleCollider>();
        capsule.SetCenter({0, 0.9f, 0});
        object.AddComponent<engine::Animator>().controller = controller;
        auto& fight = object.AddComponent<TarvixAISpace::AttackStateBehaviour>();
        fight.idleAnim = "Idle";
        fight.moveAnim = "Run";
        fight.distanceFromEnemy = 3.0f;
        fight.attacks = {{"Melee Attack", 0.8f, 0.1f, false, 0}};
        fight.moveBackwards = true;
        fight.moveBackwardsDistance = 1.5f;
        fight.moveBackwardsAnim = "Walk Backwards";
        fight.strafe = true;
        fight.strafeTime = {1.0f, 2.0f};
        fight.leftStrafeAnim = "Strafe Left";
        fight.rightStrafeAnim = "Strafe Right";
        fight.strafeLayersToAvoid = engine::LayerMask::Of(kAgentLayer);
        agent.attackStateBehaviour = &fight;
        agent.useNormalStateOnAwake = false;
        agent.useAlertStateOnAwake = true;
        agent.vision.hostileTags = {"Player"};
        agent.vision.hostileAndAlertLayers = engine::LayerMask::Of(kHostileLayer);
        agent.vision.layersToDetect = engine::LayerMask::Of(0);
        agents.push_back(&agent);
        fights.push_back(&fight);
    }
};

// A fighter's state between two frames: what its next update reads and what it did.
struct FighterSnapshot {
    Vector3 position;
    Vector3 enemyColPoint;
    TarvixAI::State state = TarvixAI::State::alert;
    bool hasEnemy = false;
    int pulsePhase = 0;
    int checkPathElapsed = 0;
    int strafeCheckPathElapsed = 0;
    bool strafing = false;
    bool attackStarted = false;
    std::string anim;
};

FighterSnapshot SnapshotFighter(const TarvixAI& agent,
                                const TarvixAISpace::AttackStateBehaviour& fight) {
    return {
        agent.transform().position(),           agent.enemyColPoint,      agent.state,
        static_cast<bool>(agent.enemyToAttack), agent.visionPulsePhase(), fight.checkPathElapsed,
        fight.strafeCheckPathElapsed,           fight.isStrafing,         fight.startAttackTimer,
        agent.animManager.currentState};
}

// Rebuilds the platform calls of one fighter's frame from its snapshots, by the phase it was
// in: the vision pulse (overlap, collider points, three sight rays per collider, the ground
// point), the reachability test every third engaging frame (bounds, a ray down, a path), a
// chase or a backing step (mesh samples, a path and a move; backing adds its ray and path
// test), a strafe step (the sphere cast, the sight ray, the walk; every fifth step the mesh
// and side-path test) and the ray before an attack.
class FightPlanner {
  public:
    explicit FightPlanner(Arena& arena) : arena_(arena) {}

    void AgentFrame(TarvixAI& agent, const FighterSnapshot& before, const FighterSnapshot& after,
                    std::vector<Query>& out) {
        const Vector3 eye = before.position + agent.centerPosition;
        if (before.pulsePhase >= agent.vision.pulseRate) {
            Pulse(agent, before, eye, out);
        }
        if (!after.hasEnemy || after.state != TarvixAI::State::attack) {
            return;
        }
        if (before.checkPathElapsed >= 3) {
            if (engine::Collider* c = agent.enemyToAttack->GetComponent<engine::Collider>()) {
                out.push_back(Query::BoundsOf(c));
                const engine::Bounds box = c->bounds();
                out.push_back(Query::Ray(box.center - box.extents, Vector3::down(),
                                         engine::Physics::kInfinity, agent.groundLayers));
            }
            Walk(before.position, before.enemyColPoint, nullptr, Vector3::zero(), out);
        }
        const Vector3 moved = after.position - before.position;
        if (after.anim == "Walk Backwards" && moved.sqrMagnitude() > 0.0f) {
            out.push_back(Query::Ray(eye, -agent.transform().forward(), 1.3f, LayerMask()));
            Walk(before.position, after.position, nullptr, Vector3::zero(), out);
            Walk(before.position, after.position, agent.navmeshAgent.get(), moved, out);
        } else if (after.strafing && moved.sqrMagnitude() > 0.0f) {
            if (before.strafeCheckPathElapsed >= 5) {
                out.push_back(Query::Sample(before.position, 0.3f));
                out.push_back(Query::Sample(before.position, 0.5f));
                Walk(before.position, after.position, nullptr, Vector3::zero(), out);
            }
            out.push_back(Query::SphereAll(eye, 0.15f, moved, 1.8f, LayerMask()));
            out.push_back(Query::Ray(eye, before.enemyColPoint - eye, 10.0f, LayerMask()));
            Walk(before.position, after.position, agent.navmeshAgent.get(), moved, out);
        } else if (after.anim == "Run" && moved.sqrMagnitude() > 0.0f) {
            Walk(before.position, before.enemyColPoint, agent.navmeshAgent.get(), moved, out);
        }
        if (after.attackStarted && !before.attackStarted) {
            out.push_back(Query::Ray(eye, before.enemyColPoint - eye, 10.0f, LayerMask()));
        }
    }

  private:
    static engine::LayerMask LayerMask() {
        return engine::LayerMask::Of(0) | engine::LayerMask::Of(kHostileLayer) |
               engine::LayerMask::Of(kAgentLayer);
    }

    // Both ends checked against the mesh, the path, and the move when there is one.
    void Walk(const Vector3& from, const Vector3& to, engine::NavMeshAgent* mover,
              const Vector3& moved, std::vector<Query>& out) {
        out.push_back(Query::Sample(from, 0.3f));
        out.push_back(Query::Sample(to, 0.3f));
        out.push_back(Query::Path(from, to));
        if (mover) {
            out.push_back(Query::Move(mover, moved));
        }
    }

    void Pulse(TarvixAI& agent, const FighterSnapshot& before, const Vector3& eye,
               std::vector<Query>& out) {
        const float range = before.state == TarvixAI::State::attack
                                ? agent.vision.visionDuringAttackState.sightRange
                                : agent.vision.visionDuringAlertState.sightRange;
        const engine::LayerMask hostile = agent.vision.hostileAndAlertLayers;
        out.push_back(Query::Overlap(before.position, range, hostile));
        const int count = engine::Physics::OverlapSphereNonAlloc(
            before.position, range, found_.data(), static_cast<int>(found_.size()), hostile);
        const engine::LayerMask layers = agent.vision.layersToDetect | hostile;
        for (int i = 0; i < std::min(count, 5); ++i) {
            engine::Collider* c = found_[i];
            out.push_back(Query::Closest(c, eye));
            out.push_back(Query::BoundsOf(c));
            for (int ray = 0; ray < 3; ++ray) {
                out.push_back(Query::Closest(c, eye));
                out.push_back(Query::Ray(eye, c->ClosestPoint(eye) - eye, range + 5.0f, layers));
            }
        }
        out.push_back(Query::Sample(before.enemyColPoint, 0.3f));
    }

    Arena& arena_;
    std::array<engine::Collider*, 20> found_{};
};

// Times of a course's fighting agents and of the floor of the calls they made.
struct FloorTimes {
    double agentsMs = 0.0;
    double updatesMs = 0.0;  // the agents' own updates within their frames
    double floorMs = 0.0;
    double frames = 0.0;
    double calls = 0.0;
};

// As the patrol case: the course's frames stepped one by one, each agent's state taken by
// `snapshot(index)` around them and turned into its platform calls by
// `plan(index, before, after, calls)` (untimed); then the agents put back where they stood,
// those calls replayed alone for the floor, and the agents returned to where they fought.
template <class Course, class Snapshotter, class Planner>
FloorTimes TimeAgainstTheFloor(benchmark::State& state, Course& course, Snapshotter snapshot,
                               Planner plan) {
    const size_t agentCount = course.agents.size();
    FloorTimes times;
    std::vector<std::vector<Query>> recorded(kTimedFrames);
    std::vector<decltype(snapshot(size_t{0}))> before(agentCount);
    engine::NavMeshPath path;
    std::array<engine::Collider*, 20> found{};
    std::array<engine::RaycastHit, 64> hits;
    for (auto _ : state) {
        const std::vector<Vector3> standing = AgentPositions(course.agents);
        for (int frame = 0; frame < kTimedFrames; ++frame) {
            for (size_t i = 0; i < agentCount; ++i) {
                before[i] = snapshot(i);
            }
            const auto started = std::chrono::steady_clock::now();
            course.scene.Step(kFrame);
            times.agentsMs += Milliseconds(started);
            times.updatesMs += std::chrono::duration<double, std::milli>(course.afterAgents->at -
                                                                         course.beforeAgents->at)
                                   .count();
            recorded[frame].clear();
            for (size_t i = 0; i < agentCount; ++i) {
                plan(i, before[i], snapshot(i), recorded[frame]);
            }
            times.calls += static_cast<double>(recorded[frame].size());
        }
        const std::vector<Vector3> fought = AgentPositions(course.agents);
        WarpAgents(course.agents, standing);
        for (const std::vector<Query>& queries : recorded) {
            const auto started = std::chrono::steady_clock::now();
            Replay(*course.nav, queries, path, found, hits);
            times.floorMs += Milliseconds(started);
        }
        WarpAgents(course.agents, fought);
        times.frames += kTimedFrames;
    }
    return times;
}

// The counters every fighting case reports; `perAgentFrame` is divided by the agent-frames.
void SetFloorCounters(benchmark::State& state, const FloorTimes& times, size_t agentCount) {
    const double agentFrames = times.frames * static_cast<double>(agentCount);
    state.counters["ms_per_frame"] = times.agentsMs / times.frames;
    state.counters["floor_ms_per_frame"] = times.floorMs / times.frames;
    state.counters["agent_updates_ms_per_frame"] = times.updatesMs / times.frames;
    state.counters["ratio_updates_to_floor"] = times.updatesMs / times.floorMs;
    state.counters["ratio_to_floor"] = times.agentsMs / times.floorMs;
    state.counters["us_per_agent_frame"] = times.agentsMs * 1000.0 / agentFrames;
    state.counters["calls_per_agent_frame"] = times.calls / agentFrames;
}

void BM_FightingAgents(benchmark::State& state) {
    const int agentCount = static_cast<int>(state.range(0));
    Arena arena(agentCount);
    arena.scene.Run(kWarmupFrames, kFrame);
    double attacksStarted = 0.0;
    double strafingFrames = 0.0;
    FightPlanner planner(arena);
    const FloorTimes times = TimeAgainstTheFloor(
        state, arena, [&](size_t i) { return SnapshotFighter(*arena.agents[i], *arena.fights[i]); },
        [&](size_t i, const FighterSnapshot& before, const FighterSnapshot& after,
            std::vector<Query>& out) {
            planner.AgentFrame(*arena.agents[i], before, after, out);
            attacksStarted += after.attackStarted && !before.attackStarted ? 1.0 : 0.0;
            strafingFrames += after.strafing ? 1.0 : 0.0;
        });
    SetFloorCounters(state, times, arena.agents.size());
    state.counters["attacks_per_second"] = attacksStarted / (times.frames * kFrame);
    state.counters["strafing_share"] = strafingFrames / (times.frames * agentCount);
}

BENCHMARK(BM_FightingAgents)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2);

// ---- Cover shooters searching for and holding cover.

// 200 x 200 m of open ground, targets on a grid 20 m apart; south of each target a low and a
// high cover and three cover shooters, so two of them hold a cover and the third searches
// every frame (the costliest path of the cover behaviour) while it fights in the open.
struct CoverCourse {
    static constexpr int kShootersPerTarget = 3;
    static constexpr int kCoverLayer = 14;
    engine::Scene scene;
    engine::NavMeshWorld* nav = nullptr;
    std::vector<TarvixAI*> agents;
    std::vector<TarvixAISpace::GoingToCoverBehaviour*> covers;
    FrameMark* beforeAgents = nullptr;
    FrameMark* afterAgents = nullptr;

    explicit CoverCourse(int agentCount) {
        engine::Log::SetStderrEnabled(false);
        engine::TimeState::Get().Reset();
        engine::Random::Seed(42);
        scene.AddSystem<engine::PhysicsWorld>();
        nav = &scene.AddSystem<engine::NavMeshWorld>();
        scene.AddSystem<engine::AnimationSystem>();
        nav->bakeOnSceneLoad = false;
        nav->walkableLayers = ~engine::LayerMask::Of(kCoverLayer);
        beforeAgents = &scene.CreateObject("BeforeAgents").AddComponent<FrameMark>();
        Box("Ground", {0, -0.5f, 0}, {200, 1, 200}, 0);
        auto controller = std::make_shared<engine::AnimatorController>("BenchShooter");
        controller->AddLayer("Base");
        for (const char* name : {"Idle", "Run", "Shoot", "Cover Low", "Cover High"}) {
            controller->AddState(0, name, nullptr);
        }
        const int targets = (agentCount + kShootersPerTarget - 1) / kShootersPerTarget;
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(targets))));
        for (int t = 0; t < targets; ++t) {
            const Vector3 at(-90.0f + 20.0f * static_cast<float>(t % side), 0,
                             -80.0f + 20.0f * static_cast<float>(t / side));
            MakeTarget(at);
            Box("LowCover", at + Vector3(-3, 0.5f, -6), {3, 1, 0.6f}, kCoverLayer);
            Box("HighCover", at + Vector3(3, 1.5f, -6), {3, 3, 0.6f}, kCoverLayer);
            for (int k = 0; k < kShootersPerTarget && static_cast<int>(agents.size()) < agentCount;
                 ++k) {
                MakeShooter(at + Vector3(-2.0f + 2.0f * static_cast<float>(k), 0, -11), controller);
            }
        }
        nav->BakeFromScene(scene);
        afterAgents = &scene.CreateObject("AfterAgents").AddComponent<FrameMark>();
    }

    void Box(const char* name, const Vector3& center, const Vector3& size, int layer) {
        engine::GameObject& object = scene.CreateObject(name);
        object.SetLayer(layer);
        object.transform().SetPosition(center);
        object.AddComponent<engine::BoxCollider>().SetSize(size);
    }

    void MakeTarget(const Vector3& at) {
        engine::GameObject& object = scene.CreateObject("Player");
        object.SetTag("Player");
        object.SetLayer(kHostileLayer);
        object.transform().SetPosition(at);
        object.AddComponent<engine::Rigidbody>().SetKinematic(true);
        auto& capsule = object.AddComponent<engine::CapsuleCollider>();
        capsule.SetCenter({0, 0.9f, 0});
        capsule.SetHeight(1.8f);
        capsule.SetRadius(0.3f);
    }

    void MakeShooter(const Vector3& at, std::shared_ptr<engine::AnimatorController> controller) {
        engine::GameObject& object = scene.CreateObject("Shooter");
        object.SetLayer(kAgentLayer);
        object.transform().SetPosition(at);
        TarvixAI& agent = object.AddComponent<TarvixAI>();
        object.AddComponent<engine::NavMeshAgent>();
        object.AddComponent<engine::CapsuleCollider>().SetCenter({0, 0.9f, 0});
        object.AddComponent<engine::Animator>().controller = controller;
        auto& shooter = object.AddComponent<TarvixAISpace::CoverShooterBehaviour>();
        shooter.idleAnim = "Idle";
        shooter.moveAnim = "Run";
        shooter.shootingAnim = "Shoot";
        shooter.firstSightDecision =
            TarvixAISpace::CoverShooterBehaviour::FirstSightDecision::TakeCover;
        auto& cover = object.AddComponent<TarvixAISpace::GoingToCoverBehaviour>();
        cover.coverLayers = engine::LayerMask::Of(kCoverLayer);
        cover.searchDistance = 12.0f;
        cover.lowCoverAnim = "Cover Low";
        cover.highCoverAnim = "Cover High";
        agent.coverShooterMode = true;
        agent.coverShooterBehaviour = &shooter;
        agent.goingToCoverBehaviour = &cover;
        agent.useNormalStateOnAwake = false;
        agent.useAlertStateOnAwake = true;
        agent.vision.hostileTags = {"Player"};
        agent.vision.hostileAndAlertLayers = engine::LayerMask::Of(kHostileLayer);
        agent.vision.layersToDetect = engine::LayerMask::Of(0);
        agents.push_back(&agent);
        covers.push_back(&cover);
    }
};

// A shooter's state between two frames.
struct ShooterSnapshot {
    Vector3 position;
    Vector3 enemyColPoint;
    Vector3 eye;
    TarvixAI::State state = TarvixAI::State::alert;
    bool hasEnemy = false;
    bool searching = false;  // in the cover state with no cover chosen
    bool inCover = false;
    int pulsePhase = 0;
};

ShooterSnapshot SnapshotShooter(const TarvixAI& agent,
                                const TarvixAISpace::GoingToCoverBehaviour& cover) {
    const bool coverState = agent.state == TarvixAI::State::goingToCover;
    return {agent.transform().position(),
            agent.enemyColPoint,
            agent.Eye(),
            agent.state,
            static_cast<bool>(agent.enemyToAttack),
            coverState && !cover.coverProps.cover,
            coverState && agent.tookCover,
            agent.visionPulsePhase()};
}

// Rebuilds the platform calls of one shooter's frame: the vision pulse; a cover search (the
// overlap for covers and for the enemy's cover, each candidate's ground sample, then in order
// of distance each side's mesh sample and edge, path and sight sphere cast until a side
// hides); in cover the blown ray and the ray to the cover's surface; a walk's samples, path
// and move.
class CoverPlanner {
  public:
    explicit CoverPlanner(CoverCourse& course) : course_(course) {}

    void AgentFrame(TarvixAI& agent, const TarvixAISpace::GoingToCoverBehaviour& cover,
                    const ShooterSnapshot& before, const ShooterSnapshot& after,
                    std::vector<Query>& out) {
        if (before.pulsePhase >= agent.vision.pulseRate) {
            Pulse(agent, before, out);
        }
        if (!before.hasEnemy) {
            return;
        }
        if (before.searching) {
            Search(agent, cover, before, out);
        } else if (before.inCover) {
            const Vector3 towards = before.enemyColPoint - before.eye;
            out.push_back(Query::Ray(before.eye, towards, towards.magnitude() + 5.0f,
                                     engine::LayerMask::All()));
            if (const engine::Transform* chosen = cover.coverProps.cover.get()) {
                out.push_back(Query::Ray(before.position, chosen->position() - before.position,
                                         engine::Physics::kInfinity, cover.coverLayers));
            }
        }
        const Vector3 moved = after.position - before.position;
        if (moved.sqrMagnitude() > 0.0f) {
            out.push_back(Query::Sample(before.position, 0.3f));
            out.push_back(Query::Sample(after.position, 0.3f));
            out.push_back(Query::Path(before.position, after.position));
            out.push_back(Query::Move(agent.navmeshAgent.get(), moved));
        }
    }

  private:
    void Search(TarvixAI& agent, const TarvixAISpace::GoingToCoverBehaviour& cover,
                const ShooterSnapshot& before, std::vector<Query>& out) {
        out.push_back(Query::Overlap(before.position, cover.searchDistance, cover.coverLayers));
        const int count = engine::Physics::OverlapSphereNonAlloc(
            before.position, cover.searchDistance, found_.data(), static_cast<int>(found_.size()),
            cover.coverLayers);
        out.push_back(Query::Overlap(before.enemyColPoint, 1.5f, cover.coverLayers));
        std::vector<engine::Collider*> candidates(found_.begin(), found_.begin() + count);
        for (engine::Collider* c : candidates) {
            out.push_back(Query::Sample(c->transform().position(), 0.3f));
            out.push_back(Query::BoundsOf(c));
        }
        std::sort(candidates.begin(), candidates.end(), [&](auto* a, auto* b) {
            return Vector3::Distance(before.position, a->transform().position()) <
                   Vector3::Distance(before.position, b->transform().position());
        });
        for (engine::Collider* c : candidates) {
            const engine::Bounds box = c->bounds();
            const float radius = 2.0f * box.extents.x + 2.0f * box.extents.z;
            const Vector3 at = c->transform().position();
            engine::NavMeshHit nearest;
            engine::NavMeshHit edge;
            if (!Side(at, radius, nearest, edge, out)) {
                continue;
            }
            const auto hides = [&](const engine::NavMeshHit& side) {
                return Vector3::Dot(side.normal,
                                    (before.enemyColPoint - side.position).normalized()) <
                       cover.hideSensitivity;
            };
            if (!hides(edge)) {
                const Vector3 far =
                    at - 2.0f * (before.enemyColPoint - nearest.position).normalized();
                if (!Side(far, radius, nearest, edge, out) || !hides(edge)) {
                    continue;
                }
            }
            out.push_back(Query::Path(before.position, edge.position));
            out.push_back(Query::SphereAll(edge.position + Vector3(0, 0.6f, 0), 0.05f,
                                           before.enemyColPoint - edge.position, 20.0f,
                                           engine::LayerMask::All()));
            course_.nav->CalculatePath(before.position, edge.position,
                                       engine::NavMeshAreas::kAllAreas, path_);
            if (path_.status == engine::NavMeshPathStatus::Complete) {
                return;  // the usual outcome: this side is taken (or taken by another first)
            }
        }
    }

    bool Side(const Vector3& point, float radius, engine::NavMeshHit& nearest,
              engine::NavMeshHit& edge, std::vector<Query>& out) {
        out.push_back(Query::Sample(point, radius));
        if (!course_.nav->SamplePosition(point, nearest, radius, engine::NavMeshAreas::kAllAreas)) {
            return false;
        }
        out.push_back(Query::Edge(nearest.position));
        return course_.nav->FindClosestEdge(nearest.position, edge,
                                            engine::NavMeshAreas::kAllAreas);
    }

    void Pulse(TarvixAI& agent, const ShooterSnapshot& before, std::vector<Query>& out) {
        const float range = before.state == TarvixAI::State::alert
                                ? agent.vision.visionDuringAlertState.sightRange
                                : agent.vision.visionDuringAttackState.sightRange;
        const engine::LayerMask hostile = agent.vision.hostileAndAlertLayers;
        out.push_back(Query::Overlap(before.position, range, hostile));
        const int count = engine::Physics::OverlapSphereNonAlloc(
            before.position, range, found_.data(), static_cast<int>(found_.size()), hostile);
        for (int i = 0; i < std::min(count, 5); ++i) {
            engine::Collider* c = found_[i];
            out.push_back(Query::Closest(c, before.eye));
            out.push_back(Query::BoundsOf(c));
            for (int ray = 0; ray < 3; ++ray) {
                out.push_back(Query::Closest(c, before.eye));
                out.push_back(Query::Ray(before.eye, c->ClosestPoint(before.eye) - before.eye,
                                         range + 5.0f, hostile));
            }
        }
        out.push_back(Query::Sample(before.enemyColPoint, 0.3f));
    }

    CoverCourse& course_;
    std::array<engine::Collider*, 20> found_{};
    engine::NavMeshPath path_;
};

void BM_CoverShooters(benchmark::State& state) {
    const int agentCount = static_cast<int>(state.range(0));
    CoverCourse course(agentCount);
    course.scene.Run(3 * kWarmupFrames, kFrame);  // into the fight: covers chosen or searched
    double searching = 0.0;
    double holding = 0.0;
    CoverPlanner planner(course);
    const FloorTimes times = TimeAgainstTheFloor(
        state, course,
        [&](size_t i) { return SnapshotShooter(*course.agents[i], *course.covers[i]); },
        [&](size_t i, const ShooterSnapshot& before, const ShooterSnapshot& after,
            std::vector<Query>& out) {
            searching += before.searching ? 1.0 : 0.0;
            holding += before.inCover ? 1.0 : 0.0;
            planner.AgentFrame(*course.agents[i], *course.covers[i], before, after, out);
        });
    SetFloorCounters(state, times, course.agents.size());
    state.counters["searching_share"] = searching / (times.frames * agentCount);
    state.counters["holding_share"] = holding / (times.frames * agentCount);
}

BENCHMARK(BM_CoverShooters)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
