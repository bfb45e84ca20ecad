/*
 * Watches agents for two kinds of stall: playing a movement animation without getting anywhere,
 * and holding an attack turn without attacking. Watch adds an agent, and Check must then be called
 * repeatedly, as it compares the current time with start times kept per agent. A start time of -1
 * means that the clock is not running. Both checks report through Stalled.
 */
#include "ai/samples/stall_watch.h"

#include "ai/behaviours/attack_state_behaviour.h"
#include "ai/core/tarvix_ai_enemy_manager.h"
#include "platform/animation/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"

namespace TarvixAIDemo {

void StallWatch::Watch(TarvixAI& agent) {
    Watched entry;
    entry.agent = &agent;
    watched.push_back(entry);
}

void StallWatch::Check() {
    const float now = engine::Time::time();
    for (Watched& w : watched) {
        TarvixAI* agent = w.agent.get();
        if (!agent || !Eligible(*agent)) {
            // Stops both clocks, so time from before a hit, death or idle spell is not added to
            // what follows.
            w.walkSince = w.holdSince = -1.0f;
            continue;
        }
        CheckWalk(w, *agent, now);
        CheckHold(w, *agent, now);
    }
}

bool StallWatch::Eligible(const TarvixAI& agent) {
    return agent.enabled() && agent.gameObject().activeInHierarchy() &&
           agent.state != TarvixAI::State::hit && agent.state != TarvixAI::State::death &&
           !agent.stayIdle;
}

bool StallWatch::Walking(const TarvixAI& agent) const {
    const auto* animator = agent.GetComponent<engine::Animator>();
    if (!animator || !agent.isPathReachable) {
        return false;
    }
    // During a blend the state being entered is the one that counts, so an agent leaving a walk
    // for an idle is no longer seen as walking.
    const std::string current = animator->IsInTransition(0) ? animator->GetNextStateInfo(0).name
                                                            : animator->GetCurrentStateInfo(0).name;
    return moveAnims.count(current) > 0;
}

void StallWatch::CheckWalk(Watched& w, const TarvixAI& agent, float now) {
    const engine::Vector3 position = agent.transform().position();
    // Distance is taken from the anchor, not from the last check, so slow progress adds up and
    // restarts the clock once it passes 0.1. The anchor is compared only while the clock runs.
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
        Stalled(agent, "walks in place at " + std::to_string(position.x) + ", " +
                           std::to_string(position.z) + " in state " +
                           std::to_string(static_cast<int>(agent.state)));
        // Restarting the clock makes a lasting stall count once per limit: with a limit of 5 and a
        // start at 10, reports come just after 15 and then 5 later, not on every check.
        w.walkSince = now;
    }
}

void StallWatch::CheckHold(Watched& w, const TarvixAI& agent, float now) {
    const auto* attack = agent.GetComponent<TarvixAISpace::AttackStateBehaviour>();
    const engine::GameObject* enemy = agent.enemyToAttack.get();
    const auto* manager = enemy ? enemy->GetComponent<TarvixAIEnemyManager>() : nullptr;
    bool listed = false;
    if (manager) {
        for (const engine::Handle<TarvixAI>& entry : manager->enemiesScheduled) {
            listed = listed || entry.get() == &agent;
        }
    }
    // The clock runs only while the agent is attacking, is in its enemy's schedule and has
    // startAttackTimer unset; if one of these fails, the hold starts over.
    if (!attack || !agent.isAttacking || !listed || attack->startAttackTimer) {
        w.holdSince = -1.0f;
        return;
    }
    if (w.holdSince < 0.0f) {
        w.holdSince = now;
    } else if (now - w.holdSince > limit) {
        Stalled(agent, "holds its attack turn without attacking");
        w.holdSince = now;
    }
}

void StallWatch::Stalled(const TarvixAI& agent, const std::string& what) {
    // Counted even when no report callback is set.
    ++stallCount;
    if (report) {
        report(agent, what);
    }
}

}  // namespace TarvixAIDemo
