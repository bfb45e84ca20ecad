/*
 * Moves an attacking agent around its enemy and alerts nearby agents to where that enemy is. The
 * strafe runs as a small state machine over several frames: TriggerStrafe draws a side, a duration
 * and a wait, StrafeWaitTimer counts the wait and then raises isStrafing, and Strafe takes the
 * steps until time, an obstacle or lost sight stops or turns them. The idle flag gates both
 * phases: once it is false, the pending wait and the running strafe are dropped.
 */
#include <array>
#include <limits>

#include "ai/behaviours/attack_state_behaviour.h"
#include "ai/core/fighter_steps.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/physics/physics.h"

namespace TarvixAISpace {

using engine::Vector3;

namespace {
// Query buffers shared by every agent: one thread, and no call keeps them past its return.
std::array<engine::Collider*, 20> callHits{};
}  // namespace

// ---- Backing away.

void AttackStateBehaviour::MoveBackwards(const Vector3& target) {
    TarvixAI& agent = *tarvix;
    const engine::LayerMask obstacles =
        agent.vision.layersToDetect | agentLayersToCall | strafeLayersToAvoid;
    const std::optional<Vector3> destination =
        BackStepDestination(agent, obstacles, isStrafing, moveBackwardsDistance);
    if (!destination) {
        IdlePosition();
        return;
    }
    // RotateTo does all the turning and MoveTo gets a turn speed of 0, so the agent keeps facing
    // the target while it walks away from it.
    agent.RotateTo(target, turnSpeed);
    agent.MoveTo(*destination, moveBackwardsSpeed, 0.0f, moveBackwardsAnim, moveBackwardsAnimT,
                 "backwards", 0.0f);
    idle = false;
    isStrafing = false;
    isStrafeWait = false;
}

// ---- Calling other agents.

void AttackStateBehaviour::CallOthers() {
    TarvixAI& agent = *tarvix;
    engine::GameObject* enemy = agent.enemyToAttack.get();
    if (!callOthers || !enemy) {
        return;
    }
    // Time counts only while calling is on and an enemy is held. Losing the enemy freezes the
    // timer instead of clearing it, so the next enemy may trigger a call sooner.
    _callOthers += engine::Time::deltaTime();
    if (_callOthers < callOthersTime) {
        return;
    }
    _callOthers = 0.0f;
    // The buffer caps one call at 20 colliders, and whatever lies beyond that is not considered
    // until a later call.
    const int found = engine::Physics::OverlapSphereNonAlloc(
        transform().position(), callRadius, callHits.data(), static_cast<int>(callHits.size()),
        agentLayersToCall);
    for (int i = 0; i < found; ++i) {
        const engine::Transform& hit = callHits[i]->transform();
        if (hit.IsChildOf(enemy->transform()) || hit.IsChildOf(transform())) {
            continue;
        }
        TarvixAI* other = hit.gameObject().GetComponent<TarvixAI>();
        const AttackStateBehaviour* answer =
            other ? hit.gameObject().GetComponent<AttackStateBehaviour>() : nullptr;
        if (!answer || !answer->receiveCallFromOthers || other->enemyToAttack) {
            continue;
        }
        // An agent whose capture stamp is later than the caller's is left alone. With a caller
        // stamp of 12, an agent at 15 is skipped, while agents at 12 or 9 are called.
        if (other->captureEnemyTimeStamp > agent.captureEnemyTimeStamp) {
            continue;
        }
        const Vector3 drawn = other->RandomSpherePoint(agent.enemyColPoint, -1.0f, true);
        // A failed draw would read as "no point": send the agent to the enemy point instead.
        other->checkEnemyPosition = PointFound(drawn) ? drawn : agent.enemyColPoint;
        // The point is stored before the state change, so it is already in place when the attack
        // state begins.
        other->TurnToAttackState();
    }
}

// ---- Strafing.

void AttackStateBehaviour::TriggerStrafe() {
    if (isStrafeWait || isStrafing) {
        return;
    }
    // LeftAndRight picks 0 or 1, as the upper bound is exclusive; a fixed side uses its enum
    // value. StrafeMovement only tests for 0.
    strafeDir = strafeDirection == StrafeDirection::LeftAndRight
                    ? engine::Random::Range(0, 2)
                    : static_cast<int>(strafeDirection);
    // Setting both bounds to -1 means no time limit: the timer can never reach infinity, so only
    // an obstacle, lost sight or leaving idle ends the strafe.
    _strafeTime = strafeTime.x == -1.0f && strafeTime.y == -1.0f
                      ? std::numeric_limits<float>::infinity()
                      : engine::Random::Range(strafeTime.x, strafeTime.y);
    _strafeWaitTime = engine::Random::Range(strafeWaitTime.x, strafeWaitTime.y);
    isStrafeWait = true;
}

// Must run each frame for the wait to advance. Losing idle cancels the wait outright, so a new
// TriggerStrafe has to draw it again.
void AttackStateBehaviour::StrafeWaitTimer() {
    if (!idle) {
        _strafeWaitTimer = 0.0f;
        isStrafeWait = false;
        return;
    }
    if (!isStrafeWait) {
        return;
    }
    Play(idleAnim, idleMoveT);
    _strafeWaitTimer += engine::Time::deltaTime();
    if (_strafeWaitTimer >= _strafeWaitTime) {
        isStrafing = true;
        isStrafeWait = false;
        _strafeWaitTimer = 0.0f;
    }
}

void AttackStateBehaviour::Strafe() {
    if (idle) {
        StrafeMovement(strafeDir);
    } else {
        StopStrafe();
    }
}

void AttackStateBehaviour::StopStrafe() {
    _strafingTimer = 0.0f;
    isStrafing = false;
}

void AttackStateBehaviour::ValidateFlags() {
    if (!strafe) {
        isStrafing = false;
        isStrafeWait = false;
    }
}

// Plans one sideways step and checks it before moving. Leaving the mesh ends the strafe, while an
// obstacle or a hidden enemy may only turn it. An enemy must be set, since its transform is read
// here.
void AttackStateBehaviour::StrafeMovement(int direction) {
    TarvixAI& agent = *tarvix;
    const StrafeStep step = PlanStrafeStep(agent, direction == 0, agent.distanceToEnemy);
    const engine::LayerMask obstacles =
        strafeLayersToAvoid | agent.vision.hostileAndAlertLayers | agent.vision.layersToDetect;
    switch (CheckStrafeSide(agent, step, strafeCheckPathElapsed, obstacles)) {
        case StrafeSide::offMesh:
            StopStrafe();
            return;
        case StrafeSide::blocked:
            StopOrChangeStrafeDirection();
            return;
        case StrafeSide::clear:
            break;
    }
    const Vector3 enemyPoint = agent.enemyColPoint;
    const Vector3 sight = enemyPoint - step.sideOrigin;
    // Sight is tested from the side position, not from where the agent stands, so it does not step
    // to a spot that hides the enemy. The ray gets 5 units beyond the current distance.
    if (!agent.CheckTargetVisibleWithRay(
            agent.enemyToAttack->transform(), step.sideOrigin, sight,
            (enemyPoint - transform().position()).magnitude() + 5.0f,
            agent.vision.hostileAndAlertLayers | agent.vision.layersToDetect)) {
        StopOrChangeStrafeDirection();
        return;
    }
    isStrafing = true;
    WalkStrafeStep(agent, step, strafeSpeed, leftStrafeAnim, rightStrafeAnim, strafeAnimT);
    // Only frames that really step are counted; a frame spent turning back returns earlier and
    // does not use up _strafeTime.
    _strafingTimer += engine::Time::deltaTime();
    if (_strafingTimer >= _strafeTime) {
        StopStrafe();
    }
}

void AttackStateBehaviour::StopOrChangeStrafeDirection() {
    if (strafeDirection == StrafeDirection::LeftAndRight) {
        // Blocked on both sides this flips every frame, as tuned.
        strafeDir = 1 - strafeDir;
        // isStrafing and the timer stay as they are, so the next frame tries the other side within
        // the same strafe.
        Play(idleAnim, idleMoveT);
        return;
    }
    StopStrafe();
}

}  // namespace TarvixAISpace
