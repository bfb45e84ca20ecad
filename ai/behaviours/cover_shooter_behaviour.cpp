/*
 * Runs the frame of the cover shooter: how far it stands from its enemy, when an attack turn
 * starts and when it heads for cover. StateUpdate advances calls and timers first, then hands a
 * known enemy to Engage, or goes to NoTargetSequence without one. Engage takes two distances from
 * SetDistances and a path result refreshed every few frames, and picks the reachable or
 * unreachable branch, which walks, holds, backs off or shoots. The turn itself lives in the
 * agent's `isAttacking`, while this component's own `isAttacking`, `enemySeenFrames` and
 * `braveWait` carry progress between frames.
 */
#include "ai/behaviours/cover_shooter_behaviour.h"

#include "ai/behaviours/alert_state_behaviour.h"
#include "ai/behaviours/going_to_cover_behaviour.h"
#include "ai/core/tarvix_ai_enemy_manager.h"
#include "platform/core/field_codecs.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/physics/physics.h"

namespace TarvixAISpace {

using engine::Vector3;

void CoverShooterBehaviour::Describe(engine::TypeBuilder<CoverShooterBehaviour>& t) {
    using C = CoverShooterBehaviour;
    t.Field("moveSpeed", &C::moveSpeed)
        .Field("turnSpeed", &C::turnSpeed)
        .Field("idleAnim", &C::idleAnim)
        .Field("moveAnim", &C::moveAnim)
        .Field("idleMoveT", &C::idleMoveT)
        .Field("distanceFromEnemy", &C::distanceFromEnemy)
        .Field("attackDistance", &C::attackDistance)
        .Field("layersCheckOnAttacking", &C::layersCheckOnAttacking)
        .Field("shootingAnim", &C::shootingAnim)
        .Field("shootingAnimT", &C::shootingAnimT)
        .Field("shootEvent", &C::shootEvent)
        .Field("shootEvery", &C::shootEvery)
        .Field("singleShotDuration", &C::singleShotDuration)
        .Field("delayBetweenEachShot", &C::delayBetweenEachShot)
        .Field("totalShootTime", &C::totalShootTime)
        .Field("firstSightDecision", &C::firstSightDecision)
        .Field("coverBlownDecision", &C::coverBlownDecision)
        .Field("attackEnemyCover", &C::attackEnemyCover)
        .Field("braveMeter", &C::braveMeter)
        .Field("changeCoverFrequency", &C::changeCoverFrequency)
        .Field("callOthers", &C::callOthers)
        .Field("callRadius", &C::callRadius)
        .Field("showCallRadius", &C::showCallRadius)
        .Field("agentLayersToCall", &C::agentLayersToCall)
        .Field("callOthersTime", &C::callOthersTime)
        .Field("receiveCallFromOthers", &C::receiveCallFromOthers)
        .Field("moveBackwards", &C::moveBackwards)
        .Field("moveBackwardsDistance", &C::moveBackwardsDistance)
        .Field("moveBackwardsSpeed", &C::moveBackwardsSpeed)
        .Field("moveBackwardsAnim", &C::moveBackwardsAnim)
        .Field("moveBackwardsAnimT", &C::moveBackwardsAnimT)
        .Field("moveBackwardsAttack", &C::moveBackwardsAttack)
        .Field("strafe", &C::strafe)
        .Field("strafeSpeed", &C::strafeSpeed)
        .Field("strafeTime", &C::strafeTime)
        .Field("strafeWaitTime", &C::strafeWaitTime)
        .Field("leftStrafeAnim", &C::leftStrafeAnim)
        .Field("rightStrafeAnim", &C::rightStrafeAnim)
        .Field("strafeAnimT", &C::strafeAnimT)
        .Field("strafeLayersToAvoid", &C::strafeLayersToAvoid)
        .Field("searchLocationRadius", &C::searchLocationRadius)
        .Field("timeToStartSearch", &C::timeToStartSearch)
        .Field("searchPoints", &C::searchPoints)
        .Field("searchPointAnim", &C::searchPointAnim)
        .Field("pointWaitTime", &C::pointWaitTime)
        .Field("endSearchAnim", &C::endSearchAnim)
        .Field("endSearchAnimTime", &C::endSearchAnimTime)
        .Field("searchAnimsT", &C::searchAnimsT)
        .Field("playAudioOnSearchStart", &C::playAudioOnSearchStart)
        .Field("playAudioOnSearchEnd", &C::playAudioOnSearchEnd)
        .Field("returnPatrolAnim", &C::returnPatrolAnim)
        .Field("returnPatrolAnimT", &C::returnPatrolAnimT)
        .Field("returnPatrolTime", &C::returnPatrolTime)
        .Field("playAudioOnReturnPatrol", &C::playAudioOnReturnPatrol)
        .Field("playAudioOnChase", &C::playAudioOnChase)
        .Field("alwaysPlayOnChase", &C::alwaysPlayOnChase)
        .Field("playAudioDuringShooting", &C::playAudioDuringShooting)
        .Field("alwaysPlayDuringShooting", &C::alwaysPlayDuringShooting)
        .Field("playAudioOnMoveToShoot", &C::playAudioOnMoveToShoot)
        .Field("alwaysPlayOnMoveToShoot", &C::alwaysPlayOnMoveToShoot);
    t.Operation("StopAttack", &C::StopAttack)
        .Operation("ResetAttackFlags", &C::ResetAttackFlags)
        .Operation("AllAttackStopReset", &C::AllAttackStopReset)
        .Operation("ResetTimers", &C::ResetTimers)
        .Operation("ResetTimeUntilAttack", &C::ResetTimeUntilAttack)
        .Operation("ValidateFlags", &C::ValidateFlags)
        .Operation("ResetChaseAudio", &C::ResetChaseAudio);
}

// ---- Lifecycle.

void CoverShooterBehaviour::OnCreate() {
    // Scene files and templates set the fields before this call.
    ValidateValues();
}

// If the two distances met or crossed, the agent would back away at the very range it tries to
// hold. With 20 m held, a backing distance of 25 m becomes 19.5 m, while 5 m is left as it is.
void CoverShooterBehaviour::ValidateValues() {
    if (moveBackwardsDistance >= distanceFromEnemy) {
        moveBackwardsDistance = distanceFromEnemy - 0.5f;
    }
}

void CoverShooterBehaviour::PrepareAtStart() {
    alertStateBehaviour = GetComponent<AlertStateBehaviour>();
    gtcBehaviour = GetComponent<GoingToCoverBehaviour>();
    if (!gtcBehaviour) {
        engine::Log::Warning(
            "The cover shooter has no GoingToCoverBehaviour on its object: it fights in the "
            "open.");
    }
    // The priority is remembered here so that ResetOnDisable can give it back to the nav mesh
    // agent.
    if (tarvix && tarvix->navmeshAgent) {
        agentPriority = tarvix->navmeshAgent->avoidancePriority;
    }
    ReadyChaseAudio();
}

void CoverShooterBehaviour::StateEntered() {
    // Enabled before its start call (an agent created in `attack`): the references are needed now.
    if (!alertStateBehaviour) {
        alertStateBehaviour = GetComponent<AlertStateBehaviour>();
    }
    if (!gtcBehaviour) {
        gtcBehaviour = GetComponent<GoingToCoverBehaviour>();
    }
    // Starting at the limit makes the first Engage test the path at once. Otherwise the agent
    // would act for some frames on the `isReachable` value of false left by ResetOnDisable.
    checkPathElapsed = checkPathFrames;
    ReadyChaseAudio();
}

// Clears what belongs to one stay in these states, so the next one starts with fresh timers and no
// half-finished turn. `sawEnemyOnce` is left set: an agent coming back from cover goes on with the
// brave meter and does not repeat its first-sight decision.
void CoverShooterBehaviour::ResetOnDisable() {
    if (TarvixAI* agent = tarvix.get(); agent && agent->navmeshAgent) {
        agent->navmeshAgent->SetAvoidancePriority(agentPriority);
    }
    // Forgetting the enemy makes AddEnemyManager look up its manager again on the next engagement,
    // even if the enemy is the same.
    previousEnemy.Reset();
    _totalShootTimer = 0.0f;
    _singleShotTimer = 0.0f;
    _shootAnimTCompleteTimer = 0.0f;
    searchTimeElapsed = 0.0f;
    searchIndex = 0;
    enemySeenFrames = 0;
    isStrafeWait = false;
    isStrafing = false;
    isAttacking = false;
    singleShotPass = false;
    calculatedLastEnemyPos = false;
    isSearching = false;
    returnPatrolAudioPlayed = false;
    isReachable = false;
    hitFriendlyFireLayer = false;
    shouldPlayChaseAudio = false;
    chaseAudioIsReady = false;
    chaseAudioPlayed = false;
    duringShootingAudioPlayed = false;
}

// ---- The frame.

void CoverShooterBehaviour::StateUpdate() {
    // This runs before the friendly test, so an agent that has turned friendly gives up its cover
    // spot too.
    if (GoingToCoverBehaviour* cover = gtcBehaviour.get()) {
        cover->RemoveCoverOccupation();
    }
    if (tarvix->friendly) {
        NoTarget();
        return;
    }
    CallOthers();
    // The countdown runs before Engage, so a turn that starts in this frame already decides the
    // distances SetDistances returns.
    TimeUntilAttack();
    AttackingTimers();
    // Clearing these each frame lets `strafe` be switched off in mid-movement. A leftover
    // `isStrafing` would keep the extra metre in SetDistances.
    if (!strafe) {
        isStrafeWait = false;
        isStrafing = false;
    }
    if (!moveBackwards) {
        isMovingBackwards = false;
    }
    if (!singleShotPass) {
        shootAnimTriggered = false;
    }
    if (engine::GameObject* enemy = tarvix->enemyToAttack.get()) {
        calculatedLastEnemyPos = false;
        // `braveWait` remembers that the agent has already chosen to stay in the open, which keeps
        // ReachableInRange from deciding again every frame.
        Engage(enemy->transform(), braveWait);
        return;
    }
    NoTargetSequence();
}

// One frame against a known enemy. A target whose tag is no longer hostile is only flagged through
// `targetChangedTag`, and the agent neither moves nor shoots at it here.
void CoverShooterBehaviour::Engage(engine::Transform& target, bool foundNoCoverPass) {
    _timeToReturnAlert = 0.0f;
    if (!tarvix->vision.IsHostileTag(target.gameObject().tag())) {
        targetChangedTag = true;
        return;
    }
    targetChangedTag = false;
    // This must come before SetDistances, which reads `enemyManager`. Passing false finds or
    // creates the manager without registering the agent with it.
    AddEnemyManager(&target, false);
    // With `checkPathFrames` at 5, the test runs on frames 1, 6, 11 and so on, and the frames
    // between reuse the last `isReachable`.
    if (checkPathElapsed >= checkPathFrames) {
        checkPathElapsed = 0;
        CheckHeightAndReachable();
    }
    ++checkPathElapsed;
    const std::array<float, 2> distances = SetDistances();
    if (isReachable) {
        ReachableBehaviour(distances[0], distances[1], foundNoCoverPass);
    } else {
        UnreachableBehaviour(distances[0]);
    }
}

// Besides choosing distances, this cancels a running turn while the enemy's manager has
// `callEnemies` off: the agent's flag, the shot timers and the strafe flags are all cleared. The
// caller must therefore read `isAttacking` after this call, not before it.
std::array<float, 2> CoverShooterBehaviour::SetDistances() {
    const float backup = moveBackwards ? moveBackwardsDistance : 0.0f;
    if (const TarvixAIEnemyManager* manager = enemyManager.get();
        manager && !manager->callEnemies) {
        tarvix->isAttacking = false;
        _totalShootTimer = 0.0f;
        _singleShotTimer = 0.0f;
        _shootAnimTCompleteTimer = 0.0f;
        ResetAttackFlags();
        return {distanceFromEnemy, backup};
    }
    // During a turn, backing away needs `moveBackwardsAttack` as well. Without it the second
    // distance is 0 and the agent stands its ground however close the enemy comes.
    if (tarvix->isAttacking) {
        return {attackDistance,
                moveBackwards && moveBackwardsAttack ? moveBackwardsDistance : 0.0f};
    }
    // The extra metre gives a strafe room to drift. Holding 20 m, a sidestep that ends at 20.5 m
    // stays within 21 m and is not broken off to walk closer.
    return {isStrafing ? distanceFromEnemy + 1.0f : distanceFromEnemy, backup};
}

// Judges the enemy by the ground beneath it, so one that is in the air still counts as reachable
// when a path leads to the spot below. Only when the ray finds no ground does the nav mesh test
// further down decide. It needs a set `enemyToAttack`.
void CoverShooterBehaviour::CheckHeightAndReachable() {
    TarvixAI& agent = *tarvix;
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(agent.enemyColPoint, Vector3::down(), hit,
                                 engine::Physics::kInfinity, agent.groundLayers)) {
        isReachable = agent.IsPathReachable(hit.point, false);
        return;
    }
    // An enemy without a collider of its own is judged from its collider point alone.
    const engine::Collider* own = GetTargetCollider(&agent.enemyToAttack->transform());
    Vector3 lowest = agent.enemyColPoint;
    if (own) {
        const engine::Bounds box = own->bounds();
        // This is the minimum corner of the box, not the middle of its underside: centre (4, 1, 0)
        // with extents (0.5, 1, 0.5) gives (3.5, 0, -0.5). The search radius of twice the agent's
        // own allows for such an offset.
        lowest = box.center - box.extents;
    }
    isReachable = agent.IsPointOnNavMesh(lowest, 2.0f * agent.navmeshAgent->radius);
}

