/*
 * Handles what an attacking agent does without an enemy in view: walk to a handed-over or last
 * known point, search around it, then go back to alert. Both walks end in NoTarget, which either
 * waits and starts a search or idles until the return time is up. WalkSearchPoint then moves from
 * point to point until the count is used, and EndSearchExit closes the search. searchTimeElapsed
 * is shared by the waiting phases, so the places that reset it matter. The sound methods use flags
 * to keep calls made every frame from repeating a clip.
 */
#include "ai/behaviours/alert_state_behaviour.h"
#include "ai/behaviours/attack_state_behaviour.h"
#include "ai/core/ai_helpers.h"
#include "ai/core/search_walk.h"
#include "platform/audio/audio_source.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/navigation/nav_mesh_agent.h"

namespace TarvixAISpace {

using engine::Vector3;
using AudioType = AudioScriptable::AudioType;

// ---- Walking to a handed-over or last known point.

void AttackStateBehaviour::InvestigateHandedPoint() {
    // Clearing the search on each frame of the walk makes the search that follows start from its
    // first point and a zero timer.
    ResetSearching();
    const Vector3 point = tarvix->checkEnemyPosition;
    const WalkStep step =
        WalkTo(*tarvix, point, moveSpeed, turnSpeed, moveAnim, idleMoveT, "front", 0.0f);
    idle = false;
    PlayChaseAudio();
    if (step == WalkStep::walking) {
        return;
    }
    // Arrived or out of reach: the point is spent, so the search (which the point would reset
    // every frame) can run, and an unreachable point is given up at once.
    tarvix->checkEnemyPosition = Vector3::zero();
    // Only a point actually reached becomes the last enemy position; an unreachable one leaves the
    // earlier value in place.
    if (step == WalkStep::arrived) {
        lastEnemyPos = point;
        calculatedLastEnemyPos = true;
    }
    NoTarget();
}

void AttackStateBehaviour::GoToLocation(const Vector3& location) {
    const WalkStep step =
        WalkTo(*tarvix, location, moveSpeed, turnSpeed, moveAnim, idleMoveT, "front", 0.0f);
    // A point no path reaches (the enemy lost on a ledge) is given up as soon as that shows.
    if (step != WalkStep::walking) {
        NoTarget();
    }
    // Set after NoTarget on purpose of order: ReturnToAlertIdle may have raised idle in the same
    // call, and this clears it again.
    idle = false;
    PlayChaseAudio();
}

void AttackStateBehaviour::NoTarget() {
    if (tarvix->companionMode) {
        ReturnToAlert();
    }
    if (playAudioOnChase) {
        ResetChaseAudio();
    }
    if (searchLocationRadius) {
        // Called every frame, this plays the idle animation until timeToStartSearch has passed,
        // and only then draws the first point.
        if (PlayForDuration(*tarvix, idleAnim, returnPatrolAnimT, searchTimeElapsed,
                            timeToStartSearch)) {
            PlaySearchStartAudio();
            SetSearchPoint();
            isSearching = true;
        }
        return;
    }
    // The state is set once, on the first pass; later frames only add to the timer until
    // returnPatrolTime is reached.
    if (!returnedToAlert) {
        tarvix->SetState(TarvixAI::State::returningToAlert);
    }
    turningToTarget = false;
    returnedToAlert = true;
    PlayReturnPatrolAudio();
    ReturnToAlertIdle();
    _timeToReturnAlert += engine::Time::deltaTime();
    if (_timeToReturnAlert >= returnPatrolTime) {
        ReturnToAlert();
    }
}

void AttackStateBehaviour::ReturnToAlertIdle() {
    if (!returnPatrolAnim.empty()) {
        // The agent's own animation wins, then the alert state's first idle one. If both are
        // empty, no new animation starts.
        Play(returnPatrolAnim, returnPatrolAnimT);
    } else if (const AlertStateBehaviour* alert = alertStateBehaviour.get();
               alert && !alert->idleAnim.empty()) {
        Play(alert->idleAnim.front(), returnPatrolAnimT);
    }
    idle = true;
    ResetEnemyManager();
}

void AttackStateBehaviour::ReturnToAlert() {
    // Cleared here so that the next return to alert waits its full time again.
    _timeToReturnAlert = 0.0f;
    tarvix->SetState(TarvixAI::State::alert);
}

// ---- Searching.

void AttackStateBehaviour::WalkSearchPoint() {
    const WalkGait gait =
        SearchGait(alertStateBehaviour.get(), WalkGait{moveSpeed, turnSpeed, moveAnim});
    if (!SearchPointVisited(*tarvix, searchLocation, gait, searchPointAnim, searchAnimsT,
                            pointWaitTime, searchTimeElapsed)) {
        return;
    }
    // SetSearchPoint has already counted the current point. With searchPoints at 3, the index
    // reads 1, 2 and 3 as the points are finished, and the third leads to the exit. A value of 0
    // still gives one point.
    if (searchIndex < searchPoints) {
        SetSearchPoint();
    } else {
        EndSearchExit();
    }
}

void AttackStateBehaviour::SetSearchPoint() {
    // The draw is centred on where the agent stands now, so successive points can drift away from
    // where the search began.
    const std::optional<Vector3> point = DrawSearchPointAround(*tarvix, transform().position());
    if (!point) {
        // No mesh near the agent: the search ends here.
        idle = true;
        ResetEnemyManager();
        ReturnToAlert();
        return;
    }
    searchLocation = *point;
    // Without this reset, the time spent before the search or at the previous point would count
    // towards the wait at this one.
    searchTimeElapsed = 0.0f;
    ++searchIndex;
}

void AttackStateBehaviour::EndSearchExit() {
    // Goes on from the last point's wait, so the default times make this phase one frame.
    const bool ended =
        PlayForDuration(*tarvix, endSearchAnim, searchAnimsT, searchTimeElapsed, endSearchAnimTime);
    PlaySearchEndAudio();
    if (ended) {
        idle = true;
        ResetEnemyManager();
        ReturnToAlert();
    }
}

void AttackStateBehaviour::ResetSearching() {
    searchTimeElapsed = 0.0f;
    isSearching = false;
    searchIndex = 0;
}

// ---- Sounds.

void AttackStateBehaviour::ResetAttackIdleAudio() {
    attackIdleAudTimer = 0.0f;
    chosenAttackIdleAudTime = -1.0f;
    attackIdleAudioPlayed = false;
}

void AttackStateBehaviour::PlayAttackIdleAudio() {
    if (!playAttackIdleAudio || AudioEmpty()) {
        return;
    }
    // The clip has been started, so nothing is counted until the source falls silent. The reset
    // then lets a fresh delay be drawn, which makes the delay run from the end of one clip to the
    // start of the next.
    if (attackIdleAudioPlayed) {
        engine::AudioSource* source = tarvix->agentAudio.get();
        if (!source || !source->isPlaying()) {
            ResetAttackIdleAudio();
        }
        return;
    }
    // -1 marks that no delay has been drawn. Drawing once per cycle keeps the target fixed while
    // the timer climbs towards it.
    if (chosenAttackIdleAudTime == -1.0f) {
        chosenAttackIdleAudTime =
            engine::Random::Range(attackIdleAudioTime.x, attackIdleAudioTime.y);
    }
    attackIdleAudTimer += engine::Time::deltaTime();
    if (attackIdleAudTimer < chosenAttackIdleAudTime) {
        return;
    }
    if (tarvix->PlayAudio(tarvix->audioScriptable->GetAudio(AudioType::AttackIdle))) {
        attackIdleAudioPlayed = true;
    } else {
        ResetAttackIdleAudio();
    }
}

void AttackStateBehaviour::ReadyChaseAudio() {
    if (!tarvix) {
        return;
    }
    if (AudioEmpty() || !playAudioOnChase) {
        shouldPlayChaseAudio = false;
        chaseAudioPlayed = false;
        return;
    }
    // The ready flag holds the outcome of the draw, so repeated calls do not roll again until
    // PlayChaseAudio or ResetChaseAudio clears it.
    if (chaseAudioIsReady) {
        return;
    }
    chaseAudioPlayed = false;
    chaseAudioIsReady = true;
    shouldPlayChaseAudio = alwaysPlayOnChase || engine::Random::Range(0, 2) != 0;
}

void AttackStateBehaviour::PlayChaseAudio() {
    if (AudioEmpty()) {
        return;
    }
    if (shouldPlayChaseAudio) {
        if (chaseAudioPlayed) {
            return;
        }
        lastPlayedChaseAudio = tarvix->audioScriptable->GetAudio(AudioType::Chase);
        // A clip that fails to start leaves the flag false, so the next call tries again.
        chaseAudioPlayed = tarvix->PlayAudio(lastPlayedChaseAudio);
    }
    chaseAudioIsReady = false;
}

void AttackStateBehaviour::ResetChaseAudio() {
    shouldPlayChaseAudio = false;
    chaseAudioPlayed = false;
    chaseAudioIsReady = false;
}

void AttackStateBehaviour::PlayMoveToAttackAudio() {
    if (!playAudioOnMoveToAttack || AudioEmpty() || moveToAttackAudioPlayed) {
        return;
    }
    // Set before the coin toss, so a lost toss also counts as done and is not rolled again on the
    // next frame.
    moveToAttackAudioPlayed = true;
    if (alwaysPlayOnMoveToAttack || engine::Random::Range(0, 2) != 0) {
        tarvix->PlayAudio(tarvix->audioScriptable->GetAudio(AudioType::MoveToAttack));
    }
}

void AttackStateBehaviour::PlaySearchStartAudio() {
    PlayWantedAudio(*tarvix, playAudioOnSearchStart, AudioType::SearchStart);
}

void AttackStateBehaviour::PlaySearchEndAudio() {
    PlayWantedAudio(*tarvix, playAudioOnSearchEnd, AudioType::SearchEnd);
}

void AttackStateBehaviour::PlayReturnPatrolAudio() {
    if (returnPatrolAudioPlayed || AudioEmpty()) {
        return;
    }
    // Marked even when the sound is switched off, because NoTarget calls this every frame and one
    // decision is enough.
    returnPatrolAudioPlayed = true;
    if (playAudioOnReturnPatrol) {
        tarvix->PlayAudio(tarvix->audioScriptable->GetAudio(AudioType::ReturnPatrol));
    }
}

}  // namespace TarvixAISpace
