/*
 * Runs the fight frame by frame: StateUpdate advances the attack and interval timers first, then
 * branches on whether the agent still has an enemy. With one, Engage refreshes reachability, picks
 * the distances to keep and passes them to the reachable or unreachable handler, which moves,
 * idles, backs away or attacks. Without one, the agent finishes its attack and then investigates,
 * searches or returns. Two flags tie the steps together: the agent's isAttacking means it holds an
 * attack turn, while startAttackTimer means an attack is actually running.
 */
#include "ai/behaviours/attack_state_behaviour.h"

#include "ai/behaviours/alert_state_behaviour.h"
#include "ai/core/tarvix_ai_enemy_manager.h"
#include "platform/core/field_codecs.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/physics/physics.h"

namespace TarvixAISpace {

using engine::Vector3;

void AttackStateBehaviour::Attacks::Describe(engine::TypeBuilder<Attacks>& t) {
    t.Field("attackAnim", &Attacks::attackAnim)
        .Field("attackDuration", &Attacks::attackDuration)
        .Field("animT", &Attacks::animT)
        .Field("useAudio", &Attacks::useAudio)
        .Field("audioIndex", &Attacks::audioIndex);
}

void AttackStateBehaviour::Describe(engine::TypeBuilder<AttackStateBehaviour>& t) {
    using A = AttackStateBehaviour;
    t.Field("moveSpeed", &A::moveSpeed)
        .Field("turnSpeed", &A::turnSpeed)
        .Field("idleAnim", &A::idleAnim)
        .Field("moveAnim", &A::moveAnim)
        .Field("idleMoveT", &A::idleMoveT)
        .Field("ranged", &A::ranged)
        .Field("distanceFromEnemy", &A::distanceFromEnemy)
        .Field("attackDistance", &A::attackDistance)
        .Field("layersCheckOnAttacking", &A::layersCheckOnAttacking)
        .Field("attacks", &A::attacks)
        .Field("attackEvent", &A::attackEvent)
        .Field("attackInIntervals", &A::attackInIntervals)
        .Field("attackInIntervalsTime", &A::attackInIntervalsTime)
        .Field("callOthers", &A::callOthers)
        .Field("callRadius", &A::callRadius)
        .Field("agentLayersToCall", &A::agentLayersToCall)
        .Field("callOthersTime", &A::callOthersTime)
        .Field("showCallRadius", &A::showCallRadius)
        .Field("receiveCallFromOthers", &A::receiveCallFromOthers)
        .Field("moveBackwards", &A::moveBackwards)
        .Field("moveBackwardsDistance", &A::moveBackwardsDistance)
        .Field("moveBackwardsSpeed", &A::moveBackwardsSpeed)
        .Field("moveBackwardsAnim", &A::moveBackwardsAnim)
        .Field("moveBackwardsAnimT", &A::moveBackwardsAnimT)
        .Field("turnToTarget", &A::turnToTarget)
        .Field("turnSensitivity", &A::turnSensitivity)
        .Field("useTurnAnims", &A::useTurnAnims)
        .Field("strafe", &A::strafe)
        .Field("strafeDirection", &A::strafeDirection)
        .Field("strafeSpeed", &A::strafeSpeed)
        .Field("strafeTime", &A::strafeTime)
        .Field("strafeWaitTime", &A::strafeWaitTime)
        .Field("leftStrafeAnim", &A::leftStrafeAnim)
        .Field("rightStrafeAnim", &A::rightStrafeAnim)
        .Field("strafeAnimT", &A::strafeAnimT)
        .Field("strafeLayersToAvoid", &A::strafeLayersToAvoid)
        .Field("onAttackRotateSpeed", &A::onAttackRotateSpeed)
        .Field("onAttackRotate", &A::onAttackRotate)
        .Field("searchLocationRadius", &A::searchLocationRadius)
        .Field("timeToStartSearch", &A::timeToStartSearch)
        .Field("searchPoints", &A::searchPoints)
        .Field("searchPointAnim", &A::searchPointAnim)
        .Field("pointWaitTime", &A::pointWaitTime)
        .Field("endSearchAnim", &A::endSearchAnim)
        .Field("endSearchAnimTime", &A::endSearchAnimTime)
        .Field("searchAnimsT", &A::searchAnimsT)
        .Field("playAudioOnSearchStart", &A::playAudioOnSearchStart)
        .Field("playAudioOnSearchEnd", &A::playAudioOnSearchEnd)
        .Field("returnPatrolAnim", &A::returnPatrolAnim)
        .Field("returnPatrolAnimT", &A::returnPatrolAnimT)
        .Field("returnPatrolTime", &A::returnPatrolTime)
        .Field("playAudioOnReturnPatrol", &A::playAudioOnReturnPatrol)
        .Field("playAttackIdleAudio", &A::playAttackIdleAudio)
        .Field("attackIdleAudioTime", &A::attackIdleAudioTime)
        .Field("playAudioOnChase", &A::playAudioOnChase)
        .Field("alwaysPlayOnChase", &A::alwaysPlayOnChase)
        .Field("playAudioOnMoveToAttack", &A::playAudioOnMoveToAttack)
        .Field("alwaysPlayOnMoveToAttack", &A::alwaysPlayOnMoveToAttack);
    t.Operation("StopAttack", &A::StopAttack);
}

// ---- Lifecycle.

void AttackStateBehaviour::PrepareAtStart() {
    if (!tarvix) {
        return;
    }
    alertStateBehaviour = GetComponent<AlertStateBehaviour>();
    if (tarvix->navmeshAgent) {
        // Remembered because AttackTimer changes the priority during an attack; it and
        // ResetOnDisable put this value back.
        agentPriority = tarvix->navmeshAgent->avoidancePriority;
    }
    ValidateDistance();
    ReadyChaseAudio();
}

void AttackStateBehaviour::OnCreate() {
    // Scene files and templates set the fields before this call; fields set from code
    // afterwards are taken as they stand.
    ValidateValues();
}

void AttackStateBehaviour::StateEntered() {
    // An agent with no alert behaviour runs the preparation again on each entry, so that code must
    // bear repeating.
    if (!alertStateBehaviour) {
        PrepareAtStart();
    }
    // Starting the counter at its limit makes the first Engage test reachability at once, instead
    // of acting on the isReachable left from an earlier fight.
    checkPathElapsed = checkPathFrames;
    IdlePosition();
    ReadyChaseAudio();
}

void AttackStateBehaviour::ResetOnDisable() {
    if (TarvixAI* agent = tarvix.get(); agent && agent->navmeshAgent) {
        agent->navmeshAgent->SetAvoidancePriority(agentPriority);
    }
    // The manager keeps the agent listed: only the way back to alert removes it.
    previousEnemy.Reset();
    returnPatrolAudioPlayed = false;
    calculatedLastEnemyPos = false;
    isSearching = false;
    searchTimeElapsed = 0.0f;
    searchIndex = 0;
    ResetAttackIdleAudio();
    shouldPlayChaseAudio = false;
    chaseAudioPlayed = false;
    chaseAudioIsReady = false;
    moveToAttackAudioPlayed = false;
    _heldTurnTime = 0.0f;
}

// Keeps the backing-away distance inside the sight range, since an agent backing off further would
// lose sight of its enemy. With a sight range of 10, a distance of 12 becomes 7; with a sight
// range of 2, subtracting 3 leaves nothing, so it becomes 0.
void AttackStateBehaviour::ValidateDistance() {
    if (!tarvix) {
        return;
    }
    const float sightRange = tarvix->vision.visionDuringAttackState.sightRange;
    if (!moveBackwards || moveBackwardsDistance < sightRange) {
        return;
    }
    if (sightRange - 3.0f <= 0.0f) {
        moveBackwardsDistance = 0.0f;
        engine::Log::Warning(
            "Move Backwards Distance can't be bigger or equal to Sight Range in Vision During "
            "Attack State. Has been reset to 0.");
        return;
    }
    moveBackwardsDistance = sightRange - 3.0f;
    engine::Log::Warning(
        "Move Backwards Distance can't be bigger or equal to Sight Range in Vision During Attack "
        "State.");
}

void AttackStateBehaviour::ValidateValues() {
    // The default values meet this case: 5 is not below 5, so the backing-away distance becomes
    // 4.5. Otherwise the zone for backing away would cover the whole zone for standing.
    if (moveBackwardsDistance >= distanceFromEnemy) {
        moveBackwardsDistance = distanceFromEnemy - 0.5f;
    }
    if (!tarvix) {
        tarvix = GetComponent<TarvixAI>();
    }
    ValidateDistance();
}

// ---- The frame.

void AttackStateBehaviour::StateUpdate() {
    if (tarvix->friendly) {
        NoTarget();
        return;
    }
    // Runs before the enemy branch, so an attack that ends in this frame has already given up its
    // turn when the distances are chosen, and a running attack keeps counting after its enemy is
    // gone.
    AttackTimer();
    IntervalAttackTimer();
    CallOthers();
    // Strafing may be switched off in the middle of a strafe; stale flags would keep the widened
    // distance in SetDistances.
    if (!strafe) {
        isStrafing = false;
        isStrafeWait = false;
    }
    if (engine::GameObject* enemy = tarvix->enemyToAttack.get()) {
        UpdateWithEnemy(*enemy);
    } else {
        UpdateWithoutEnemy();
    }
}

void AttackStateBehaviour::UpdateWithEnemy(engine::GameObject& enemy) {
    calculatedLastEnemyPos = false;
    ResetSearching();
    // A turn in place takes the whole frame: distances, reachability and attacks wait until
    // IdlePosition has finished it.
    if (turningToTarget) {
        IdlePosition();
        return;
    }
    Engage(enemy.transform());
    if (!strafe) {
        return;
    }
    if (!isStrafing) {
        StrafeWaitTimer();
        return;
    }
    // Engage may have started an attack in this same frame, which clears idle; the strafe then
    // stops instead of moving the agent sideways during the attack.
    if (!idle) {
        StopStrafe();
        return;
    }
    StrafeMovement(strafeDir);
}

// The order of the checks is the priority: a running attack and a turn come first, then companion
// mode, a handed-over point, a search under way, a target that stopped being hostile, and last the
// walk to where the enemy was lost.
void AttackStateBehaviour::UpdateWithoutEnemy() {
    StopStrafe();
    if (startAttackTimer) {
        return;  // the running attack finishes first
    }
    if (turningToTarget) {
        IdlePosition();
        return;
    }
    if (tarvix->companionMode) {
        tarvix->SetState(TarvixAI::State::normal);
        return;
    }
    if (PointFound(tarvix->checkEnemyPosition)) {
        InvestigateHandedPoint();
        return;
    }
    if (isSearching) {
        WalkSearchPoint();
        return;
    }
    if (targetChangedTag) {
        NoTarget();
        return;
    }
    // The point is drawn once per loss, because a new draw each frame would keep changing the
    // destination. UpdateWithEnemy clears the flag. An agent 2 m tall searches within 3 m of the
    // enemy's last collider point.
    if (!calculatedLastEnemyPos) {
        calculatedLastEnemyPos = true;
        lastEnemyPos = tarvix->RandomSpherePoint(tarvix->enemyColPoint,
                                                 tarvix->navmeshAgent->height + 1.0f, true);
    }
    GoToLocation(PointFound(lastEnemyPos) ? lastEnemyPos : tarvix->enemyColPoint);
}

void AttackStateBehaviour::Engage(engine::Transform& target) {
    _timeToReturnAlert = 0.0f;
    // An enemy whose tag is no longer hostile is left alone; the flag makes UpdateWithoutEnemy
    // call NoTarget, not walk to the last position, once the enemy is gone.
    if (!tarvix->vision.IsHostileTag(target.gameObject().tag())) {
        targetChangedTag = true;
        return;
    }
    returnedToAlert = false;
    targetChangedTag = false;
    AddManagerAndSetInterval(target);
    // The ray and path tests run every third frame with the default limit of 3: the counter goes
    // to 0 and then 1 in the testing frame, reaches 2 and 3 in the next two, and triggers again in
    // the one after.
    if (checkPathElapsed >= checkPathFrames) {
        checkPathElapsed = 0;
        CheckHeightAndReachable();
    }
    ++checkPathElapsed;
    const std::array<float, 2> distances = SetDistances();
    const float squared = tarvix->distanceToEnemySqrMag;
    if (isReachable) {
        ReachableBehaviour(target, squared, distances[0], distances[1]);
    } else {
        NotReachableBehaviour(target, squared, distances[0], distances[1]);
    }
}

std::array<float, 2> AttackStateBehaviour::SetDistances() {
    // When the manager is not calling enemies, the turn is withdrawn and the normal fighting
    // distances below apply in the same frame.
    if (enemyManager && !enemyManager->callEnemies) {
        tarvix->StopAttack();
    } else if (tarvix->isAttacking) {
        // A zero backing-away distance keeps the agent from retreating while it closes in to
        // attack.
        return {attackDistance, 0.0f};
    }
    // The extra metre gives a strafing agent room to drift: with a fighting distance of 5 it may
    // reach 6 before it counts as too far away.
    return {isStrafing ? distanceFromEnemy + 1.0f : distanceFromEnemy,
            moveBackwards ? moveBackwardsDistance : 0.0f};
}

engine::Collider* AttackStateBehaviour::GetCollider(engine::GameObject& go) {
    return go.GetComponent<engine::Collider>();
}

// Decides isReachable by one of three tests. Ground below the lowest corner of the enemy's box
// must be nearer than the agent's height, and a path must exist: for an agent 2 m tall, an enemy
// hovering 2.5 m up is out of reach. Without such a hit, ground below the collider point leaves
// the path alone to decide. With no ground below either, the lowest point must lie on the
// navigation mesh within 0.3.
void AttackStateBehaviour::CheckHeightAndReachable() {
    TarvixAI& agent = *tarvix;
    // A ranged agent aims its search at the enemy's ground point, whichever test decides.
    if (ranged) {
        enemyPoint = agent.ValidateYPoint(agent.enemyColPoint);
        collSize = distanceFromEnemy;
    }
    engine::RaycastHit hit;
    // An enemy without a collider of its own is judged from its collider point alone.
    const engine::Collider* own = GetCollider(*agent.enemyToAttack);
    Vector3 lowest = agent.enemyColPoint;
    if (own) {
        const engine::Bounds box = own->bounds();
        lowest = box.center - box.extents;
        if (engine::Physics::Raycast(lowest, Vector3::down(), hit, engine::Physics::kInfinity,
                                     agent.groundLayers)) {
            isReachable = hit.distance < agent.navmeshAgent->height &&
                          agent.IsPathReachable(agent.enemyColPoint, false);
            return;
        }
    }
    if (engine::Physics::Raycast(agent.enemyColPoint, Vector3::down(), hit,
                                 engine::Physics::kInfinity, agent.groundLayers)) {
        isReachable = agent.IsPathReachable(agent.enemyColPoint, false);
        return;
    }
    isReachable = agent.IsPointOnNavMesh(lowest, 0.3f);
}

void AttackStateBehaviour::ReachableBehaviour(engine::Transform& target, float distance,
                                              float minDistance, float backupDist) {
    // `distance` is squared and compared with squared and plain thresholds as tuned.
    if (distance + 0.3f <= backupDist * backupDist) {
        MoveBackwards(tarvix->enemyColPoint);
        return;
    }
    if (distance <= minDistance * minDistance) {
        if (tarvix->isAttacking) {
            Attack();
        } else {
            IdlePosition();
        }
        return;
    }
    // An idle agent tolerates some extra distance so that it does not step after every small enemy
    // movement. At a fighting distance of 5 it sets off once the squared distance exceeds 32,
    // about 5.7 m. One already moving, or holding a turn, keeps going until it is inside the
    // limit.
    if (tarvix->isAttacking || !idle || distance - minDistance * minDistance > minDistance + 2.0f) {
        MoveToTarget(tarvix->enemyColPoint, false);
    } else {
        IdlePosition();
    }
}

void AttackStateBehaviour::NotReachableBehaviour(engine::Transform& target, float distance,
                                                 float minDistance, float backupDist) {
    if (startAttackTimer) {
        return;
    }
    if (!ranged) {
        tarvix->StopAttack();  // no melee on an enemy out of reach
        if (distance + 0.3f > backupDist * backupDist) {
            IdlePosition();
        } else {
            MoveBackwards(tarvix->enemyColPoint);
        }
        return;
    }
    // A ranged agent can attack an enemy it cannot walk to. Beyond its range it heads for a mesh
    // point near the enemy's ground point, and idles when none is found.
    if (backupDist * backupDist >= distance) {
        MoveBackwards(tarvix->enemyColPoint);
    } else if (minDistance * minDistance >= distance) {
        if (tarvix->isAttacking) {
            Attack();
        } else {
            IdlePosition();
        }
    } else if (PointFound(enemyPoint) &&
               tarvix->ClosestNavMeshPoint(enemyPoint, collSize, closestPointToTarget)) {
        MoveToTarget(closestPointToTarget, true);
    } else {
        IdlePosition();
    }
}

void AttackStateBehaviour::IdlePosition() {
    idle = true;
    PlayAttackIdleAudio();
    ReadyChaseAudio();
    if (turnToTarget) {
        const Vector3 position = transform().position();
        // Aiming at the agent's own height keeps the turn level when the enemy stands higher or
        // lower.
        const Vector3 aim(tarvix->enemyColPoint.x, position.y, tarvix->enemyColPoint.z);
        const Vector3 direction = (aim - position).normalized();
        if (!turningToTarget) {
            // The turn starts at a facing dot of 0.7 or less, roughly 45 degrees off, but ends
            // only when TurnTo reports completion. Without the latch the agent would stop as soon
            // as it crossed the threshold.
            if (Vector3::Dot(direction, transform().forward()) <= turnSensitivity) {
                turningToTarget = true;
                return;
            }
        } else {
            const Waypoints& turns = tarvix->waypoints;
            if (!tarvix->TurnTo(aim, turns.leftTurnAnimAlert, turns.rightTurnAnimAlert,
                                turns.turningAnimT, 7.0f, useTurnAnims)) {
                return;
            }
            turningToTarget = false;
        }
    }
    if (strafe) {
        TriggerStrafe();
    } else {
        Play(idleAnim, idleMoveT);
    }
}

void AttackStateBehaviour::MoveToTarget(const Vector3& pos, bool runIdle) {
    if (startAttackTimer) {
        return;
    }
    const WalkStep step =
        WalkTo(*tarvix, pos, moveSpeed, turnSpeed, moveAnim, idleMoveT, "front", 0.0f);
    // Arrival idles only for callers that ask for it; a direct chase passes false and leaves
    // stopping to the distance checks in ReachableBehaviour.
    if (step == WalkStep::arrived && runIdle) {
        IdlePosition();
        return;
    }
    if (step == WalkStep::unreachable) {
        // The chase waits for the next reachability test instead of walking a stale path.
        isReachable = false;
    }
    isStrafing = false;
    idle = false;
    if (tarvix->isAttacking) {
        PlayMoveToAttackAudio();
    } else {
        PlayChaseAudio();
    }
}

// ---- Attacks and turns.

void AttackStateBehaviour::Attack() {
    if (attacks.empty()) {
        // With nothing to perform, the turn is given up at once instead of being held until
        // AttackTimer's limit.
        tarvix->isAttacking = false;
        return;
    }
    if (startAttackTimer) {
        return;
    }
    TarvixAI& agent = *tarvix;
    const Vector3 origin = transform().position() + agent.centerPosition;
    const Vector3 towards = agent.enemyColPoint - origin;
    // The ray runs 5 m past the enemy's collider point, and its mask joins the blocking layers
    // with the hostile ones so that it can hit the enemy as well as an obstacle. When blocked, the
    // agent idles but keeps its turn and may try again next frame.
    if (!agent.CheckTargetVisibleWithRay(
            agent.enemyToAttack->transform(), origin, towards, towards.magnitude() + 5.0f,
            layersCheckOnAttacking | agent.vision.hostileAndAlertLayers)) {
        IdlePosition();
        return;
    }
    chosenAttackIndex = engine::Random::Range(0, static_cast<int>(attacks.size()));
    const Attacks& chosen = attacks[chosenAttackIndex];
    Play(chosen.attackAnim, chosen.animT);
    attackEvent.Invoke();
    if (chosen.useAudio && !AudioEmpty()) {
        agent.PlayAudio(agent.audioScriptable->GetAudio(AudioScriptable::AudioType::Attacks,
                                                        chosen.audioIndex));
    }
    // A snapshot for attacks that do not track the enemy: AttackTimer turns the agent towards this
    // position, even if the enemy has since moved.
    targetPosOnAttack = agent.enemyToAttack->transform().position();
    idle = false;
    startAttackTimer = true;
    attackDuration = chosen.attackDuration;
}

void AttackStateBehaviour::StopAttack() {
    _attackDuration = 0.0f;
    startAttackTimer = false;
    tarvix->StopAttack();
    moveToAttackAudioPlayed = false;
}

void AttackStateBehaviour::AttackTimer() {
    TarvixAI& agent = *tarvix;
    engine::NavMeshAgent* mover = agent.navmeshAgent.get();
    if (!agent.isAttacking) {
        _attackDuration = 0.0f;
        startAttackTimer = false;
        _heldTurnTime = 0.0f;
        if (mover) {
            mover->SetAvoidancePriority(agentPriority);
        }
        return;
    }
    if (!startAttackTimer) {
        if (mover) {
            mover->SetAvoidancePriority(agentPriority);
        }
        // A turn held without an attack (a blocked ray, an enemy out of reach) goes back after
        // one manager cycle: the manager grants no turn while anyone holds one.
        _heldTurnTime += engine::Time::deltaTime();
        // Without a manager the held turn lasts 5 seconds.
        const float limit = enemyManager ? enemyManager->attackTimer : 5.0f;
        if (_heldTurnTime >= limit) {
            _heldTurnTime = 0.0f;
            StopAttack();
        }
        return;
    }
    _heldTurnTime = 0.0f;
    if (mover) {
        mover->SetAvoidancePriority(0);
    }
    if (onAttackRotate) {
        agent.RotateTo(agent.enemyColPoint, onAttackRotateSpeed);
    } else if (_attackDuration <= 0.1f) {
        agent.RotateTo(targetPosOnAttack, onAttackRotateSpeed);
    }
    _attackDuration += engine::Time::deltaTime();
    if (_attackDuration >= attackDuration) {
        _attackDuration = 0.0f;
        startAttackTimer = false;
        // The end of the attack also ends the turn; a further attack needs a new one from the
        // manager or the interval timer.
        agent.isAttacking = false;
        moveToAttackAudioPlayed = false;
    }
}

void AttackStateBehaviour::AddManagerAndSetInterval(engine::Transform& target) {
    if (!attackInIntervals) {
        AddEnemyManager(&target, true);
        return;
    }
    // In interval mode the manager is attached but the agent is not listed with it, as its turns
    // come from the random timer. The manager is still used for its callEnemies flag and its
    // attackTimer limit.
    AddEnemyManager(&target, false);
    // A new wait is drawn only when none is pending and no turn is held, so the pause between
    // attacks starts after the previous one ends.
    if (!startAttackInIntervals && !tarvix->isAttacking) {
        intervalAttackTime =
            engine::Random::Range(attackInIntervalsTime.x, attackInIntervalsTime.y);
        startAttackInIntervals = true;
    }
}

void AttackStateBehaviour::AddEnemyManager(engine::Transform* currentEnemy, bool addToManager) {
    // Called every engaged frame, so an unchanged enemy and mode must leave early; otherwise the
    // agent would be added to the manager again each time.
    if (!currentEnemy ||
        (currentEnemy == previousEnemy.get() && isAddedToManagerInAttacks == addToManager)) {
        return;
    }
    engine::GameObject& enemyObject = currentEnemy->gameObject();
    TarvixAIEnemyManager* manager = enemyObject.GetComponent<TarvixAIEnemyManager>();
    if (!manager) {
        manager = &enemyObject.AddComponent<TarvixAIEnemyManager>();
    }
    enemyManager = manager;
    if (addToManager) {
        manager->AddEnemy(*tarvix);
    }
    previousEnemy = currentEnemy;
    isAddedToManagerInAttacks = addToManager;
}

void AttackStateBehaviour::IntervalAttackTimer() {
    if (!startAttackInIntervals) {
        return;
    }
    _intervalAttackTime += engine::Time::deltaTime();
    // With a drawn wait of 2.5 seconds, the turn begins in the first frame whose total reaches
    // 2.5. Lowering the flag lets AddManagerAndSetInterval draw the next wait.
    if (_intervalAttackTime >= intervalAttackTime) {
        tarvix->Attack();
        PlayMoveToAttackAudio();
        _intervalAttackTime = 0.0f;
        startAttackInIntervals = false;
    }
}

void AttackStateBehaviour::ResetEnemyManager() {
    if (TarvixAIEnemyManager* manager = enemyManager.get()) {
        // Forgetting the enemy matters as much as leaving the list: if the same target returned,
        // AddEnemyManager would otherwise see no change and never list the agent again.
        previousEnemy.Reset();
        manager->RemoveEnemy(*tarvix);
    }
}

// ---- Small shared steps.

bool AttackStateBehaviour::AudioEmpty() const {
    return tarvix->IsAudioScriptableEmpty();
}

void AttackStateBehaviour::Play(const std::string& state, float time) {
    tarvix->animManager.Play(state, time, false);
}

}  // namespace TarvixAISpace
