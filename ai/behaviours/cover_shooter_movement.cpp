/*
 * Moves the agent in a fight: sidestepping, backing off, calling nearby agents, and fighting on
 * without cover. Strafe picks a side and two durations, waits, then hands over to StrafeMovement,
 * which checks the mesh, obstacles and sight before it takes a step. isStrafeWait and isStrafing
 * hold the current phase, and the shooting code reads and clears them too. CallOthers passes an
 * enemy point to other agents through their checkEnemyPosition. The strafing methods read
 * enemyToAttack without a test, so their callers must already have an enemy.
 */
#include <array>
#include <limits>

#include "ai/behaviours/attack_state_behaviour.h"
#include "ai/behaviours/cover_shooter_behaviour.h"
#include "ai/behaviours/going_to_cover_behaviour.h"
#include "ai/core/fighter_steps.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/physics/physics.h"

namespace TarvixAISpace {

using engine::Vector3;

namespace {
// Query buffers shared by every cover shooter: one thread, and no call keeps them past its
// return.
std::array<engine::Collider*, 20> shooterCallHits{};

// Whether a called agent answers: its attack behaviour decides, or without one its cover
// shooter.
bool AnswersCalls(const engine::GameObject& other) {
    if (const auto* attack = other.GetComponent<AttackStateBehaviour>()) {
        return attack->receiveCallFromOthers;
    }
    const auto* shooter = other.GetComponent<CoverShooterBehaviour>();
    return shooter && shooter->receiveCallFromOthers;
}
}  // namespace

// ---- Strafing, only inside attack turns (the shooting timers clear it between them).

void CoverShooterBehaviour::Strafe() {
    // Idle is played between shots only: while singleShotPass is set, the shoot animation would be
    // replaced by it.
    if (abortStrafe) {
        if (!singleShotPass) {
            IdleAnim();
        }
        return;
    }
    if (isStrafeWait) {
        if (!singleShotPass) {
            IdleAnim();
        }
        StrafeWait();
        return;
    }
    if (isStrafing) {
        StrafeMovement(strafingDir);
        return;
    }
    // Both limits at -1 mean no time limit: _strafeTimer never reaches infinity, so the strafe
    // lasts until an obstacle, lost sight or a reset ends it.
    _strafeTime = strafeTime.x == -1.0f && strafeTime.y == -1.0f
                      ? std::numeric_limits<float>::infinity()
                      : engine::Random::Range(strafeTime.x, strafeTime.y);
    _strafeWaitTime = engine::Random::Range(strafeWaitTime.x, strafeWaitTime.y);
    // A requested change flips the side, 0 to 1 or 1 to 0, where a random draw could pick the
    // blocked side again.
    if (changeStrafeDir) {
        strafingDir = 1 - strafingDir;
        changeStrafeDir = false;
    } else {
        strafingDir = engine::Random::Range(0, 2);
    }
    // A new strafe begins with the pause; walking starts once StrafeWait has swapped the two
    // flags.
    isStrafeWait = true;
}

// Adds up frame times until the drawn pause is over. With a pause of 0.5 and frames of 0.2, the
// sums are 0.2, 0.4 and 0.6, so the third call starts the walk.
void CoverShooterBehaviour::StrafeWait() {
    _strafeWaitTimer += engine::Time::deltaTime();
    if (_strafeWaitTimer >= _strafeWaitTime) {
        isStrafeWait = false;
        isStrafing = true;
        _strafeWaitTimer = 0.0f;
    }
}

// With both phase flags down, the next Strafe call draws fresh times and a side.
void CoverShooterBehaviour::StopStrafe() {
    isStrafeWait = false;
    isStrafing = false;
    _strafeWaitTimer = 0.0f;
    _strafeTimer = 0.0f;
}

void CoverShooterBehaviour::ChangeStrafeDirection() {
    StopStrafe();
    changeStrafeDir = true;
}

void CoverShooterBehaviour::IdleAnim() {
    tarvix->RotateTo(tarvix->enemyToAttack->transform().position(), 7.0f);
    Play(idleAnim, idleMoveT);
}

void CoverShooterBehaviour::StrafeMovement(int direction) {
    TarvixAI& agent = *tarvix;
    const Vector3 enemyPoint = agent.enemyColPoint;
    const float live = (enemyPoint - transform().position()).magnitude();
    const StrafeStep step = PlanStrafeStep(agent, direction == 0, live);
    const engine::LayerMask obstacles =
        agent.vision.hostileAndAlertLayers | strafeLayersToAvoid | agent.vision.layersToDetect;
    switch (CheckStrafeSide(agent, step, strafeCheckPathElapsed, obstacles)) {
        // Leaving the mesh only stops the strafe, so the next side is drawn at random; a blocked
        // side forces the opposite one.
        case StrafeSide::offMesh:
            StopStrafe();
            return;
        case StrafeSide::blocked:
            ChangeStrafeDirection();
            return;
        case StrafeSide::clear:
            break;
    }
    const engine::LayerMask sightLayers =
        agent.vision.hostileAndAlertLayers | agent.vision.layersToDetect;
    const Vector3 sight = enemyPoint - step.sideOrigin;
    const engine::Transform* cover = enemyCover.get();
    // Seeing the enemy's cover is enough when cover may be shot at, and the ray to the enemy
    // itself is then skipped. Both rays start from the side position, so the agent doesn't step to
    // where it would lose its target. At a distance of 10 they reach 15.
    const bool coverVisible =
        shouldAttackCover && cover &&
        agent.CheckTargetVisibleWithRay(*cover, step.sideOrigin, sight, live + 5.0f, sightLayers);
    if (!coverVisible &&
        !agent.CheckTargetVisibleWithRay(agent.enemyToAttack->transform(), step.sideOrigin, sight,
                                         live + 5.0f, sightLayers)) {
        ChangeStrafeDirection();
        return;
    }
    isStrafing = true;
    WalkStrafeStep(agent, step, strafeSpeed, leftStrafeAnim, rightStrafeAnim, strafeAnimT);
    // Frames that return above are not counted, so _strafeTime measures walking alone.
    _strafeTimer += engine::Time::deltaTime();
    if (_strafeTimer >= _strafeTime) {
        StopStrafe();
    }
}

// ---- Backing away.

void CoverShooterBehaviour::MoveBackwards(const Vector3& target) {
    TarvixAI& agent = *tarvix;
    // The called agents' layers are included so that the agent doesn't back into its fellows;
    // cover layers join when there is a cover behaviour.
    engine::LayerMask obstacles =
        agent.vision.layersToDetect | agentLayersToCall | strafeLayersToAvoid;
    if (const GoingToCoverBehaviour* cover = gtcBehaviour.get()) {
        obstacles = obstacles | cover->coverLayers;
    }
    const std::optional<Vector3> destination =
        BackStepDestination(agent, obstacles, isStrafing, moveBackwardsDistance);
    if (!destination) {
        IdleStance();
        return;
    }
    // The strafe is cleared after the destination is found, because BackStepDestination is given
    // the current isStrafing.
    isStrafeWait = false;
    isStrafing = false;
    _strafeWaitTimer = 0.0f;
    _strafeTimer = 0.0f;
    agent.RotateTo(target, turnSpeed);
    agent.MoveTo(*destination, moveBackwardsSpeed, 0.0f, moveBackwardsAnim, moveBackwardsAnimT,
                 "backwards", 0.0f);
    isMovingBackwards = true;
}

// ---- Calling other agents.

void CoverShooterBehaviour::CallOthers() {
    TarvixAI& agent = *tarvix;
    engine::GameObject* enemy = agent.enemyToAttack.get();
    // Without an enemy the clock holds its value instead of restarting.
    if (!callOthers || !enemy) {
        return;
    }
    _callOthers += engine::Time::deltaTime();
    if (_callOthers < callOthersTime) {
        return;
    }
    _callOthers = 0.0f;
    // The buffer limits one call to 20 colliders.
    const int found = engine::Physics::OverlapSphereNonAlloc(
        transform().position(), callRadius, shooterCallHits.data(),
        static_cast<int>(shooterCallHits.size()), agentLayersToCall);
    for (int i = 0; i < found; ++i) {
        const engine::Transform& hit = shooterCallHits[i]->transform();
        // The sphere can also pick up the enemy's or the caller's own colliders, child objects
        // included.
        if (hit.IsChildOf(enemy->transform()) || hit.IsChildOf(transform())) {
            continue;
        }
        TarvixAI* other = hit.gameObject().GetComponent<TarvixAI>();
        if (!other || !AnswersCalls(hit.gameObject()) || other->enemyToAttack) {
            continue;
        }
        // An agent with a later capture stamp ignores the call: for a caller at 12, one at 15 is
        // skipped, while those at 12 or 9 go on.
        if (other->captureEnemyTimeStamp > agent.captureEnemyTimeStamp) {
            continue;
        }
        const Vector3 drawn = agent.RandomSpherePoint(agent.enemyColPoint, -1.0f, true);
        // A failed draw would read as "no point": send the agent to the enemy point instead.
        other->checkEnemyPosition = PointFound(drawn) ? drawn : agent.enemyColPoint;
        // The point must be stored before the state changes, so that it is already there when the
        // attack state looks for it.
        other->TurnToAttackState();
    }
}

// ---- No cover: the fight goes on in the open from the `goingToCover` state.

void CoverShooterBehaviour::FoundNoCover() {
    // Only engaging needs the enemy here: CallOthers tests for it itself, and the centre position
    // is reset either way.
    if (engine::GameObject* enemy = tarvix->enemyToAttack.get()) {
        Engage(enemy->transform(), true);
    }
    CallOthers();
    if (const GoingToCoverBehaviour* cover = gtcBehaviour.get();
        cover && cover->onlyAttackAfterCover) {
        TimeUntilAttack();
    }
    tarvix->ResetCenterPosition();
}

}  // namespace TarvixAISpace
