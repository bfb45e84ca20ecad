#pragma once
#include "ai/behaviours/patrol_state_behaviour.h"

namespace TarvixAISpace {

// The calm patrol, enabled by the agent core while the agent is in `normal`; plays
// NormalState sounds.
class NormalStateBehaviour : public PatrolStateBehaviour {
    SANDBOX_COMPONENT(NormalStateBehaviour, PatrolStateBehaviour)

  public:
    NormalStateBehaviour() : PatrolStateBehaviour(TarvixAI::State::normal) {}

  protected:
    AudioScriptable::AudioType PatrolAudio() const override {
        return AudioScriptable::AudioType::NormalState;
    }
};

}  // namespace TarvixAISpace
