/*
 * Advances an agent's search one frame per call: draw a point, walk to it, then play a wait
 * animation until its time is up, with the caller holding `elapsed` between calls.
 */
#include "ai/core/search_walk.h"

#include "ai/core/ai_helpers.h"
#include "platform/core/time.h"
#include "platform/navigation/nav_mesh_agent.h"

namespace TarvixAISpace {

bool PlayForDuration(TarvixAI& agent, const std::string& anim, float animT, float& elapsed,
                     float duration) {
    agent.animManager.Play(anim, animT, false);
    // Nothing here zeroes `elapsed`, so the caller must do so before each new wait.
    elapsed += engine::Time::deltaTime();
    return elapsed >= duration;
}

std::optional<engine::Vector3> DrawSearchPointAround(TarvixAI& agent,
                                                     const engine::Vector3& centre) {
    // An agent 2 m tall gets a range of 6 m.
    const float range = 2.0f * agent.navmeshAgent->height + 2.0f;
    return DrawSearchPoint([&] { return agent.RandomSpherePoint(centre, range, true); });
}

bool SearchPointVisited(TarvixAI& agent, const engine::Vector3& point, const WalkGait& gait,
                        const std::string& waitAnim, float waitAnimT, float waitTime,
                        float& elapsed) {
    constexpr float kWalkAnimT = 0.25f;
    if (WalkTo(agent, point, gait.moveSpeed, gait.turnSpeed, gait.moveAnim, kWalkAnimT, "front",
               0.0f) == WalkStep::walking) {
        // `elapsed` is untouched while walking, so the wait is timed from arrival.
        return false;
    }
    return PlayForDuration(agent, waitAnim, waitAnimT, elapsed, waitTime);
}

}  // namespace TarvixAISpace
