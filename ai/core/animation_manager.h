#pragma once
#include <string>
#include <string_view>

#include "platform/core/object.h"

namespace engine {
class Animator;
}
class TarvixAI;

namespace TarvixAISpace {

// Per-agent animation helper: starts a named state of the animator's base layer only when it
// differs from the one it last started, so walking behaviours can ask every frame.
class AnimationManager {
  public:
    engine::Handle<engine::Animator> anim;
    TarvixAI* tarvix = nullptr;  // back reference, declared for the agent; not used
    std::string currentState;    // last state started without overplay; empty initially

    AnimationManager() = default;
    AnimationManager(engine::Handle<engine::Animator> animator, TarvixAI* agent);

    // Cross-fades to `state` over `time` seconds from its start, unless it is the state last
    // started. With `overplay` the same state may be started again by the next call. An
    // empty name disables the animator (freezing the pose); an unknown name is ignored.
    void Play(const std::string& state, float time, bool overplay);
    // Whether the base layer has a state of that name (false for an empty name).
    bool CheckAnimExists(std::string_view animName) const;
    // Forces the next Play to start even the current state.
    void ResetLastState() { currentState.clear(); }
};

}  // namespace TarvixAISpace
