#pragma once
#include <functional>

#include "ai/behaviours/attack_state_behaviour.h"
#include "ai/behaviours/flee_behaviour.h"
#include "ai/core/tarvix_ai_enemy_manager.h"
#include "ai_fixture.h"
#include "stall_detector.h"

namespace ai_test {

using TarvixAISpace::AttackStateBehaviour;
using TarvixAISpace::FleeBehaviour;

// A layer nothing but the attack ray looks at.
constexpr int kBlockerLayer = 13;

// Keeps itself between an agent's eye and a target: a trigger on a layer only the attack
// ray (or the line of fire) checks, as an ally would stand in the way of that ray.
class Shield : public engine::Component {
    SANDBOX_COMPONENT(Shield, engine::Component)

  public:
    engine::Handle<TarvixAI> agent;
    engine::Handle<GameObject> target;
    void OnUpdate() override {
        const Vector3 aim = target->transform().position() + Vector3(0, 1.2f, 0);
        transform().SetPosition(Vector3::Lerp(agent->Eye(), aim, 0.5f));
    }
};

// Agents in `alert` that turn to `attack` on sight, with an attack behaviour built in code
// (so its fields are exactly the defaults unless a test sets them).
class AttackTest : public AiTest {
  protected:
    AttackTest() {
        for (const char* name : {"Melee Attack", "Shoot", "Strafe Left", "Strafe Right",
                                 "Walk Backwards", "Run", "Search", "Look", "EndSearch"}) {
            controller->AddState(0, name, nullptr);
        }
    }

    // The agent starts in `alert`, whose patrol holds it at `spot`, facing where it was put.
    void HoldAlertAt(TarvixAI& agent, const Vector3& spot) {
        agent.useNormalStateOnAwake = false;
        agent.useAlertStateOnAwake = true;
        agent.waypoints.randomize = false;
        agent.waypoints.waypoints = {spot};
        AddPatrol<TarvixAISpace::AlertStateBehaviour>(agent).idleTime = {60.0f, 60.0f};
    }
    // The test animation names of the moves the attack state and the cover shooter share.
    template <class Fighter>
    static void NameFighterAnims(Fighter& fighter) {
        fighter.idleAnim = "AlertIdle";
        fighter.moveAnim = "Run";
        fighter.moveBackwardsAnim = "Walk Backwards";
        fighter.leftStrafeAnim = "Strafe Left";
        fighter.rightStrafeAnim = "Strafe Right";
        fighter.searchPointAnim = "Look";
        fighter.endSearchAnim = "EndSearch";
    }

    AttackStateBehaviour& AddAttack(TarvixAI& agent) {
        HoldAlertAt(agent, agent.transform().position());
        auto& attack = agent.gameObject().AddComponent<AttackStateBehaviour>();
        NameFighterAnims(attack);
        attack.attacks = {{"Melee Attack", 1.0f, 0.1f, false, 0}};
        agent.attackStateBehaviour = &attack;
        return attack;
    }
    TarvixAI& Attacker(const Vector3& position, float yawDegrees = 0.0f) {
        TarvixAI& agent = MakeAgent(position, yawDegrees);
        AddAttack(agent);
        return agent;
    }
    // Puts the agent down at once, before or after its first frame.
    static void Place(TarvixAI& agent, const Vector3& position, float yawDegrees) {
        if (!agent.GetComponent<engine::NavMeshAgent>()->Warp(position)) {
            agent.transform().SetPosition(position);
        }
        agent.transform().SetRotation(Quaternion::Euler(0, yawDegrees, 0));
        agent.waypoints.waypoints = {position};
    }
    static AttackStateBehaviour& Of(TarvixAI& agent) {
        return *agent.GetComponent<AttackStateBehaviour>();
    }
    // The target's manager, made before the agents meet it so tests can tune its clock.
    static TarvixAIEnemyManager& Manager(GameObject& target, float attackTimer) {
        auto& manager = target.AddComponent<TarvixAIEnemyManager>();
        manager.attackTimer = attackTimer;
        return manager;
    }

    // Steps frame by frame until `done` or `seconds` of game time; true when done.
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        const int frames = static_cast<int>(seconds * 60.0f);
        for (int i = 0; i < frames; ++i) {
            Run(1);
            if (stalls) {
                stalls->Check();
            }
            if (done()) {
                return true;
            }
        }
        return false;
    }

    StallDetector& DetectStalls(std::set<std::string> moveAnims = {"Run", "Walk", "AlertWalk",
                                                                   "Walk Backwards", "Strafe Left",
                                                                   "Strafe Right"}) {
        stalls = std::make_unique<StallDetector>(std::move(moveAnims));
        return *stalls;
    }

    std::unique_ptr<StallDetector> stalls;
};

}  // namespace ai_test
