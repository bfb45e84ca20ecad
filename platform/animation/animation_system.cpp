#include "platform/animation/animation_system.h"

#include <algorithm>

#include "platform/animation/animator.h"
#include "platform/animation/humanoid.h"
#include "platform/animation/rig.h"
#include "platform/core/scene.h"

namespace engine {

void AnimationSystem::Register(Animator& animator) {
    if (animator.registeredWith_ == this) {
        return;
    }
    animator.registeredWith_ = this;
    animators_.emplace_back(&animator);
}

void AnimationSystem::CollectExisting(Scene& scene) {
    collected_ = true;
    for (Animator* animator : scene.FindObjectsOfType<Animator>(true)) {
        Register(*animator);
    }
}

void AnimationSystem::SceneLoaded(Scene& scene) {
    CollectExisting(scene);
}

namespace {
constexpr size_t kAnimatorPrefetchAhead = 2;
}  // namespace

void AnimationSystem::Animate(Scene& scene, float seconds) {
    if (!collected_) {
        CollectExisting(scene);
    }
    // Events may enable further animators; those start with the next frame.
    size_t count = animators_.size();
    for (size_t i = 0; i < count; ++i) {
        // Animators wait on memory: ask for the one two ahead and its token (made just after
        // it) while this one runs.
        if (i + kAnimatorPrefetchAhead < count) {
            animators_[i + kAnimatorPrefetchAhead].Prefetch(sizeof(Animator) + kCacheLineBytes);
        }
        Animator* animator = animators_[i].get();
        if (animator && animator->isActiveAndEnabled()) {
            scene.Guarded(*animator, "Animate", [&] { animator->Update(seconds); });
        }
    }
    std::erase_if(animators_, [](const Handle<Animator>& handle) { return !handle; });
}

void RegisterAnimationComponents() {
    RegisterComponent<Animator>();
    RegisterComponent<Rig>();
    // Scene files name the built-in avatar, so it exists before any scene loads.
    Humanoid::AvatarAsset();
}

}  // namespace engine
