/*
 * Drives an agent that accompanies a target, choosing one activity per frame in StateUpdate. A
 * commanded location comes first, then stepping away from a contact, staying put, following, and
 * finally wandering or idling. Following opens a short time window that keeps the agent moving
 * even after it is near enough, which prevents stuttering at the edge of the range. Wandering and
 * side-stepping share wanderPoint, and the wanderPointGenerated flag widens the follow range while
 * a wander is under way. Paired flags let the follow and stay sounds play once per change.
 */
#include "ai/behaviours/companion_behaviour.h"

#include "ai/core/ai_helpers.h"
#include "platform/audio/audio_source.h"
#include "platform/core/field_codecs.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"

namespace TarvixAISpace {

using engine::Vector3;

// Registers the scene-set fields and three operations by name. The run-time state is left out, so
// a new setting needs its own entry here to be reachable by name.
void CompanionBehaviour::Describe(engine::TypeBuilder<CompanionBehaviour>& t) {
    t.Field("follow", &CompanionBehaviour::follow)
        .Field("followIfDistance", &CompanionBehaviour::followIfDistance)
        .Field("walkIfDistance", &CompanionBehaviour::walkIfDistance)
        .Field("movingWindow", &CompanionBehaviour::movingWindow)
        .Field("idleAnim", &CompanionBehaviour::idleAnim)
        .Field("runAnim", &CompanionBehaviour::runAnim)
        .Field("runSpeed", &CompanionBehaviour::runSpeed)
        .Field("walkAnim", &CompanionBehaviour::walkAnim)
        .Field("walkSpeed", &CompanionBehaviour::walkSpeed)
        .Field("turnSpeed", &CompanionBehaviour::turnSpeed)
        .Field("stayPutAnim", &CompanionBehaviour::stayPutAnim)
        .Field("animsT", &CompanionBehaviour::animsT)
        .Field("wanderAround", &CompanionBehaviour::wanderAround)
        .Field("wanderPointTime", &CompanionBehaviour::wanderPointTime)
        .Field("wanderMoveSpeed", &CompanionBehaviour::wanderMoveSpeed)
        .Field("wanderIdleAnims", &CompanionBehaviour::wanderIdleAnims)
        .Field("wanderMoveAnim", &CompanionBehaviour::wanderMoveAnim)
        .Field("moveAwayOnContact", &CompanionBehaviour::moveAwayOnContact)
        .Field("layersToAvoid", &CompanionBehaviour::layersToAvoid)
        .Field("walkOnMoveAway", &CompanionBehaviour::walkOnMoveAway)
        .Field("playAudioForIdleAndWander", &CompanionBehaviour::playAudioForIdleAndWander)
        .Field("audioTimer", &CompanionBehaviour::audioTimer)
        .Field("playAudioOnFollowState", &CompanionBehaviour::playAudioOnFollowState)
        .Field("fireEventDistance", &CompanionBehaviour::fireEventDistance)
        .Field("exceededDistanceEvent", &CompanionBehaviour::exceededDistanceEvent);
    t.Operation("Idle", &CompanionBehaviour::Idle)
        .Operation("StayPut", &CompanionBehaviour::StayPut)
        .Operation("ResetFlags", &CompanionBehaviour::ResetFlags);
}

// ---- Lifecycle.

bool CompanionBehaviour::StaysEnabledAtStart(const TarvixAI& agent) const {
    // Both conditions must hold: without companionMode the component does not stay enabled,
    // whatever the base class answers.
    return agent.companionMode && StateBehaviour::StaysEnabledAtStart(agent);
}

void CompanionBehaviour::PrepareAtStart() {
    if (follow) {
        followAudioPlayed = true;  // no sound for the first follow
    }
    // Keeps a walking band between the two distances. With followIfDistance 5 and walkIfDistance
    // 4, the latter becomes 6; otherwise the companion would already run as soon as it started
    // following.
    if (walkIfDistance <= followIfDistance) {
        walkIfDistance = followIfDistance + 1.0f;
    }
}

void CompanionBehaviour::StateUpdate() {
    // Handled before the target is looked up, so a commanded move works even with no target set.
    if (tarvix->movedToLocation) {
        MoveToCalledLocation();
        return;
    }
    const engine::Transform* target = tarvix->companionTo.get();
    if (!target) {
        return;
    }
    // Distances stay squared throughout this method, so each limit is squared before it is
    // compared.
    const float distanceSqr = (target->position() - transform().position()).sqrMagnitude();
    if (distanceSqr >= fireEventDistance * fireEventDistance) {
        exceededDistanceEvent.Invoke();
    }
    // Runs before the flag is read, so a contact found now is acted on in this same frame. It
    // reads the target without testing it and relies on the check above.
    CheckSkin();
    if (moveToAvoidContact) {
        MoveToAvoidContact();
        return;
    }
    if (!follow) {
        StayPut();
        return;
    }
    PlayFollowAudio();
    float radius = followIfDistance;
    if (wanderPointGenerated) {
        // With followIfDistance 5 and a wander point 2 metres away, the radius is 5 + 4 = 9, so
        // following resumes at 9 metres from the target. The allowance shrinks back to 5 as the
        // agent reaches its point.
        radius += (wanderPoint - transform().position()).sqrMagnitude();  // squared, as tuned
    }
    // An open follow window wins over distance: a follow that has just started goes on for
    // movingWindow seconds even if the target comes close.
    if (distanceSqr >= radius * radius || FollowWindowOpen()) {
        FollowTarget(distanceSqr);
    } else if (wanderAround) {
        Wander();
    } else {
        Idle();
    }
}

// ---- Following and idling.

void CompanionBehaviour::FollowTarget(float distanceToTarget) {
    // Dropping the wander point brings the follow radius in StateUpdate back to plain
    // followIfDistance.
    wanderPointGenerated = false;
    const engine::Transform* target = tarvix->companionTo.get();
    if (!target) {
        Idle();
        engine::Log::Info("There is no Target To Follow set in the Companion Behaviour.");
        return;
    }
    // The argument is squared, so the limit is too. With walkIfDistance 8, a target at 7 metres
    // gives 49 against 64 and the agent walks; at 9 metres, 81 makes it run.
    const bool run = distanceToTarget > walkIfDistance * walkIfDistance;
    // MoveTo returns true on arrival, and Idle then closes the follow window at once.
    if (tarvix->MoveTo(target->position(), run ? runSpeed : walkSpeed, turnSpeed,
                       run ? runAnim : walkAnim, animsT, "front", 0.0f)) {
        Idle();
        return;
    }
    isMoving = true;
    isMovingTimer += engine::Time::deltaTime();
    // Without a path, Idle clears the moving state, so the window does not hold the agent in a
    // follow that cannot progress.
    if (!tarvix->isPathReachable) {
        Idle();
    }
}

// Besides playing the animation, this ends any follow or wander: the window timer restarts from
// zero and the next Wander call draws a new point.
void CompanionBehaviour::Idle() {
    isMoving = false;
    isMovingTimer = 0.0f;
    tarvix->animManager.Play(idleAnim, animsT, false);
    wanderPointGenerated = false;
    IdleAudio();
}

// The exact opposite of FollowWindowOpen, offered to callers outside the class.
bool CompanionBehaviour::CheckIfGoodToStop() const {
    return !isMoving || isMovingTimer >= movingWindow;
}

void CompanionBehaviour::StayPut() {
    tarvix->animManager.Play(stayPutAnim, animsT, false);
    // Re-arms the follow sound for when following resumes, just as PlayFollowAudio re-arms the
    // stop sound. Each is therefore heard once per switch.
    followAudioPlayed = false;
    if (playAudioOnFollowState) {
        PlayKind(AudioScriptable::AudioType::CompanionOnStop, stayPutAudioPlayed);
    }
}

void CompanionBehaviour::PlayFollowAudio() {
    stayPutAudioPlayed = false;
    if (playAudioOnFollowState) {
        PlayKind(AudioScriptable::AudioType::CompanionOnFollow, followAudioPlayed);
    }
}

// The flag is passed by reference and takes the result of the attempt, so a sound that could not
// be played is tried again on the next call.
void CompanionBehaviour::PlayKind(AudioScriptable::AudioType kind, bool& played) {
    if (!played) {
        played = PlayWantedAudio(*tarvix, true, kind);
    }
}

void CompanionBehaviour::IdleAudio() {
    if (!playAudioForIdleAndWander) {
        _audioTimer = 0.0f;
        return;
    }
    engine::AudioSource* source = tarvix->agentAudio.get();
    if (tarvix->IsAudioScriptableEmpty() || (source && source->isPlaying())) {
        return;  // the timer pauses
    }
    // One delay is drawn per cycle and kept until it runs out. With the default range of 15 to 30,
    // a draw of 20 means 20 seconds of counted time, not including frames in which the agent's
    // source is playing.
    if (!choseAudioTime) {
        _chosenAudioTime = engine::Random::Range(audioTimer.x, audioTimer.y);
        _audioTimer = 0.0f;
        choseAudioTime = true;
    }
    _audioTimer += engine::Time::deltaTime();
    if (_audioTimer >= _chosenAudioTime) {
        choseAudioTime = false;
        _audioTimer = 0.0f;
        tarvix->PlayAudio(
            tarvix->audioScriptable->GetAudio(AudioScriptable::AudioType::CompanionIdleAndWander));
    }
}

// ---- Wandering.

void CompanionBehaviour::Wander() {
    // StateUpdate already follows while the window is open; this check covers direct calls.
    if (FollowWindowOpen()) {
        return;
    }
    if (!wanderPointGenerated) {
        GenerateWanderPoint();
    }
    // Tested every frame, as the way may close during the walk. Idle clears the generated flag, so
    // the next frame draws another point.
    if (!tarvix->IsPathReachable(wanderPoint, false)) {
        Idle();
        return;
    }
    wanderPointGenerated = true;
    IdleAudio();
    if (!tarvix->MoveTo(wanderPoint, wanderMoveSpeed, turnSpeed, wanderMoveAnim, animsT, "front",
                        0.0f)) {
        return;
    }
    // Reached only once the agent stands at the point. The pause is counted here, and a new point
    // is drawn when the chosen time is over.
    tarvix->animManager.Play(chosenWanderIdleAnim, animsT, false);
    _wanderPointTimer += engine::Time::deltaTime();
    if (_wanderPointTimer >= _chosenWanderPointTime) {
        GenerateWanderPoint();
        _wanderPointTimer = 0.0f;
    }
}

void CompanionBehaviour::GenerateWanderPoint() {
    const engine::Transform* target = tarvix->companionTo.get();
    if (!target) {
        return;
    }
    // The size of the draw grows with the agent: a height of 2 gives 2 * 2 + 0.5 = 4.5. It is
    // centred on the target, so wandering stays around the target and not around the agent.
    wanderPoint = tarvix->RandomSpherePoint(target->position(), 2.0f * AgentHeight() + 0.5f, true);
    if (!WithinFollowReach(wanderPoint)) {
        return;  // Wander still takes the point when a path reaches it, with the last pause
    }
    _chosenWanderPointTime = engine::Random::Range(wanderPointTime.x, wanderPointTime.y);
    if (!wanderIdleAnims.empty()) {
        // The upper bound is exclusive, so the index stays within the list; the emptiness check
        // above keeps the range valid.
        chosenWanderIdleAnim =
            wanderIdleAnims[engine::Random::Range(0, static_cast<int>(wanderIdleAnims.size()))];
    }
    wanderPointGenerated = true;
}

// ---- Commands and contact.

void CompanionBehaviour::MoveToCalledLocation() {
    const WalkStep step = WalkTo(*tarvix, tarvix->endDestination, runSpeed, turnSpeed, runAnim,
                                 animsT, "front", 0.0f);
    if (step == WalkStep::unreachable) {
        // A location no path reaches would hold the companion for good.
        tarvix->IgnoreMoveToLocation();
        Idle();
    } else if (step == WalkStep::arrived) {
        Idle();
    }
}

// Looks for a foreign collider touching the agent and, if a reachable point is drawn, switches to
// the side-step. The companion target must be set.
void CompanionBehaviour::CheckSkin() {
    if (!moveAwayOnContact || tarvix->movedToLocation) {
        return;
    }
    const engine::Transform& self = transform();
    const float radius = tarvix->navmeshAgent ? tarvix->navmeshAgent->radius : 0.5f;
    // The sphere reaches 0.1 beyond the agent's radius, so a radius of 0.5 gives 0.6 and near
    // touches count as well.
    const int found = engine::Physics::OverlapSphereNonAlloc(
        self.position() + tarvix->centerPosition, radius + 0.1f, contacts.data(), kMaxContacts,
        layersToAvoid);
    for (int i = 0; i < found; ++i) {
        const engine::Transform& other = contacts[i]->transform();
        // Checked in both directions, so the agent's own parts and any object it is parented to
        // are not taken for contacts.
        if (other.IsChildOf(self) || self.IsChildOf(other)) {
            continue;
        }
        const engine::Transform* target = tarvix->companionTo.get();
        // This overwrites the destination of a wander in progress, since both activities use the
        // same field.
        wanderPoint =
            tarvix->RandomSpherePoint(target->position(), 2.0f * AgentHeight() + 1.0f, true);
        if (WithinFollowReach(wanderPoint)) {
            _wanderPointTimer = 0.0f;
            moveToAvoidContact = true;
        }
        // The first foreign collider settles the matter; one point is drawn per call, however many
        // colliders touch.
        return;
    }
}

void CompanionBehaviour::MoveToAvoidContact() {
    if (follow) {
        // StateUpdate returns before its own call to this while a side-step runs, so the follow
        // sound is handled here.
        PlayFollowAudio();
    }
    const WalkStep step =
        WalkTo(*tarvix, wanderPoint, walkOnMoveAway ? walkSpeed : runSpeed, turnSpeed,
               walkOnMoveAway ? walkAnim : runAnim, animsT, "front", 0.0f);
    // A point that proves unreachable ends the side-step rather than holding it for good.
    if (step != WalkStep::walking) {
        moveToAvoidContact = false;
    }
}

// Also runs when the component is disabled. The two sound-played flags are kept, so enabling it
// again does not by itself repeat a follow or stop sound.
void CompanionBehaviour::ResetFlags() {
    isMovingTimer = 0.0f;
    _wanderPointTimer = 0.0f;
    choseAudioTime = false;
    wanderPointGenerated = false;
    moveToAvoidContact = false;
    isMoving = false;
}

bool CompanionBehaviour::WithinFollowReach(const Vector3& point) const {
    return FoundPointWithinPath(*tarvix, transform().position(), point, followIfDistance);
}

float CompanionBehaviour::AgentHeight() const {
    // Without a navigation agent, a height of 2 is assumed, which keeps the point draws at a
    // usable size.
    return tarvix->navmeshAgent ? tarvix->navmeshAgent->height : 2.0f;
}

}  // namespace TarvixAISpace