void CoverShooterBehaviour::ReachableBehaviour(float minDistance, float backupDistTemp,
                                               bool foundNoCoverPass) {
    abortStrafe = false;
    // Both sides are squared, which spares a square root. A backing distance of 0 sends any enemy
    // at a distance above zero to ReachableInRange.
    if (tarvix->distanceToEnemySqrMag > backupDistTemp * backupDistTemp) {
        isMovingBackwards = false;
        ReachableInRange(minDistance, foundNoCoverPass);
        return;
    }
    ReachableWithinBackup();
}

// Handles an enemy farther off than the backing distance. Outside the minimum distance the agent
// walks in. Inside it, an agent without a turn holds or decides about cover, and one with a turn
// must confirm its line of sight before it shoots.
void CoverShooterBehaviour::ReachableInRange(float minDistance, bool foundNoCoverPass) {
    TarvixAI& agent = *tarvix;
    // With a minimum of 20 m the limit is 400, so an enemy at 21 m (441) is walked towards.
    if (agent.distanceToEnemySqrMag > minDistance * minDistance) {
        MoveToTarget(agent.enemyColPoint);
        return;
    }
    if (!agent.isAttacking) {
        abortStrafe = false;
        if (foundNoCoverPass) {
            IdleStance();
        } else {
            ReachDistance();
        }
        return;
    }
    if (CanSeeTarget(true)) {
        // Six frames with a clear line confirm it; the sixth goes straight on to shooting.
        if (enemySeenFrames <= 5) {
            ++enemySeenFrames;
            if (enemySeenFrames <= 5) {
                IdleStance();
                return;
            }
        }
        Attack(false);
        return;
    }
    // The first flag is this component's own and means that shooting has begun, unlike
    // `agent.isAttacking`, which covers the whole turn.
    if (isAttacking && hitFriendlyFireLayer) {
        IdleStance();  // hold fire without walking into the ally's line
        return;
    }
    // The count drops by one per blocked frame instead of to zero, so a short obstruction costs
    // little. From 6, two blocked frames leave 4; the next clear frame makes it 5 and idles, and
    // the one after reaches 6 and shoots.
    enemySeenFrames = std::max(enemySeenFrames - 1, 0);
    MoveToTarget(agent.enemyColPoint);
}

