#include "ai/core/animation_manager.h"

#include "platform/animation/animator.h"

namespace TarvixAISpace {

AnimationManager::AnimationManager(engine::Handle<engine::Animator> animator, TarvixAI* agent)
    : anim(animator) {
    // The agent reference is part of the helper's shape but nothing reads it.
    (void)agent;
}

void AnimationManager::Play(const std::string& state, float time, bool overplay) {
    if (state == currentState) {
        return;
    }
    engine::Animator& animator = anim.Require();
    if (!CheckAnimExists(state)) {
        // An empty name freezes the pose; a name the controller lacks is ignored.
        animator.SetEnabled(!state.empty());
        return;
    }
    animator.SetEnabled(true);
    animator.CrossFadeInFixedTime(state, time, 0, 0.0f);
    currentState = overplay ? std::string() : state;
}

bool AnimationManager::CheckAnimExists(std::string_view animName) const {
    if (animName.empty()) {
        return false;
    }
    return anim.Require().HasState(0, animName);
}

}  // namespace TarvixAISpace
