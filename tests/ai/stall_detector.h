#pragma once
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ai/behaviours/attack_state_behaviour.h"
#include "ai/core/tarvix_ai.h"
#include "ai/core/tarvix_ai_enemy_manager.h"
#include "platform/animation/animator.h"
#include "platform/core/time.h"

namespace ai_test {

// Fails the test when an agent is stuck for more than `limit` seconds of game time: an
// active, enabled agent outside `hit` that is not told to stay idle either
// - plays one of its move animations towards a goal its last path reached (MoveTo walking)
//   without getting 0.1 m away from where the stretch began, or
// - holds an attack turn without attacking while it has an enemy and is listed on that
//   enemy's manager.
// Waiting for a turn (the manager grants them at random) is not a stall. Call Check() once
// per frame, after the frame.
class StallDetector {
  public:
    explicit StallDetector(std::set<std::string> moveAnims, float limit = 30.0f)
        : moveAnims(std::move(moveAnims)), limit(limit) {}

    void Watch(TarvixAI& agent) {
        Watched entry;
        entry.agent = &agent;
        watched.push_back(entry);
    }

    void Check() {
        const float now = engine::Time::time();
        for (Watched& w : watched) {
            TarvixAI* agent = w.agent.get();
            if (!agent || !Eligible(*agent)) {
                w.walkSince = w.holdSince = -1.0f;
                continue;
            }
            CheckWalk(w, *agent, now);
            CheckHold(w, *agent, now);
        }
    }

    int stalls() const { return stallCount; }

  private:
    struct Watched {
        engine::Handle<TarvixAI> agent;
        float walkSince = -1.0f;
        engine::Vector3 walkAnchor;
        float holdSince = -1.0f;
    };

    static bool Eligible(const TarvixAI& agent) {
        return agent.enabled() && agent.gameObject().activeInHierarchy() &&
               agent.state != TarvixAI::State::hit && agent.state != TarvixAI::State::death &&
               !agent.stayIdle;
    }

    bool Walking(const TarvixAI& agent) const {
        const auto* animator = agent.GetComponent<engine::Animator>();
        if (!animator || !agent.isPathReachable) {
            return false;
        }
        const std::string current = animator->IsInTransition(0)
                                        ? animator->GetNextStateInfo(0).name
                                        : animator->GetCurrentStateInfo(0).name;
        return moveAnims.count(current) > 0;
    }

    void CheckWalk(Watched& w, const TarvixAI& agent, float now) {
        const engine::Vector3 position = agent.transform().position();
        if (!Walking(agent) ||
            (w.walkSince >= 0.0f && engine::Vector3::Distance(position, w.walkAnchor) > 0.1f)) {
            w.walkSince = Walking(agent) ? now : -1.0f;
            w.walkAnchor = position;
            return;
        }
        if (w.walkSince < 0.0f) {
            w.walkSince = now;
            w.walkAnchor = position;
        } else if (now - w.walkSince > limit) {
            ADD_FAILURE() << agent.gameObject().name() << " walks in place at " << position.x
                          << ", " << position.z << " in state " << static_cast<int>(agent.state);
            ++stallCount;
            w.walkSince = now;
        }
    }

    void CheckHold(Watched& w, const TarvixAI& agent, float now) {
        const auto* attack = agent.GetComponent<TarvixAISpace::AttackStateBehaviour>();
        const engine::GameObject* enemy = agent.enemyToAttack.get();
        const auto* manager = enemy ? enemy->GetComponent<TarvixAIEnemyManager>() : nullptr;
        bool listed = false;
        if (manager) {
            for (const engine::Handle<TarvixAI>& entry : manager->enemiesScheduled) {
                listed = listed || entry.get() == &agent;
            }
        }
        if (!attack || !agent.isAttacking || !listed || attack->startAttackTimer) {
            w.holdSince = -1.0f;
            return;
        }
        if (w.holdSince < 0.0f) {
            w.holdSince = now;
        } else if (now - w.holdSince > limit) {
            ADD_FAILURE() << agent.gameObject().name()
                          << " holds its attack turn without attacking";
            ++stallCount;
            w.holdSince = now;
        }
    }

    std::set<std::string> moveAnims;
    float limit;
    std::vector<Watched> watched;
    int stallCount = 0;
};

}  // namespace ai_test