// Handles an enemy inside the backing distance, with or without a turn. `enemySeenFrames` is
// shared with ReachableInRange, so sight confirmed from farther away still counts when the enemy
// closes in.
void CoverShooterBehaviour::ReachableWithinBackup() {
    TarvixAI& agent = *tarvix;
    const bool turn = agent.isAttacking;
    if (!CanSeeTarget(turn)) {
        if (turn) {
            enemySeenFrames = std::max(enemySeenFrames - 1, 0);
            MoveToTarget(agent.enemyColPoint);
        } else {
            ReachDistance();
        }
        return;
    }
    // Here the agent keeps walking while it confirms sight. From a count of 0, six clear frames
    // are spent moving, and the seventh goes on to the steps below.
    if (enemySeenFrames < 6) {
        ++enemySeenFrames;
        MoveToTarget(agent.enemyColPoint);
        return;
    }
    const engine::Transform& self = transform();
    // Tests a spot behind the agent before stepping back, so that it does not retreat to where the
    // target is hidden. For a height of 2 m the spot lies 1.75 m behind.
    const Vector3 behind = self.position() - self.forward() * (agent.navmeshAgent->height - 0.25f);
    if (CheckIfTargetSeenFromPoint(behind, false, -1.0f)) {
        MoveBackwards(agent.enemyColPoint);
    } else {
        // The flag has to be cleared when there is no room to retreat, because both the Attack
        // call below and SeekCover read it.
        isMovingBackwards = false;
        if (!turn && strafe) {
            Strafe();
        }
    }
    if (turn) {
        Attack(isMovingBackwards);
    } else {
        ReachDistance();
    }
}

