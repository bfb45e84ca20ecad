#pragma once
#include "platform/core/component.h"

namespace Dravik::TakeDamage {

// On a shootable enemy: bullets lower `health`; at 0 or below the object is removed in the
// next frame. The scene must set health above 0, or the object goes on its first frame.
class TakeDamage : public engine::Component {
    SANDBOX_COMPONENT(TakeDamage, engine::Component)

  public:
    float health = 0.0f;

    static void Describe(engine::TypeBuilder<TakeDamage>& type);
    void OnUpdate() override;
};

}  // namespace Dravik::TakeDamage
