#pragma once
#include <vector>

#include "platform/core/object.h"
#include "platform/core/system.h"

namespace engine {

class Animator;

// The scene's animation service: at frame step 5 it advances every enabled animator on an
// active object by the frame's game time, in the order the animators were first enabled.
// Animators enabled before the system was added are taken in at its first frame.
class AnimationSystem : public System {
  public:
    void Animate(Scene& scene, float seconds) override;
    void SceneLoaded(Scene& scene) override;

    // Called by animators when they are enabled; repeated calls are harmless.
    void Register(Animator& animator);
    int animatorCount() const { return static_cast<int>(animators_.size()); }

  private:
    void CollectExisting(Scene& scene);

    std::vector<Handle<Animator>> animators_;
    bool collected_ = false;
};

// Registers the animation module's component types, and the humanoid avatar, for scene files.
void RegisterAnimationComponents();

}  // namespace engine
