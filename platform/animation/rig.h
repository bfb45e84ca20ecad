#pragma once
#include <memory>

#include "platform/animation/animation_clip.h"
#include "platform/core/component.h"
#include "platform/core/field_names.h"
#include "platform/core/reflection.h"

namespace engine {

class Transform;

// A pose blended over the animation by `weight` after the animator has posed the bones (the
// arm-aiming rig): the bones of `pose` (sampled at its time 0, paths relative to the animated
// object) turn from the animated pose towards it. Put it on the animator's object or below.
class Rig : public Component {
    SANDBOX_COMPONENT(Rig, Component)

  public:
    // Scene-set fields.
    std::shared_ptr<AnimationClip> pose;
    float weight = 1.0f;  // [0, 1]; values outside are clamped when applied

    static void Describe(TypeBuilder<Rig>& t);

    // Clamps to [0, 1]; refuses non-finite values.
    void SetWeight(float value);

    // Blends the bones under `animatedRoot` towards the pose by the weight.
    void ApplyOver(Transform& animatedRoot) const;
};

}  // namespace engine
