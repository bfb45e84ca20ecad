/*
 * Sends an agent to look into a noise: it reacts, turns, walks to the spot, checks it, searches
 * around it if so configured, and goes back to its previous state. StateUpdate runs the stages in
 * that order, with turnedToLocation, isSearching and the timers recording how far it has got.
 * PreparePoint turns the agent's endDestination into distractionPoint, and GetSpeedsAndTurns
 * borrows speeds and animations from the normal or alert behaviour. _timeToCheck serves the check,
 * the search points and the end phase in turn. ReturnToPreviousState clears the stages before it
 * changes state.
 */
#include "ai/behaviours/distracted_state_behaviour.h"

#include "ai/core/ai_helpers.h"
#include "ai/core/search_walk.h"
#include "platform/core/field_codecs.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/navigation/nav_mesh_agent.h"

namespace TarvixAISpace {

using engine::Vector3;

// Registers settings and links under string names. The compiler doesn't compare a string with its
// member, so a rename has to be made in both places. Timers and stage flags are not registered.
void DistractedStateBehaviour::Describe(engine::TypeBuilder<DistractedStateBehaviour>& t) {
    t.Field("timeToReact", &DistractedStateBehaviour::timeToReact)
        .Field("checkLocation", &DistractedStateBehaviour::checkLocation)
        .Field("timeBeforeMovingToLocation", &DistractedStateBehaviour::timeBeforeMovingToLocation)
        .Field("checkAnim", &DistractedStateBehaviour::checkAnim)
        .Field("checkAnimT", &DistractedStateBehaviour::checkAnimT)
        .Field("timeToCheck", &DistractedStateBehaviour::timeToCheck)
        .Field("randomizePoint", &DistractedStateBehaviour::randomizePoint)
        .Field("randomizeRadius", &DistractedStateBehaviour::randomizeRadius)
        .Field("searchLocationRadius", &DistractedStateBehaviour::searchLocationRadius)
        .Field("searchPoints", &DistractedStateBehaviour::searchPoints)
        .Field("searchPointAnim", &DistractedStateBehaviour::searchPointAnim)
        .Field("pointWaitTime", &DistractedStateBehaviour::pointWaitTime)
        .Field("endSearchAnim", &DistractedStateBehaviour::endSearchAnim)
        .Field("endSearchAnimTime", &DistractedStateBehaviour::endSearchAnimTime)
        .Field("searchAnimsT", &DistractedStateBehaviour::searchAnimsT)
        .Field("playAudioOnCheckLocation", &DistractedStateBehaviour::playAudioOnCheckLocation)
        .Field("playAudioOnSearchStart", &DistractedStateBehaviour::playAudioOnSearchStart)
        .Field("playAudioOnSearchEnd", &DistractedStateBehaviour::playAudioOnSearchEnd)
        .Field("normalStateBehaviour", &DistractedStateBehaviour::normalStateBehaviour)
        .Field("alertStateBehaviour", &DistractedStateBehaviour::alertStateBehaviour);
    // These operations take no arguments and are registered by name like the fields.
    t.Operation("ResetDistraction", &DistractedStateBehaviour::ResetDistraction)
        .Operation("ResetStayIdle", &DistractedStateBehaviour::ResetStayIdle)
        .Operation("SetIdleState", &DistractedStateBehaviour::SetIdleState);
}

// ---- Lifecycle.

void DistractedStateBehaviour::PrepareAtStart() {
    // A missing behaviour is logged, not fatal: Lender then returns null when that one is needed,
    // and StateUpdate stops before any walking.
    normalStateBehaviour = GetComponent<NormalStateBehaviour>();
    alertStateBehaviour = GetComponent<AlertStateBehaviour>();
    if (!normalStateBehaviour) {
        engine::Log::Info(
            "Distracted State Behaviour tried to get Normal State Behaviour component but found "
            "nothing. It's important to set it manually to get the movement and turning "
            "animations and speeds.");
    }
    if (!alertStateBehaviour) {
        engine::Log::Info(
            "Distracted State Behaviour tried to get Alert State Behaviour component but found "
            "nothing. It's important to set it manually to get the movement and turning "
            "animations and speeds.");
    }
}

void DistractedStateBehaviour::StateUpdate() {
    // An agent told to stay put skips reacting, turning and walking, and needs no lender for its
    // speeds.
    if (tarvix->stayIdle) {
        ReachedDistractionLocation();  // checks where it stands
        return;
    }
    // After any state but normal the alert behaviour lends its values: a distraction from
    // cover, a surprise or an alert tag would otherwise walk at speed 0 with no animation.
    if (!Lender()) {
        return;
    }
    // The order matters: the turn animations must be borrowed and distractionPoint chosen before
    // ReactAndTurn uses them. PreparePoint and ReactAndTurn return false while they need more
    // frames.
    GetSpeedsAndTurns();
    if (!PreparePoint() || !ReactAndTurn()) {
        return;
    }
    // This pause follows the turn. The timer isn't zeroed when it passes, so the check stays open
    // while the agent walks and searches.
    _timeBeforeMovingToLocation += engine::Time::deltaTime();
    if (_timeBeforeMovingToLocation < timeBeforeMovingToLocation) {
        return;
    }
    if (isSearching) {
        // The end phase runs on the last point's timer once its pause is over, without
        // restarting the point's animation each frame.
        const bool lastPauseOver = searchIndex >= searchPoints && _timeToCheck >= pointWaitTime;
        // With searchPoints 3 and pointWaitTime 2, this holds once the third point has been drawn
        // and its wait has reached 2.
        if (lastPauseOver) {
            EndSearchExit();
        } else if (Arrived(searchPointLocation) && IsSearchPointIdleFinished()) {
            // searchIndex counts the points drawn so far, and the wait runs only after Arrived, so
            // walking time isn't counted.
            if (searchIndex < searchPoints) {
                SetSearchPoint();
            } else {
                EndSearchExit();
            }
        }
        return;
    }
    if (checkLocation) {
        if (Arrived(distractionPoint)) {
            ReachedDistractionLocation();
        } else {
            isIdle = false;
        }
    } else {
        // Without a location check the agent just turns towards the noise and goes back. The turn
        // flag and pause are cleared here because this path doesn't go through ResetDistraction.
        isIdle = true;
        turnedToLocation = false;
        _timeBeforeMovingToLocation = 0.0f;
        tarvix->SetState(tarvix->previousState);
    }
    SetIdleState();
}

bool DistractedStateBehaviour::ReactAndTurn() {
    // Once turned, the agent doesn't react again until the flag is cleared, even if its walk takes
    // it in another direction.
    if (turnedToLocation) {
        return true;
    }
    // While reacting, the agent plays the first normal idle animation whatever state it came from;
    // without a normal behaviour it waits with no new animation.
    _timeToReact += engine::Time::deltaTime();
    if (_timeToReact < timeToReact) {
        const NormalStateBehaviour* normal = normalStateBehaviour.get();
        if (!normal) {
            return false;
        }
        if (!normal->idleAnim.empty()) {
            tarvix->animManager.Play(normal->idleAnim.front(), checkAnimT, false);
        }
        return false;
    }
    // The reaction timer keeps its value during the turn, so these frames don't fall back into the
    // idle branch above. It is zeroed after the turn.
    if (!tarvix->TurnTo(distractionPoint, leftTurn, rightTurn, 0.25f, 0.0f, true)) {
        return false;
    }
    _timeToReact = 0.0f;
    turnedToLocation = true;
    return true;
}

// A missing point and a walk that can't go on both count as arrived, so the sequence moves on
// instead of waiting for a place it can't reach.
bool DistractedStateBehaviour::Arrived(const Vector3& point) {
    if (!PointFound(point)) {
        return true;
    }
    return WalkTo(*tarvix, point, moveSpeed, turnSpeed, moveAnim, 0.25f, "front", 0.0f) !=
           WalkStep::walking;
}

// The stages are cleared before the state changes, so the next distraction starts from the
// beginning.
void DistractedStateBehaviour::ReturnToPreviousState() {
    ResetDistraction();
    ResetStayIdle();
    tarvix->SetState(tarvix->previousState);
}

// ---- Operations.

const PatrolStateBehaviour* DistractedStateBehaviour::Lender() const {
    // The result is null when PrepareAtStart found no matching behaviour, so callers have to test
    // it.
    if (tarvix->previousState == TarvixAI::State::normal) {
        return normalStateBehaviour.get();
    }
    return alertStateBehaviour.get();
}

// Speeds and the walk animation come from the lender, the turn animations from the agent's
// waypoints; the two sets follow the same previous state.
void DistractedStateBehaviour::GetSpeedsAndTurns() {
    const PatrolStateBehaviour* lender = Lender();
    if (!lender) {
        return;
    }
    const bool fromNormal = tarvix->previousState == TarvixAI::State::normal;
    moveSpeed = lender->moveSpeed;
    turnSpeed = lender->turnSpeed;
    moveAnim = lender->moveAnim;
    const Waypoints& route = tarvix->waypoints;
    leftTurn = fromNormal ? route.leftTurnAnimNormal : route.leftTurnAnimAlert;
    rightTurn = fromNormal ? route.rightTurnAnimNormal : route.rightTurnAnimAlert;
}

bool DistractedStateBehaviour::PreparePoint() {
    const Vector3 noise = tarvix->endDestination;
    // The point is settled once per noise position; later frames with the same endDestination keep
    // it, and a new noise replaces it.
    if (noise == lastPoint) {
        return true;
    }
    lastPoint = noise;
    if (!randomizePoint) {
        distractionPoint = noise;
        return true;
    }
    distractionPoint = tarvix->RandomSpherePoint(noise, randomizeRadius, false);
    // A failed draw or path measures 0 and would pass a plain length test.
    if (FoundPointWithinPath(*tarvix, noise, distractionPoint, randomizeRadius)) {
        failedDraws = 0;
        return true;
    }
    // Makes one draw per call, so failures are spread over frames. If the limit were 10, nine
    // failed calls would return false and the tenth would settle for the noise.
    if (++failedDraws >= kMaxSearchPointDraws) {
        failedDraws = 0;
        distractionPoint = noise;  // nothing usable near the noise: go to the noise itself
        return true;
    }
    // Forgetting the noise makes the next call fail the comparison above and draw again.
    lastPoint = Vector3::zero();
    return false;
}

void DistractedStateBehaviour::ReachedDistractionLocation() {
    if (playAudioOnCheckLocation) {
        PlayAudioOnCheckLocation();
    }
    tarvix->animManager.Play(checkAnim, checkAnimT, false);
    // Counts on while the agent stands at the spot; until timeToCheck is reached, the call just
    // keeps the check animation going.
    _timeToCheck += engine::Time::deltaTime();
    if (_timeToCheck >= timeToCheck) {
        if (searchLocationRadius) {
            PlaySearchStartAudio();
            SetSearchPoint();
            isSearching = true;
            return;
        }
        ReturnToPreviousState();
    }
    isIdle = true;
}

// Draws around the noise spot each time, not around the agent, so the search doesn't drift away.
void DistractedStateBehaviour::SetSearchPoint() {
    const std::optional<Vector3> point = DrawSearchPointAround(*tarvix, distractionPoint);
    if (!point) {
        // No mesh around the spot: the search ends here.
        ReturnToPreviousState();
        return;
    }
    searchPointLocation = *point;
    // Besides giving the new point its full wait, this keeps StateUpdate from taking the last
    // point's pause as already over.
    _timeToCheck = 0.0f;
    ++searchIndex;
}

// Returns true once pointWaitTime has passed at the point, counted on _timeToCheck since
// SetSearchPoint zeroed it.
bool DistractedStateBehaviour::IsSearchPointIdleFinished() {
    isIdle = true;
    return PlayForDuration(*tarvix, searchPointAnim, searchAnimsT, _timeToCheck, pointWaitTime);
}

// The time counts from arrival at the last point: with pointWaitTime 2 and endSearchAnimTime 5,
// the end animation lasts about 3 seconds.
void DistractedStateBehaviour::EndSearchExit() {
    const bool ended =
        PlayForDuration(*tarvix, endSearchAnim, searchAnimsT, _timeToCheck, endSearchAnimTime);
    PlaySearchEndAudio();
    if (ended) {
        ReturnToPreviousState();
    }
}

// Called on each frame of the check. The flag takes the result of PlayWantedAudio, so the sound is
// tried until it starts and then not repeated.
void DistractedStateBehaviour::PlayAudioOnCheckLocation() {
    if (!playedLocationAudio) {
        playedLocationAudio =
            PlayWantedAudio(*tarvix, true, AudioScriptable::AudioType::DistractionCheckLocation);
    }
}

void DistractedStateBehaviour::PlaySearchStartAudio() {
    PlayWantedAudio(*tarvix, playAudioOnSearchStart, AudioScriptable::AudioType::SearchStart);
}

void DistractedStateBehaviour::PlaySearchEndAudio() {
    PlayWantedAudio(*tarvix, playAudioOnSearchEnd, AudioScriptable::AudioType::SearchEnd);
}

// lastPoint and distractionPoint are kept, so the same noise position leads to the point already
// chosen. Zeroing searchIndex gives the next search its full number of points.
void DistractedStateBehaviour::ResetDistraction() {
    searchIndex = 0;
    _timeToReact = 0.0f;
    _timeBeforeMovingToLocation = 0.0f;
    _timeToCheck = 0.0f;
    isSearching = false;
    turnedToLocation = false;
    playedLocationAudio = false;
    failedDraws = 0;
}

void DistractedStateBehaviour::ResetStayIdle() {
    tarvix->stayIdle = false;
}

// The stages change the behaviour's own isIdle; this copies it to the agent.
void DistractedStateBehaviour::SetIdleState() {
    tarvix->isIdle = isIdle;
}

}  // namespace TarvixAISpace
