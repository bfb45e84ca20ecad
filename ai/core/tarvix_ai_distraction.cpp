/*
 * Gathers the agents whose colliders overlap a sphere, sorts them by priority and passes this
 * object's position to those the reach test admits. TriggerDistraction does the work and keeps
 * nothing between calls, so it can be repeated; OnStart runs it once when distractOnAwake is set.
 * CheckIfReaches judges one agent at a time, with ReachPoint choosing both ends of its ray.
 */
#include "ai/core/tarvix_ai_distraction.h"

#include <algorithm>
#include <vector>

#include "ai/core/tarvix_ai.h"
#include "platform/core/field_codecs.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics.h"

namespace {

// The point of the object's collider nearest its bounds' centre; the object's position when
// it has no collider.
engine::Vector3 ReachPoint(const engine::GameObject& object) {
    if (const engine::Collider* collider = object.GetComponent<engine::Collider>()) {
        return collider->ClosestPoint(collider->bounds().center);
    }
    return object.transform().position();
}

}  // namespace

void TarvixAIDistraction::Describe(engine::TypeBuilder<TarvixAIDistraction>& t) {
    t.Field("distractOnAwake", &TarvixAIDistraction::distractOnAwake)
        .Field("agentLayers", &TarvixAIDistraction::agentLayers)
        .Field("distractionRadius", &TarvixAIDistraction::distractionRadius)
        .Field("passThroughColliders", &TarvixAIDistraction::passThroughColliders)
        .Field("distractOnlyPrioritizedAgent", &TarvixAIDistraction::distractOnlyPrioritizedAgent);
}

void TarvixAIDistraction::OnStart() {
    if (distractOnAwake) {
        TriggerDistraction();
    }
}

void TarvixAIDistraction::TriggerDistraction() {
    const engine::Vector3 position = transform().position();
    std::vector<TarvixAI*> agents;
    for (engine::Collider* collider :
         engine::Physics::OverlapSphere(position, distractionRadius, agentLayers)) {
        TarvixAI* agent = collider->gameObject().GetComponent<TarvixAI>();
        // An agent with several colliders on its object turns up once per collider; the search
        // keeps it from being distracted twice.
        if (agent && std::find(agents.begin(), agents.end(), agent) == agents.end()) {
            agents.push_back(agent);
        }
    }
    if (agents.empty()) {
        return;
    }
    // Ascending order puts the highest priority at the back. Priorities 3, 1, 2 become 1, 2, 3,
    // and equal ones keep the order in which the overlap returned them.
    std::stable_sort(agents.begin(), agents.end(), [](const TarvixAI* a, const TarvixAI* b) {
        return a->priorityLevel < b->priorityLevel;
    });
    // Handles: a distracted agent's state change may destroy or deactivate others.
    std::vector<engine::Handle<TarvixAI>> sorted(agents.begin(), agents.end());
    if (distractOnlyPrioritizedAgent) {
        // If the top agent is gone or out of reach, nobody is distracted: the next in priority
        // does not take its place.
        TarvixAI* top = sorted.back().get();
        if (top && CheckIfReaches(top->transform())) {
            top->Distract(position, true);
        }
        return;
    }
    for (size_t i = 0; i < sorted.size(); ++i) {
        TarvixAI* agent = sorted[i].get();
        // The handle is tested on each turn because an earlier Distract may have destroyed this
        // agent.
        if (agent && CheckIfReaches(agent->transform())) {
            agent->Distract(position, i == 0);
        }
    }
}

bool TarvixAIDistraction::CheckIfReaches(engine::Transform& enemy) {
    if (passThroughColliders) {
        return true;
    }
    const engine::Vector3 target = ReachPoint(enemy.gameObject());
    const engine::Vector3 origin = ReachPoint(gameObject());
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(origin, target - origin, hit)) {
        return false;
    }
    // The hit may be a collider below the agent's transform or one on a parent of it, so the
    // relation is tested both ways. Hitting something unrelated first means the way is blocked.
    return hit.transform->IsChildOf(enemy) || enemy.IsChildOf(*hit.transform);
}
