/*
 * Runs in two phases, split by turningDone: frames go to the turn until TurnTo reports it
 * finished, then to the animation, the sound and the countdown that ends in the attack state.
 */
#include "ai/behaviours/surprised_state_behaviour.h"
#include "ai/core/ai_helpers.h"

#include "platform/core/field_codecs.h"
#include "platform/core/time.h"

namespace TarvixAISpace {

void SurprisedStateBehaviour::Describe(engine::TypeBuilder<SurprisedStateBehaviour>& t) {
    t.Field("anim", &SurprisedStateBehaviour::anim)
        .Field("animT", &SurprisedStateBehaviour::animT)
        .Field("duration", &SurprisedStateBehaviour::duration)
        .Field("playAudio", &SurprisedStateBehaviour::playAudio);
}

void SurprisedStateBehaviour::ResetOnDisable() {
    _duration = 0.0f;
    playedAudio = false;
    turningDone = false;
}

void SurprisedStateBehaviour::StateUpdate() {
    if (!turningDone) {
        const Waypoints& route = tarvix->waypoints;
        turningDone = tarvix->TurnTo(tarvix->enemyPosOnSurprised, route.leftTurnAnimAlert,
                                     route.rightTurnAnimAlert, route.turningAnimT, 20.0f, true);
        // The frame that completes the turn also ends here, so the countdown excludes the turn.
        return;
    }
    tarvix->animManager.Play(anim, animT, false);
    PlaySurprisedAudio();
    _duration += engine::Time::deltaTime();
    if (_duration >= duration) {
        // Reset before the switch, so a later surprise starts with the turn again.
        ResetOnDisable();
        tarvix->SetState(TarvixAI::State::attack);
    }
}

void SurprisedStateBehaviour::PlaySurprisedAudio() {
    // Retried on later frames until PlayWantedAudio returns true.
    if (!playedAudio) {
        playedAudio =
            PlayWantedAudio(*tarvix, playAudio, AudioScriptable::AudioType::SurprisedState);
    }
}

}  // namespace TarvixAISpace
