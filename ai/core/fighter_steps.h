#pragma once
#include <optional>
#include <string>

#include "ai/core/tarvix_ai.h"
#include "platform/math/math.h"
#include "platform/physics/physics.h"

// The steps the fighting behaviours share: the strafe, a step sideways around the enemy while
// facing it, and the step backwards away from it.
namespace TarvixAISpace {

// Where one strafe step to the agent's left or right goes, and what it tests on the way.
struct StrafeStep {
    bool left = true;
    engine::Vector3 side;         // unit direction of the step
    engine::Vector3 destination;  // the walk's goal, across the line to the enemy
    engine::Vector3 sideOrigin;   // the point beside the body the sight tests start from
    float reach = 0.0f;           // metres tested to the side for mesh and obstacles
};
// `enemyDistance`: metres to the enemy, which set how far sideways the goal lies.
StrafeStep PlanStrafeStep(TarvixAI& agent, bool left, float enemyDistance);

enum class StrafeSide { clear, offMesh, blocked };
// The tests before a strafe step: every fifth call (counted by `checkElapsed`) whether the agent
// still stands on the mesh and a path reaches `reach` metres to the side, then whether anything
// on `obstacles` but the agent's own colliders lies within reach on that side.
StrafeSide CheckStrafeSide(TarvixAI& agent, const StrafeStep& step, int& checkElapsed,
                           engine::LayerMask obstacles);

// One frame of the step: the agent turns to its enemy and walks at `speed` metres per second
// with the side's animation (cross-fade `animT` seconds).
void WalkStrafeStep(TarvixAI& agent, const StrafeStep& step, float speed,
                    const std::string& leftAnim, const std::string& rightAnim, float animT);

// Where a step backwards, away from where the agent faces, goes: none when anything on
// `obstacles` stands close behind it or no path reaches the spot; while `strafing` the room for
// `distance` metres more behind is needed too.
std::optional<engine::Vector3> BackStepDestination(TarvixAI& agent, engine::LayerMask obstacles,
                                                   bool strafing, float distance);

}  // namespace TarvixAISpace
