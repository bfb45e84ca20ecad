#pragma once
#include <string>

#include "ai/core/state_behaviour.h"
#include "ai/core/tarvix_ai.h"

namespace TarvixAISpace {

// The start of a guard caught off guard, enabled while the agent is `surprised`: it turns to
// where the enemy stood (`enemyPosOnSurprised`) with the alert turn animations, plays `anim`
// (and optionally one SurprisedState sound) for `duration` seconds and switches to `attack`.
class SurprisedStateBehaviour : public StateBehaviour {
    SANDBOX_COMPONENT(SurprisedStateBehaviour, StateBehaviour)

  public:
    SurprisedStateBehaviour()
        : StateBehaviour({TarvixAI::State::surprised}, MissingAgent::silent) {}

    // ---- Scene-set fields.
    std::string anim;
    float animT = 0.25f;     // cross-fade seconds
    float duration = 0.0f;   // seconds after the turn, >= 0
    bool playAudio = false;  // one SurprisedState sound

    // ---- Run-time state.
    float _duration = 0.0f;
    bool playedAudio = false;
    bool turningDone = false;

    static void Describe(engine::TypeBuilder<SurprisedStateBehaviour>& t);

  protected:
    void StateUpdate() override;
    void ResetOnDisable() override;

  private:
    void PlaySurprisedAudio();
};

}  // namespace TarvixAISpace
