/*
 * Decides what the agent does once its target is out of view: walk to a point, search around it if
 * so configured, and go back to the alert state. NoTargetSequence is called again and again and
 * takes the first branch that fits: companion, handed point, running search, giving up, or the
 * last known position. A finished walk leads to NoTarget, which counts a pause and then starts the
 * search or returns to alert. searchTimeElapsed is shared by the pause before the search, the
 * waits at its points and the end phase, so where it is zeroed matters.
 */
#include "ai/behaviours/alert_state_behaviour.h"
#include "ai/behaviours/cover_shooter_behaviour.h"
#include "ai/behaviours/going_to_cover_behaviour.h"
#include "ai/core/ai_helpers.h"
#include "ai/core/search_walk.h"
#include "ai/core/tarvix_ai_enemy_manager.h"
#include "platform/core/time.h"
#include "platform/navigation/nav_mesh_agent.h"

namespace TarvixAISpace {

using engine::Vector3;
using AudioType = AudioScriptable::AudioType;

// ---- The lost enemy.

void CoverShooterBehaviour::NoTargetSequence() {
    NoTargetInView();
    TarvixAI& agent = *tarvix;
    if (agent.companionMode) {
        agent.SetState(TarvixAI::State::normal);
        return;
    }
    // Tested before the running search, so a call from another agent interrupts it.
    if (PointFound(agent.checkEnemyPosition)) {
        InvestigateHandedPoint();
        return;
    }
    if (isSearching) {
        WalkSearchPoint();
        return;
    }
    if (targetChangedTag || !agent.isPathReachable) {
        NoTarget();  // give up at once: no walk to the last position
        return;
    }
    // The point is drawn once and kept; a new draw per frame would keep changing the destination.
    if (!calculatedLastEnemyPos) {
        calculatedLastEnemyPos = true;
        lastEnemyPos = agent.RandomSpherePoint(agent.enemyColPoint, -1.0f, true);
    }
    GoToLocation(PointFound(lastEnemyPos) ? lastEnemyPos : agent.enemyColPoint);
}

// Ends the attack turn and drops the occupied cover. It runs first in NoTargetSequence, because
// InvestigateHandedPoint and GoToLocation set sawEnemyOnce again later in the same call.
void CoverShooterBehaviour::NoTargetInView() {
    tarvix->isAttacking = false;
    _shootAnimTCompleteTimer = 0.0f;
    _strafeWaitTimer = 0.0f;
    _strafeTimer = 0.0f;
    duringShootingAudioPlayed = false;
    braveWait = false;
    sawEnemyOnce = false;
    isStrafeWait = false;
    isStrafing = false;
    isAttacking = false;
    singleShotPass = false;
    if (GoingToCoverBehaviour* cover = gtcBehaviour.get()) {
        cover->RemoveCoverOccupation();
    }
}

void CoverShooterBehaviour::InvestigateHandedPoint() {
    sawEnemyOnce = true;
    const Vector3 point = tarvix->checkEnemyPosition;
    const WalkStep step =
        WalkTo(*tarvix, point, moveSpeed, turnSpeed, moveAnim, idleMoveT, "front", 0.0f);
    if (step != WalkStep::walking) {
        // The point is spent: it would otherwise win over the search every frame. A reached
        // point becomes the last position, so the search runs around it.
        tarvix->checkEnemyPosition = Vector3::zero();
        // On later frames GoToLocation then finds the agent already at this point and keeps
        // NoTarget counting, instead of sending it off to an older position.
        if (step == WalkStep::arrived) {
            lastEnemyPos = point;
            calculatedLastEnemyPos = true;
        }
        NoTarget();
    }
    PlayChaseAudio();
}

// Called again after arrival as well, which is what lets the timers in NoTarget add up frame by
// frame.
void CoverShooterBehaviour::GoToLocation(const Vector3& location) {
    sawEnemyOnce = true;
    // A location no path reaches is given up as soon as that shows.
    if (WalkTo(*tarvix, location, moveSpeed, turnSpeed, moveAnim, idleMoveT, "front", 0.0f) !=
        WalkStep::walking) {
        NoTarget();
    }
    PlayChaseAudio();
}

void CoverShooterBehaviour::NoTarget() {
    if (tarvix->companionMode) {
        ReturnToAlert();
    }
    if (playAudioOnChase) {
        ResetChaseAudio();
    }
    // The idle pause counts on searchTimeElapsed. When it is over, SetSearchPoint zeroes that
    // timer and raises isSearching, so the next NoTargetSequence call goes to WalkSearchPoint.
    if (searchLocationRadius) {
        if (PlayForDuration(*tarvix, idleAnim, returnPatrolAnimT, searchTimeElapsed,
                            timeToStartSearch)) {
            PlaySearchStartAudio();
            SetSearchPoint();
        }
        return;
    }
    PlayReturnPatrolAudio();
    ReturnToAlertIdle();
    ResetTimers();
    // Counts the frames spent in the returning state. With returnPatrolTime 3 and frames of 0.5,
    // the sixth call switches to alert.
    _timeToReturnAlert += engine::Time::deltaTime();
    if (_timeToReturnAlert >= returnPatrolTime) {
        ReturnToAlert();
    }
}

// Repeated on each waiting frame of NoTarget; an empty return animation falls back to the idle
// one.
void CoverShooterBehaviour::ReturnToAlertIdle() {
    tarvix->SetState(TarvixAI::State::returningToAlert);
    Play(returnPatrolAnim.empty() ? idleAnim : returnPatrolAnim, returnPatrolAnimT);
    ResetEnemyManager();
}

// Zeroes the wait first, so that the next lost enemy gets the full pause again.
void CoverShooterBehaviour::ReturnToAlert() {
    _timeToReturnAlert = 0.0f;
    tarvix->SetState(TarvixAI::State::alert);
}

// ---- Searching around the last position.

void CoverShooterBehaviour::WalkSearchPoint() {
    const WalkGait gait =
        SearchGait(alertStateBehaviour.get(), WalkGait{moveSpeed, turnSpeed, moveAnim});
    if (!SearchPointVisited(*tarvix, searchLocation, gait, searchPointAnim, searchAnimsT,
                            pointWaitTime, searchTimeElapsed)) {
        return;
    }
    // searchIndex counts the points drawn so far. With searchPoints 3, the first draw made it 1,
    // visits at 1 and 2 draw another point, and the visit at 3 starts the end phase.
    if (searchIndex < searchPoints) {
        SetSearchPoint();
    } else {
        EndSearchExit();
    }
}

// Draws around where the agent stands now, not around lastEnemyPos, so the search can drift from
// point to point. The timer is zeroed to give the new point its full wait.
void CoverShooterBehaviour::SetSearchPoint() {
    const std::optional<Vector3> point = DrawSearchPointAround(*tarvix, transform().position());
    if (!point) {
        // No mesh near the agent: the search ends here.
        ResetEnemyManager();
        ReturnToAlert();
        return;
    }
    searchLocation = *point;
    searchTimeElapsed = 0.0f;
    ++searchIndex;
    isSearching = true;
}

// endSearchAnimTime is thus measured from the start of the last wait and must exceed pointWaitTime
// for the end animation to last.
void CoverShooterBehaviour::EndSearchExit() {
    // Goes on from the last point's wait, so the default times make this phase one frame.
    const bool ended =
        PlayForDuration(*tarvix, endSearchAnim, searchAnimsT, searchTimeElapsed, endSearchAnimTime);
    PlaySearchEndAudio();
    if (ended) {
        ResetEnemyManager();
        ReturnToAlert();
    }
}

// SetSearchPoint only raises the index, so without this reset a later search would start from the
// old count and end early.
void CoverShooterBehaviour::ResetSearching() {
    searchTimeElapsed = 0.0f;
    isSearching = false;
    searchIndex = 0;
}

// ---- Resets offered to other scripts.

void CoverShooterBehaviour::ResetTimers() {
    // _timeToReturnAlert is left out on purpose of the sequence: NoTarget calls this just before
    // adding to it, and a reset here would keep it from ever reaching a longer returnPatrolTime.
    _singleShotTimer = 0.0f;
    _totalShootTimer = 0.0f;
    _callOthers = 0.0f;
    timeUntilAttackElapsed = 0.0f;
}

void CoverShooterBehaviour::ResetTimeUntilAttack() {
    timeUntilAttackElapsed = 0.0f;
}

// Drops a phase whose option is switched off, so that no flag stays up for a move that no longer
// runs.
void CoverShooterBehaviour::ValidateFlags() {
    if (!strafe) {
        isStrafeWait = false;
        isStrafing = false;
    }
    if (!moveBackwards) {
        isMovingBackwards = false;
    }
}

// Forgetting previousEnemy also makes GetTargetCollider look the collider up again rather than
// reuse the cached one.
void CoverShooterBehaviour::ResetEnemyManager() {
    if (TarvixAIEnemyManager* manager = enemyManager.get()) {
        previousEnemy.Reset();
        manager->RemoveEnemy(*tarvix);
    }
}

// Lowering chaseAudioIsReady lets ReadyChaseAudio decide afresh for the next chase.
void CoverShooterBehaviour::ResetChaseAudio() {
    shouldPlayChaseAudio = false;
    chaseAudioIsReady = false;
    chaseAudioPlayed = false;
}

// ---- Sounds.

void CoverShooterBehaviour::PlaySearchStartAudio() {
    PlayWantedAudio(*tarvix, playAudioOnSearchStart, AudioType::SearchStart);
}

void CoverShooterBehaviour::PlaySearchEndAudio() {
    PlayWantedAudio(*tarvix, playAudioOnSearchEnd, AudioType::SearchEnd);
}

void CoverShooterBehaviour::PlayReturnPatrolAudio() {
    // NoTarget calls this on each waiting frame, so the flag keeps the sound from starting again.
    // AudioEmpty is tested before audioScriptable is used.
    if (!playAudioOnReturnPatrol || returnPatrolAudioPlayed || AudioEmpty()) {
        return;
    }
    returnPatrolAudioPlayed = true;
    tarvix->PlayAudio(tarvix->audioScriptable->GetAudio(AudioType::ReturnPatrol));
}

}  // namespace TarvixAISpace