// Without a path the agent fights only from where the enemy is already within the minimum
// distance. Neither the backing distance nor the six-frame confirmation applies, so a turn shoots
// in the first frame with a clear line.
void CoverShooterBehaviour::UnreachableBehaviour(float minDistance) {
    TarvixAI& agent = *tarvix;
    if (agent.distanceToEnemySqrMag <= minDistance * minDistance) {
        if (!agent.isAttacking) {
            ReachDistance();
            return;
        }
        abortStrafe = false;
        if (CanSeeTarget(true)) {
            Attack(false);
        } else {
            MoveToTarget(agent.enemyColPoint);
        }
        return;
    }
    abortStrafe = true;
    // With the flag cleared, TimeUntilAttack draws a new countdown, so the agent can try again
    // later if the enemy comes nearer.
    agent.isAttacking = false;  // the turn is given up
    IdleStance();
}

// Decides what an agent without a turn does once it is in range. The first sight of an enemy uses
// `firstSightDecision` and may start a turn without any countdown; later calls use the brave
// meter.
void CoverShooterBehaviour::ReachDistance() {
    if (!sawEnemyOnce) {
        sawEnemyOnce = true;
        Play(idleAnim, idleMoveT);
        const bool cover = firstSightDecision == FirstSightDecision::TakeCover ||
                           (firstSightDecision == FirstSightDecision::Randomize &&
                            engine::Random::Range(0, 2) == 0);
        if (cover) {
            SeekCover();
        } else {
            TurnToAttack();
        }
        return;
    }
    bool takeCover = braveMeter <= 0;
    if (braveMeter > 0 && braveMeter < 10) {
        // A higher meter leaves fewer rolls that lead to cover. At 7, a roll of 3 or less takes
        // cover and 4 or more stays in the open.
        takeCover = engine::Random::Range(1, 10) <= 10 - braveMeter;
    }
    if (takeCover) {
        braveWait = false;
        SeekCover();
    } else {
        // StateUpdate passes this to Engage in the next frame, where ReachableInRange then idles.
        // Without it the agent would roll every frame and soon end up in cover anyway.
        braveWait = true;
    }
}

