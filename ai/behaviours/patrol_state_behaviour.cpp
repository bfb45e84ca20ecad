/*
 * Runs one patrol step per frame while the behaviour serves its state. StateUpdate copies the
 * agent's destination, advances the sound timer, publishes the idle flag and then walks. On
 * arrival it starts the Idle routine, which picks the next destination at once and then waits. The
 * flag isIdle ties the two together: Idle holds it true for the pause and MoveToPoint does nothing
 * meanwhile, so whatever stops the routine early must also clear the flag.
 */
#include "ai/behaviours/patrol_state_behaviour.h"

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/core/field_codecs.h"

namespace TarvixAISpace {

void PatrolStateBehaviour::Describe(engine::TypeBuilder<PatrolStateBehaviour>& t) {
    t.Field("moveSpeed", &PatrolStateBehaviour::moveSpeed)
        .Field("turnSpeed", &PatrolStateBehaviour::turnSpeed)
        .Field("idleAnim", &PatrolStateBehaviour::idleAnim)
        .Field("moveAnim", &PatrolStateBehaviour::moveAnim)
        .Field("animT", &PatrolStateBehaviour::animT)
        .Field("idleTime", &PatrolStateBehaviour::idleTime)
        .Field("playAudios", &PatrolStateBehaviour::playAudios)
        .Field("audioTime", &PatrolStateBehaviour::audioTime)
        .Field("avoidFacingObstacles", &PatrolStateBehaviour::avoidFacingObstacles)
        .Field("obstacleLayers", &PatrolStateBehaviour::obstacleLayers)
        .Field("obstacleRayDistance", &PatrolStateBehaviour::obstacleRayDistance)
        .Field("obstacleRayOffset", &PatrolStateBehaviour::obstacleRayOffset)
        .Field("showObstacleRay", &PatrolStateBehaviour::showObstacleRay);
    t.Operation("SetEndDestination", &PatrolStateBehaviour::SetEndDestination)
        .Operation("ForceMove", &PatrolStateBehaviour::ForceMove)
        .Operation("ResetAudio", &PatrolStateBehaviour::ResetAudio);
}

float PatrolStateBehaviour::FrameTime() const {
    return engine::Time::deltaTime();
}

// ---- Lifecycle.

void PatrolStateBehaviour::PrepareAtStart() {
    _audioTime = engine::Random::Range(audioTime.x, audioTime.y);
}

// A move command pending at entry also leaves the route unadvanced, so the index can still be
// negative here. SetEndDestination then just ends any pause and leaves the commanded destination
// in place.
void PatrolStateBehaviour::StartInState() {
    // Entering the first state already advanced a preset route once (StateEntered); a second
    // step here would skip its first waypoint, which a route without loop never visits again.
    if (tarvix->waypoints.randomize || tarvix->waypointIndex < 0) {
        SetEndDestination();
    }
}

void PatrolStateBehaviour::StateEntered() {
    if (!tarvix->movedToLocation && !tarvix->waypoints.randomize) {
        tarvix->NextWayPoint();
    }
}

// Idle and AudioFinished clear these flags only after their waits, so a behaviour disabled in
// mid-wait could otherwise come back still paused or mute.
void PatrolStateBehaviour::ResetOnDisable() {
    audioTimer = 0.0f;
    isIdle = false;
    playedAudio = false;
}

void PatrolStateBehaviour::StateUpdate() {
    // Taken once per frame: a destination chosen later in this update is walked to from the next
    // frame on.
    waypoint = tarvix->endDestination;
    AudioTimer();
    SetIdleState();
    // The sound timer and the agent's idle flag are handled before this return, so both keep
    // working while the agent is held idle.
    if (tarvix->stayIdle) {
        StayIdle();
        return;
    }
    movedToLocation = tarvix->movedToLocation;
    if (movedToLocation && isIdle) {
        // A new command interrupts the pause.
        StopBehaviourRoutines();
        // The stopped Idle routine can no longer clear the flag after its wait, and MoveToPoint
        // would stay blocked.
        isIdle = false;
    }
    CorrectWaypoint();
    MoveToPoint();
    AfterMove();
    if (avoidFacingObstacles) {
        ObstacleRay();
    }
}

// ---- Frame steps.

void PatrolStateBehaviour::AudioTimer() {
    // The timer stands still while a sound plays, so the interval counts from the end of the clip.
    // With _audioTime at 12 and a clip of 3 seconds, sounds start 15 seconds apart.
    if (tarvix->IsAudioScriptableEmpty() || !playAudios || playedAudio || Suspended()) {
        return;
    }
    audioTimer += FrameTime();
    if (audioTimer < _audioTime) {
        return;
    }
    // When PlayAudio returns false the timer stays past its limit, so the sound is tried again on
    // the next frame instead of after another full interval.
    if (tarvix->PlayAudio(tarvix->audioScriptable->GetAudio(PatrolAudio()))) {
        playedAudio = true;
        StartRoutine(AudioFinished(tarvix->CurrentClipLength()));
        audioTimer = 0.0f;
    }
}

// StateUpdate calls this before the walk, so a pause that begins on arrival shows in the agent's
// flag one frame later.
void PatrolStateBehaviour::SetIdleState() {
    tarvix->isIdle = isIdle || tarvix->stayIdle;
}

void PatrolStateBehaviour::StayIdle() {
    if (!isIdle) {
        StartIdle();
    }
}

void PatrolStateBehaviour::CorrectWaypoint() {
    // A one-time request: clearing the flag keeps the route from advancing again on the following
    // frames.
    if (tarvix->ignoreMoveToLocation) {
        SetEndDestination();
        tarvix->ignoreMoveToLocation = false;
    }
}

void PatrolStateBehaviour::MoveToPoint() {
    if (isIdle || Suspended()) {
        return;
    }
    if (tarvix->waypoints.randomize) {
        RandomizedWaypointsMove();
    } else {
        PreSetWaypointsMove();
    }
}

WalkStep PatrolStateBehaviour::WalkToWaypoint() {
    const WalkStep step =
        WalkTo(*tarvix, waypoint, moveSpeed, turnSpeed, moveAnim, animT, "front", 0.0f);
    if (step != WalkStep::arrived && isIdle) {
        StopBehaviourRoutines();
        isIdle = false;
    }
    return step;
}

void PatrolStateBehaviour::PreSetWaypointsMove() {
    const WalkStep step = WalkToWaypoint();
    if (step == WalkStep::unreachable) {
        tarvix->NextWayPoint();  // skip a waypoint no path reaches
    }
    if (step != WalkStep::arrived) {
        return;
    }
    // A commanded location has no preset facing to turn to, so the pause starts straight away.
    if (movedToLocation) {
        StartIdle();
        return;
    }
    if (tarvix->CheckWayPointRotation()) {
        // Adds up over frames and is reset by Idle. With timeBeforeTurning at 1 and frames of 0.25
        // seconds, the idle animation plays for three frames and the fourth goes on to the turn.
        _turnToWP += FrameTime();
        if (_turnToWP < tarvix->waypoints.timeBeforeTurning) {
            tarvix->animManager.Play(idleAnim.empty() ? std::string() : idleAnim.front(), animT,
                                     false);
            return;
        }
    }
    if (tarvix->WayPointTurning()) {
        StartIdle();
    }
}

void PatrolStateBehaviour::RandomizedWaypointsMove() {
    const WalkStep step = WalkToWaypoint();
    if (step == WalkStep::arrived) {
        // No new point is drawn here because Idle does that itself.
        StartIdle();
    } else if (step == WalkStep::unreachable) {
        SetEndDestination();  // draw another point
    }
}

void PatrolStateBehaviour::ObstacleRay() {
    const engine::Vector3 position = tarvix->transform().position();
    const engine::Vector3 toWaypoint = waypoint - position;
    if (toWaypoint.sqrMagnitude() > obstacleRayDistance * obstacleRayDistance) {
        return;
    }
    const engine::Vector3 forward = tarvix->transform().forward();
    // A dot product of 0.8 is an angle of about 37 degrees: a waypoint further off the facing than
    // that is not the one the forward ray would test.
    if (engine::Vector3::Dot(toWaypoint.normalized(), forward) < 0.8f) {
        return;
    }
    if (engine::Physics::Raycast(position + obstacleRayOffset, forward, obstacleRayDistance,
                                 obstacleLayers)) {
        // The hook runs before Idle is started, while the blocked destination is still the current
        // one.
        ObstacleHit();
        StartIdle();
    }
}

// ---- Operations.

void PatrolStateBehaviour::SetEndDestination() {
    if (!tarvix->movedToLocation) {
        if (tarvix->waypoints.randomize) {
            tarvix->RandomNavMeshLocation();
        } else {
            tarvix->NextWayPoint();
        }
        return;
    }
    // Under a move command the destination belongs to the command, so the route is not advanced
    // and just the pause ends.
    StopBehaviourRoutines();
    isIdle = false;
}

// Chooses no destination: Idle set the next one before its wait, so the walk goes on to that.
void PatrolStateBehaviour::ForceMove() {
    StopBehaviourRoutines();
    isIdle = false;
}

// Keeps the interval drawn at start; the next sound is due after a full _audioTime.
void PatrolStateBehaviour::ResetAudio() {
    audioTimer = 0.0f;
    playedAudio = false;
}

// ---- Routines.

void PatrolStateBehaviour::StartIdle() {
    StartRoutine(Idle());
}

std::string PatrolStateBehaviour::RandomIdleAnim() const {
    if (idleAnim.empty()) {
        return {};
    }
    // Passing the size as upper bound relies on the integer Range excluding it: three names give 0
    // to 2.
    return idleAnim[engine::Random::Range(0, static_cast<int>(idleAnim.size()))];
}

engine::Routine PatrolStateBehaviour::Idle() {
    // With stayIdle the routine ends before the wait that clears the flag, so setting it here
    // would leave the agent paused after stayIdle is lifted.
    if (!tarvix->stayIdle) {
        isIdle = true;
    }
    _turnToWP = 0.0f;
    movedToLocation = false;
    tarvix->animManager.Play(RandomIdleAnim(), animT, false);
    if (tarvix->stayIdle) {
        co_return;
    }
    const float pause = engine::Random::Range(idleTime.x, idleTime.y);
    // Chosen before the wait, so the agent already holds its next destination during the pause and
    // IdleDestinationChosen can work with it.
    SetEndDestination();
    IdleDestinationChosen();
    co_await engine::WaitSeconds{pause};
    isIdle = false;
}

engine::Routine PatrolStateBehaviour::AudioFinished(float duration) {
    co_await engine::WaitSeconds{duration};
    playedAudio = false;
}

}  // namespace TarvixAISpace
