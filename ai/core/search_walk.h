#pragma once
#include <optional>
#include <string>

#include "ai/core/tarvix_ai.h"
#include "platform/math/math.h"

// The steps the attacking behaviours share when they search around where they lost the enemy:
// the draw of each search point, the walk to it and the timed animations of the search.
namespace TarvixAISpace {

// How an agent walks: metres per second, degrees per second and the walk animation's state.
struct WalkGait {
    float moveSpeed;
    float turnSpeed;
    const std::string& moveAnim;
};

// Plays `anim` (cross-fade `animT` seconds) and adds this frame's time to `elapsed`; true once
// `elapsed` reaches `duration` seconds.
bool PlayForDuration(TarvixAI& agent, const std::string& anim, float animT, float& elapsed,
                     float duration);

// A point to search next, drawn on the mesh around `centre` within two agent heights plus two
// metres; none when no draw finds the mesh, which ends the search.
std::optional<engine::Vector3> DrawSearchPointAround(TarvixAI& agent,
                                                     const engine::Vector3& centre);

// One frame of the visit of search point `point`: the walk there with `gait`, then the wait of
// `waitTime` seconds playing `waitAnim`, timed by `elapsed`. True once the wait is over. A point
// no path reaches counts as visited where the agent stands.
bool SearchPointVisited(TarvixAI& agent, const engine::Vector3& point, const WalkGait& gait,
                        const std::string& waitAnim, float waitAnimT, float waitTime,
                        float& elapsed);

}  // namespace TarvixAISpace
