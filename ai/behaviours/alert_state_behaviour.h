#pragma once
#include <string>

#include "ai/behaviours/patrol_state_behaviour.h"
#include "ai/core/search_walk.h"

namespace TarvixAISpace {

// The alerted patrol, enabled while the agent is in `alert`: the normal patrol with its own
// speeds, animations and AlertState sounds, and an optional calm-down: after
// `timeToReturnNormal` seconds in the state (held while a commanded location is pending) it
// plays `returningAnim` for `returningDuration` seconds and switches the agent to `normal`.
class AlertStateBehaviour : public PatrolStateBehaviour {
    SANDBOX_COMPONENT(AlertStateBehaviour, PatrolStateBehaviour)

  public:
    AlertStateBehaviour() : PatrolStateBehaviour(TarvixAI::State::alert) {}

    // ---- Scene-set fields (besides the patrol's).
    bool returnToNormal = false;
    float timeToReturnNormal = 0.0f;  // seconds, >= 0
    float returningDuration = 0.0f;   // seconds, >= 0
    std::string returningAnim;
    float returningAnimT = 0.25f;  // cross-fade seconds
    bool playAudioOnReturn = false;

    // ---- Run-time state.
    bool isReturningToNormal = false;
    float returnToNormalTimer = 0.0f;

    static void Describe(engine::TypeBuilder<AlertStateBehaviour>& t);

    void ReturnToNormalTimer();
    void ResetReturnToNormal();
    engine::Routine ReturnToNormal();

  protected:
    AudioScriptable::AudioType PatrolAudio() const override {
        return AudioScriptable::AudioType::AlertState;
    }
    bool Suspended() const override { return isReturningToNormal; }
    void AfterMove() override { ReturnToNormalTimer(); }
    void ObstacleHit() override { isIdle = true; }
    void IdleDestinationChosen() override;
    void ResetOnDisable() override;
    // A stopped return would leave the agent frozen: the return starts over instead.
    void RoutinesStopped() override { isReturningToNormal = false; }
};

// The gait of an attacker's search walk: the alert patrol's when the agent has one, else `own`.
inline WalkGait SearchGait(const AlertStateBehaviour* alert, const WalkGait& own) {
    return alert ? WalkGait{alert->moveSpeed, alert->turnSpeed, alert->moveAnim} : own;
}

}  // namespace TarvixAISpace
