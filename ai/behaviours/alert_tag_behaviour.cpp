/*
 * Plays an agent's reaction to a tagged object as a sequence that StateUpdate re-enters each
 * frame. Flags and timers remember which steps are done, and an unfinished step returns early so
 * that the later ones wait. The sound and the call to other agents run beside the sequence rather
 * than delaying it. Disabling the component clears that progress, so the next sighting starts from
 * the first step.
 */
#include "ai/behaviours/alert_tag_behaviour.h"

#include "ai/core/ai_helpers.h"
#include "platform/core/field_codecs.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"

namespace TarvixAISpace {

using engine::Vector3;

void AlertTagBehaviour::Describe(engine::TypeBuilder<AlertTagBehaviour>& t) {
    t.Field("checkLocation", &AlertTagBehaviour::checkLocation)
        .Field("onSightAnim", &AlertTagBehaviour::onSightAnim)
        .Field("onSightDuration", &AlertTagBehaviour::onSightDuration)
        .Field("reachedLocationAnim", &AlertTagBehaviour::reachedLocationAnim)
        .Field("reachedLocationDuration", &AlertTagBehaviour::reachedLocationDuration)
        .Field("animT", &AlertTagBehaviour::animT)
        .Field("playAudio", &AlertTagBehaviour::playAudio)
        .Field("audioIndex", &AlertTagBehaviour::audioIndex)
        .Field("callOtherAgents", &AlertTagBehaviour::callOtherAgents)
        .Field("callRange", &AlertTagBehaviour::callRange)
        .Field("showCallRange", &AlertTagBehaviour::showCallRange)
        .Field("otherAgentsLayers", &AlertTagBehaviour::otherAgentsLayers)
        .Field("randomizeCallPosition", &AlertTagBehaviour::randomizeCallPosition);
    t.Operation("PlayAudio", &AlertTagBehaviour::PlayAudio)
        .Operation("CallAgents", &AlertTagBehaviour::CallAgents)
        .Operation("DurationTimer", &AlertTagBehaviour::DurationTimer);
}

void AlertTagBehaviour::PrepareAtStart() {
    alertStateBehaviour = GetComponent<AlertStateBehaviour>();
}

void AlertTagBehaviour::ResetOnDisable() {
    _durationTimer = 0.0f;
    onSightTimer = 0.0f;
    onSightDone = false;
    audioPlayed = false;
    calledAgents = false;
}

void AlertTagBehaviour::StateUpdate() {
    // The alert behaviour supplies the speeds and animation of the walk, so nothing runs without
    // it, not even the sound or the call.
    if (!alertStateBehaviour) {
        engine::Log::Info(
            "Alert State Behaviour must be added for Alert Tag behaviour to function. Please add "
            "the alert state behaviour.");
        return;
    }
    if (playAudio) {
        PlayAudio();
    }
    if (callOtherAgents) {
        CallAgents();
    }
    // The on-sight step returns true in the frame its time is up, so the walk begins in that same
    // frame.
    if (!onSightDone && !PlayOnSightAnim()) {
        return;
    }
    // The walk is asked for again each frame after arrival too; the reached animation and its
    // timer advance only in frames where it reports that it is over.
    if (checkLocation && !WalkedToObject()) {
        return;
    }
    tarvix->animManager.Play(reachedLocationAnim, animT, false);
    DurationTimer();
}

bool AlertTagBehaviour::WalkedToObject() {
    const Vector3 spot = tarvix->sawAlertTagPos;
    if (!PointFound(spot)) {
        return true;  // the object stands where no mesh point was found
    }
    const AlertStateBehaviour& alert = *alertStateBehaviour;
    return WalkTo(*tarvix, spot, alert.moveSpeed, alert.turnSpeed, alert.moveAnim, alert.animT,
                  "front", 0.0f) != WalkStep::walking;
}

void AlertTagBehaviour::PlayAudio() {
    if (audioPlayed || tarvix->IsAudioScriptableEmpty()) {
        return;
    }
    // The flag is set only when the agent accepts the clip, so a refused sound is tried again next
    // frame.
    if (tarvix->PlayAudio(
            tarvix->audioScriptable->GetAudio(AudioScriptable::AudioType::AlertTags, audioIndex))) {
        audioPlayed = true;
    }
}

void AlertTagBehaviour::CallAgents() {
    if (calledAgents) {
        return;
    }
    const engine::Transform& self = tarvix->transform();
    const int found = engine::Physics::OverlapSphereNonAlloc(
        self.position(), callRange, callBuffer.data(), kMaxCalled, otherAgentsLayers);
    for (int i = 0; i < found; ++i) {
        engine::Collider* collider = callBuffer[i];
        // The sphere also catches the caller's own colliders, including those on child objects.
        if (collider->transform().IsChildOf(self)) {
            continue;
        }
        TarvixAI* other = collider->gameObject().GetComponent<TarvixAI>();
        // ChangeState revives the dead and would pull a hit agent out of its reaction.
        if (!other || other->state == TarvixAI::State::death ||
            other->state == TarvixAI::State::hit) {
            continue;
        }
        // Picked inside the loop, so with randomising on each called agent gets a point of its own
        // instead of all crowding one spot.
        const Vector3 target = CallTarget();
        other->ChangeState("alert");
        other->MoveToLocation(target, false);
    }
    // Set even when nobody was found: one sighting makes one attempt.
    calledAgents = true;
}

Vector3 AlertTagBehaviour::CallTarget() {
    Vector3 target = tarvix->sawAlertTagPos;
    const engine::Transform* object = tarvix->sawAlertTagObject.get();
    if (randomizeCallPosition && PointFound(target)) {
        float reach = 0.0f;
        if (object) {
            if (const auto* collider = object->gameObject().GetComponent<engine::Collider>()) {
                const Vector3 size = collider->bounds().size();
                // The search radius grows with the object's footprint: bounds 2 m wide and 1 m
                // deep give 3 m. An object without a collider, or one already gone, leaves it at
                // 0.
                reach = size.x + size.z;
            }
        }
        target = tarvix->RandomSpherePoint(target, reach, true);
    }
    if (!PointFound(target) && object) {
        target = object->position();
    }
    return target;
}

bool AlertTagBehaviour::PlayOnSightAnim() {
    // With no animation named, the step ends at once and onSightDuration is not waited for.
    if (!onSightAnim.empty()) {
        tarvix->animManager.Play(onSightAnim, animT, false);
        onSightTimer += engine::Time::deltaTime();
        if (onSightTimer < onSightDuration) {
            return false;
        }
        onSightTimer = 0.0f;
    }
    onSightDone = true;
    return true;
}

void AlertTagBehaviour::DurationTimer() {
    _durationTimer += engine::Time::deltaTime();
    // The time counts from the end of the walk, or from the end of the on-sight step when no
    // location is checked.
    if (_durationTimer >= reachedLocationDuration) {
        _durationTimer = 0.0f;
        tarvix->ChangeState("alert");
    }
}

}  // namespace TarvixAISpace
