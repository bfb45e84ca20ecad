/*
 * Plans, tests and carries out the steps of an agent that faces its enemy. A strafe passes one
 * StrafeStep along: PlanStrafeStep computes its geometry from the current positions,
 * CheckStrafeSide probes the mesh and the colliders on that side, and WalkStrafeStep turns and
 * moves the agent. The caller keeps the counter that spaces out the path tests.
 * BackStepDestination plans and tests in one call and leaves the walking to its caller.
 */
#include "ai/core/fighter_steps.h"

#include <array>

#include "ai/core/ai_helpers.h"
#include "platform/navigation/nav_mesh_agent.h"

namespace TarvixAISpace {

using engine::Vector3;

namespace {
// Query buffer shared by every agent: one thread, and no call keeps it past its return.
std::array<engine::RaycastHit, 7> strafeStepHits{};

// Tests both directions of the hierarchy, so a collider on a limb below the agent and one on an
// object above it both count as its own.
bool OwnCollider(const engine::RaycastHit& hit, const engine::Transform& self) {
    return hit.transform && (self.IsChildOf(*hit.transform) || hit.transform->IsChildOf(self));
}
}  // namespace

StrafeStep PlanStrafeStep(TarvixAI& agent, bool left, float enemyDistance) {
    const engine::Transform& self = agent.transform();
    const Vector3 position = self.position();
    const float radius = agent.navmeshAgent->radius;
    const Vector3 enemyPoint = agent.enemyColPoint;
    StrafeStep step;
    step.left = left;
    step.side = left ? -self.right() : self.right();
    // The two sides are exact opposites, as long as the horizontal distance to the enemy. With the
    // agent at the origin and the enemy at (0, 0, 4), the left product is (-4, 0, 0).
    const Vector3 cross =
        agent.ValidateYPoint(left ? Vector3::Cross(enemyPoint - position, Vector3::up())
                                  : Vector3::Cross(position - enemyPoint, Vector3::up()));
    // The product overshoots and the side term takes most of it back. In the example above, if
    // ValidateYPoint keeps x and z, an agent facing the enemy at distance 4 gets x = -4 + 3 = -1
    // and z = 0.5.
    step.destination = Vector3(position.x + cross.x, position.y, position.z + cross.z + 0.5f) -
                       step.side * (enemyDistance - 1.0f);
    const Vector3 centre = agent.centerPosition;
    const float sideOffset = left ? -(radius + 0.7f) : radius + 0.7f;
    step.sideOrigin = self.TransformPoint({centre.x + sideOffset, centre.y, centre.z});
    // A radius of 0.5 and a height of 2 give a reach of 2 metres.
    step.reach = 2.0f * radius + 0.5f * agent.navmeshAgent->height;
    return step;
}

StrafeSide CheckStrafeSide(TarvixAI& agent, const StrafeStep& step, int& checkElapsed,
                           engine::LayerMask obstacles) {
    const engine::Transform& self = agent.transform();
    const Vector3 position = self.position();
    // Starting from 0, the first five calls skip the mesh tests and the sixth makes them. A failed
    // test returns before the increment, leaving the counter at 0, so the next five calls rely on
    // the sphere cast alone.
    if (checkElapsed >= 5) {
        checkElapsed = 0;
        if (!agent.IsPointOnNavMesh(agent.ValidateYPoint(position), agent.navmeshAgent->radius)) {
            return StrafeSide::offMesh;
        }
        if (!agent.IsPathReachable(agent.ValidateYPoint(position + step.side * step.reach),
                                   false)) {
            return StrafeSide::blocked;
        }
    }
    ++checkElapsed;
    const int count = engine::Physics::SphereCastNonAlloc(
        position + agent.centerPosition, 0.15f, step.side, strafeStepHits.data(),
        static_cast<int>(strafeStepHits.size()), step.reach, obstacles);
    for (int i = 0; i < count; ++i) {
        const engine::RaycastHit& hit = strafeStepHits[i];
        // A hit at distance 0 or with a zero point, as a cast may give for a collider it overlaps
        // at its start, does not block the step.
        if (!OwnCollider(hit, self) && hit.distance != 0.0f && PointFound(hit.point)) {
            return StrafeSide::blocked;
        }
    }
    return StrafeSide::clear;
}

void WalkStrafeStep(TarvixAI& agent, const StrafeStep& step, float speed,
                    const std::string& leftAnim, const std::string& rightAnim, float animT) {
    // The body turns towards the enemy here, so MoveTo gets a turn speed of 0 and does not compete
    // with it.
    agent.RotateTo(agent.enemyToAttack->transform().position(), 20.0f);
    agent.MoveTo(step.destination, speed, 0.0f, step.left ? leftAnim : rightAnim, animT,
                 step.left ? "left" : "right", 0.0f);
}

std::optional<Vector3> BackStepDestination(TarvixAI& agent, engine::LayerMask obstacles,
                                           bool strafing, float distance) {
    const engine::Transform& self = agent.transform();
    const Vector3 position = self.position();
    const Vector3 back = -self.forward();
    const float radius = agent.navmeshAgent->radius;
    const Vector3 behind =
        agent.ValidateYPoint(position + back * (agent.navmeshAgent->height - 0.25f));
    const Vector3 destination(behind.x, position.y, behind.z + 0.5f);
    const Vector3 origin = position + agent.centerPosition;
    if (engine::Physics::Raycast(origin, back, 2.0f * radius + 0.3f, obstacles) ||
        !agent.IsPathReachable(destination, false)) {
        return std::nullopt;
    }
    if (strafing) {
        // This spot is only tested: the caller still gets the nearer destination. For a distance
        // of 3 and a radius of 0.5 the ray behind is 2.5 metres long.
        const Vector3 further(behind.x, position.y, behind.z + 0.5f + distance * 0.5f);
        if (engine::Physics::Raycast(origin, back, distance / 1.5f + radius, obstacles) ||
            !agent.IsPathReachable(further, false)) {
            return std::nullopt;
        }
    }
    return destination;
}

}  // namespace TarvixAISpace
