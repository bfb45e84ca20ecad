/*
 * Once a frame it adds new agents to a list, compares each listed agent with what was last
 * recorded, and then lets the stall watch check them. Entries stay in the list after an agent is
 * gone, so the number seen covers the whole run. The counters only grow.
 */
#include "game/arena/arena_watch.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"

namespace game {
namespace {

constexpr float kOffMeshDistance = 1.0f;  // metres from the mesh that count as off it
constexpr float kStallLimit = 30.0f;      // seconds

bool Finite(const engine::Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

void ArenaWatch::OnLateUpdate() {
    if (!stalls_) {
        // Made on the first frame, before Meet needs it. The callback captures this object, which
        // is sound because the watch is owned by it.
        stalls_ = std::make_unique<TarvixAIDemo::StallWatch>(
            std::set<std::string>{"Walk", "Run", "Alert Walk", "Alert Run"}, kStallLimit,
            [this](const TarvixAI& agent, const std::string& what) {
                reports_.push_back(agent.gameObject().name() + " " + what);
            });
    }
    for (TarvixAI* agent : scene().FindObjectsOfType<TarvixAI>()) {
        Meet(*agent);
    }
    for (Known& known : known_) {
        Inspect(known);
    }
    stalls_->Check();
}

void ArenaWatch::Meet(TarvixAI& agent) {
    for (const Known& known : known_) {
        if (known.agent.get() == &agent) {
            return;
        }
    }
    // The current state is stored as the starting point, so the state an agent is first seen in
    // does not count as a change.
    known_.push_back({&agent, agent.state});
    stalls_->Watch(agent);
}

void ArenaWatch::Inspect(Known& known) {
    TarvixAI* agent = known.agent.get();
    if (!agent || !agent->gameObject().activeInHierarchy()) {
        return;
    }
    // States are compared once a frame, so a change that is undone within the same frame is not
    // counted.
    if (agent->state != known.state) {
        known.state = agent->state;
        const int index = static_cast<int>(agent->state);
        if (index >= 0 && index < kStates) {
            ++changes_[index];
        }
    }
    const engine::Transform& t = agent->transform();
    const engine::Quaternion r = t.rotation();
    // Returning here keeps a broken position out of the navigation query and counts the frame
    // once.
    if (!Finite(t.position()) || !std::isfinite(r.x) || !std::isfinite(r.y) ||
        !std::isfinite(r.z) || !std::isfinite(r.w)) {
        ++nonFinite_;
        return;
    }
    if (!InRagdoll(*agent) && !agent->IsPointOnNavMesh(t.position(), kOffMeshDistance)) {
        ++offMesh_;
    }
}

// A ragdoll collider that is solid and not a trigger means the ragdoll is active. The death state
// counts as well, which covers agents without such colliders.
bool ArenaWatch::InRagdoll(const TarvixAI& agent) {
    for (const auto& collider : agent.GetRagdollColliders()) {
        if (collider && !collider->isTrigger) {
            return true;
        }
    }
    return agent.state == TarvixAI::State::death;
}

std::string ArenaWatch::DescribeStateChanges() const {
    std::string text;
    for (int i = 0; i < kStates; ++i) {
        if (changes_[i] == 0) {
            continue;
        }
        if (!text.empty()) {
            text += ", ";
        }
        text += std::string(engine::EnumNames<TarvixAI::State>::names[i]) + " " +
                std::to_string(changes_[i]);
    }
    return text.empty() ? "none" : text;
}

}  // namespace game
