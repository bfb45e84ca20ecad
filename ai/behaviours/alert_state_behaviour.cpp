/*
 * Lets an alerted patrol calm down again. The timer runs after each patrol move and, at its limit,
 * starts a routine that raises isReturningToNormal, which suspends the patrol and holds the timer
 * while the animation plays. The routine then hands the agent to the normal state and lowers its
 * flags.
 */
#include "ai/behaviours/alert_state_behaviour.h"
#include "ai/core/ai_helpers.h"

#include "platform/core/field_codecs.h"
#include "platform/core/time.h"

namespace TarvixAISpace {

void AlertStateBehaviour::Describe(engine::TypeBuilder<AlertStateBehaviour>& t) {
    t.Field("returnToNormal", &AlertStateBehaviour::returnToNormal)
        .Field("timeToReturnNormal", &AlertStateBehaviour::timeToReturnNormal)
        .Field("returningDuration", &AlertStateBehaviour::returningDuration)
        .Field("returningAnim", &AlertStateBehaviour::returningAnim)
        .Field("returningAnimT", &AlertStateBehaviour::returningAnimT)
        .Field("playAudioOnReturn", &AlertStateBehaviour::playAudioOnReturn);
    t.Operation("ResetReturnToNormal", &AlertStateBehaviour::ResetReturnToNormal);
}

void AlertStateBehaviour::ReturnToNormalTimer() {
    // A pending commanded position pauses the count without clearing it, so 4 seconds gathered
    // before the walk still count afterwards.
    if (!returnToNormal || isReturningToNormal || tarvix->stayAlertUntilPos) {
        return;
    }
    returnToNormalTimer += engine::Time::deltaTime();
    if (returnToNormalTimer >= timeToReturnNormal) {
        StartRoutine(ReturnToNormal());
    }
}

void AlertStateBehaviour::ResetReturnToNormal() {
    returnToNormalTimer = 0.0f;
    isReturningToNormal = false;
}

engine::Routine AlertStateBehaviour::ReturnToNormal() {
    // The flag must be up before the wait; otherwise the timer would start a second routine during
    // it.
    returnToNormalTimer = 0.0f;
    isIdle = true;
    isReturningToNormal = true;
    tarvix->animManager.Play(returningAnim, returningAnimT, false);
    PlayWantedAudio(*tarvix, playAudioOnReturn, AudioScriptable::AudioType::ReturningToNormalState);
    co_await engine::WaitSeconds{returningDuration};
    tarvix->SetState(TarvixAI::State::normal);
    isIdle = false;
    isReturningToNormal = false;
}

void AlertStateBehaviour::IdleDestinationChosen() {
    tarvix->stayAlertUntilPos = false;
}

void AlertStateBehaviour::ResetOnDisable() {
    PatrolStateBehaviour::ResetOnDisable();
    returnToNormalTimer = 0.0f;
    isReturningToNormal = false;
    // The agent handle can be empty here, so the flag on the agent is cleared only when one is
    // found.
    if (TarvixAI* agent = tarvix.get()) {
        agent->stayAlertUntilPos = false;
    }
}

}  // namespace TarvixAISpace
