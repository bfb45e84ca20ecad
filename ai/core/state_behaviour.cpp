/*
 * Fixes the order in which a behaviour's hooks run on start, enable, update and disable. The agent
 * handle, filled on enable or start, gates the per-frame hook, while the enter and exit events
 * fire with or without an agent.
 */
#include "ai/core/state_behaviour.h"

#include "platform/core/field_codecs.h"
#include "platform/core/log.h"

namespace TarvixAISpace {

void StateBehaviour::Describe(engine::TypeBuilder<StateBehaviour>& t) {
    t.Field("onStateEnter", &StateBehaviour::onStateEnter)
        .Field("onStateExit", &StateBehaviour::onStateExit);
}

bool StateBehaviour::FindAgent() {
    if (!tarvix) {
        tarvix = GetComponent<TarvixAI>();
    }
    return static_cast<bool>(tarvix);
}

bool StateBehaviour::StaysEnabledAtStart(const TarvixAI& agent) const {
    return servedStates.Has(agent.state);
}

void StateBehaviour::OnStart() {
    tarvix = GetComponent<TarvixAI>();
    // Comes before the state test, so a behaviour about to be disabled is still prepared for a
    // later enable.
    PrepareAtStart();
    if (!tarvix || !StaysEnabledAtStart(*tarvix)) {
        SetEnabled(false);
        return;
    }
    StartInState();
}

void StateBehaviour::OnEnable() {
    onStateEnter.Invoke();
    if (!FindAgent()) {
        if (missingAgent == MissingAgent::warn) {
            engine::Log::Warning("No Tarvix AI component found in the game object.");
        }
        return;
    }
    StateEntered();
}

void StateBehaviour::OnDisable() {
    // Routines stop before the reset so that none can write to the timers afterwards; exit
    // listeners then see the reset values.
    StopBehaviourRoutines();
    ResetOnDisable();
    onStateExit.Invoke();
}

void StateBehaviour::OnUpdate() {
    if (tarvix) {
        StateUpdate();
    }
}

void StateBehaviour::StopBehaviourRoutines() {
    StopAllRoutines();
    RoutinesStopped();
}

}  // namespace TarvixAISpace