void CoverShooterBehaviour::SeekCover() {
    if (gtcBehaviour) {
        // `goingToCover` is not among the states this component runs in, so the switch hands the
        // agent over to GoingToCoverBehaviour.
        tarvix->SetState(TarvixAI::State::goingToCover);
        return;
    }
    // No cover behaviour: as if no cover were found, the agent holds its ground in the open.
    if (!isMovingBackwards) {
        // IdleStance clears `isMovingBackwards`, so calling it during a retreat would break the
        // retreat off.
        IdleStance();
    }
}

// Holds position, either facing the enemy with the idle animation or by strafing. The branch
// without strafing dereferences `enemyToAttack`, so callers need an enemy at hand.
void CoverShooterBehaviour::IdleStance() {
    isMovingBackwards = false;
    if (!strafe) {
        tarvix->RotateTo(tarvix->enemyToAttack->transform().position(), 7.0f);
        Play(idleAnim, idleMoveT);
        return;
    }
    // A strafe or strafe pause already under way is not started again from here, unless the
    // component is disabled, the agent is waiting in the open, or an ally blocks the line of fire.
    if (!enabled() || (!isStrafing && !isStrafeWait) || braveWait || hitFriendlyFireLayer) {
        Strafe();
    }
}

void CoverShooterBehaviour::MoveToTarget(const Vector3& pos) {
    tarvix->MoveTo(pos, moveSpeed, turnSpeed, moveAnim, idleMoveT, "front", distanceFromEnemy);
    // Walking discards the aiming time gathered so far, so the agent has to aim afresh after it
    // stops.
    _shootAnimTCompleteTimer = 0.0f;
    changeStrafeDir = false;
    isMoving = true;
    if (!tarvix->isAttacking) {
        PlayChaseAudio();
    }
}

