#pragma once
#include <cstdint>
#include <initializer_list>

#include "ai/core/tarvix_ai.h"
#include "platform/core/component.h"
#include "platform/core/events.h"
#include "platform/core/field_names.h"

namespace TarvixAISpace {

// A set of agent states, one bit per state.
class StateSet {
  public:
    StateSet(std::initializer_list<TarvixAI::State> states) {
        for (TarvixAI::State s : states) {
            bits |= Bit(s);
        }
    }
    bool Has(TarvixAI::State s) const { return (bits & Bit(s)) != 0; }

  private:
    static uint32_t Bit(TarvixAI::State s) { return 1u << static_cast<uint32_t>(s); }
    uint32_t bits = 0;
};

// The contract every state behaviour shares with the agent core: it finds the agent on its
// object, disables itself before its first frame unless the agent is in one of the states it
// serves, invokes `onStateEnter` when enabled and `onStateExit` when disabled, and when
// disabled stops its routines and resets its own timers and flags. A behaviour writes only its
// own steps, in the hooks below.
class StateBehaviour : public engine::Component {
    SANDBOX_COMPONENT(StateBehaviour, engine::Component)

  public:
    enum class MissingAgent { silent, warn };

    engine::Event onStateEnter;
    engine::Event onStateExit;
    engine::Handle<TarvixAI> tarvix;  // the agent on the same object

    static void Describe(engine::TypeBuilder<StateBehaviour>& t);

    void OnStart() final;
    void OnEnable() final;
    void OnDisable() final;
    void OnUpdate() final;

    // Stops every routine of this behaviour; RoutinesStopped then resets what they held.
    void StopBehaviourRoutines();

  protected:
    // `servedStates`: the states in which the behaviour stays enabled at start. With
    // MissingAgent::warn each enable without an agent logs "No Tarvix AI component found in
    // the game object." as a warning.
    StateBehaviour(StateSet servedStates, MissingAgent missingAgent)
        : servedStates(servedStates), missingAgent(missingAgent) {}

    // Whether the behaviour stays enabled at start; by default, the agent is in a served state.
    virtual bool StaysEnabledAtStart(const TarvixAI& agent) const;
    // Start steps taken whatever the agent's state, before the state test.
    virtual void PrepareAtStart() {}
    // Start steps taken only when the behaviour stays enabled.
    virtual void StartInState() {}
    // Enable steps, after `onStateEnter`, once the agent is known.
    virtual void StateEntered() {}
    // The per-frame update; runs only while the agent is known.
    virtual void StateUpdate() {}
    // Resets the behaviour's own timers and flags, after its routines are stopped and before
    // `onStateExit`.
    virtual void ResetOnDisable() {}
    virtual void RoutinesStopped() {}

  private:
    bool FindAgent();

    StateSet servedStates;
    MissingAgent missingAgent;
};

}  // namespace TarvixAISpace