// ---- Attack turns.

void CoverShooterBehaviour::TimeUntilAttack() {
    // Counts down to the next turn. GoingToCoverBehaviour calls it as well, so the wait goes on
    // while the agent is in cover. Losing the enemy or starting a turn discards the countdown.
    TarvixAI& agent = *tarvix;
    if (!agent.enemyToAttack || agent.isAttacking) {
        timeUntilAttackElapsed = 0.0f;
        startTimeUntilAttack = false;
        return;
    }
    // Here the countdown is paused, not reset: at 2.5 s of a 4 s wait, 1.5 s are still to run once
    // the manager calls enemies again.
    if (const TarvixAIEnemyManager* manager = enemyManager.get();
        manager && !manager->callEnemies) {
        return;
    }
    // The flag keeps one drawn wait for the whole countdown. Drawing in every frame would compare
    // the elapsed time with a moving limit and favour short waits.
    if (!startTimeUntilAttack) {
        _timeUntilAttack = engine::Random::Range(shootEvery.x, shootEvery.y);
        startTimeUntilAttack = true;
    }
    timeUntilAttackElapsed += engine::Time::deltaTime();
    if (timeUntilAttackElapsed >= _timeUntilAttack) {
        TurnToAttack();
    }
}

// Starts a turn, either at the end of the countdown or directly at first sight. The countdown is
// cleared in both cases, so time left over from it cannot shorten the next wait.
void CoverShooterBehaviour::TurnToAttack() {
    timeUntilAttackElapsed = 0.0f;
    startTimeUntilAttack = false;
    AttackCoverDecision();
    tarvix->Attack();
    PlayMoveToShootAudio();
}

// Settles the choice between cover and enemy as the turn begins, so a random result is not rolled
// again from frame to frame.
void CoverShooterBehaviour::AttackCoverDecision() {
    switch (attackEnemyCover) {
        case AttackEnemyCover::AlwaysAttackCover:
            shouldAttackCover = true;
            return;
        case AttackEnemyCover::AlwaysAttackEnemy:
            shouldAttackCover = false;
            return;
        case AttackEnemyCover::Randomize:
            shouldAttackCover = engine::Random::Range(0, 2) == 0;
            return;
    }
}

// Keeps `enemyManager` matched to the current enemy and adds the component to the enemy's object
// if it has none. A null enemy, or the same one as last time, returns before anything is looked up
// or registered.
void CoverShooterBehaviour::AddEnemyManager(engine::Transform* currentEnemy, bool addToManager) {
    if (!currentEnemy || currentEnemy == previousEnemy.get()) {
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
}

// ---- Resets offered to other scripts.

void CoverShooterBehaviour::StopAttack() {
    // Ends the turn itself, after which the countdown can run again. Clearing `braveWait` makes
    // the agent decide about cover anew. The total and single shot timers keep their values;
    // AllAttackStopReset clears those.
    tarvix->isAttacking = false;
    _shootAnimTCompleteTimer = 0.0f;
    duringShootingAudioPlayed = false;
    braveWait = false;
    ResetAttackFlags();
}

// Touches only this component's flags and aiming timer. The agent's own `isAttacking` stays as it
// is, so a running turn continues unless the caller ends it, as StopAttack and SetDistances do.
void CoverShooterBehaviour::ResetAttackFlags() {
    isStrafeWait = false;
    isStrafing = false;
    isAttacking = false;
    singleShotPass = false;
    _shootAnimTCompleteTimer = 0.0f;
}

// Restarts the shooting within a turn: both shot timers return to zero, but the agent keeps the
// turn because its `isAttacking` is not changed.
void CoverShooterBehaviour::AllAttackStopReset() {
    _singleShotTimer = 0.0f;
    _totalShootTimer = 0.0f;
    ResetAttackFlags();
}

// ---- Small shared steps.

bool CoverShooterBehaviour::AudioEmpty() const {
    return tarvix->IsAudioScriptableEmpty();
}

void CoverShooterBehaviour::Play(const std::string& state, float time) {
    tarvix->animManager.Play(state, time, false);
}

bool CoverShooterBehaviour::EitherUnder(const engine::Transform& a, const engine::Transform& b) {
    return a.IsChildOf(b) || b.IsChildOf(a);
}

}  // namespace TarvixAISpace
