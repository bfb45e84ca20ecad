#pragma once
#include "platform/core/component.h"

// On the shell template: removes the ejected shell 2 seconds after its first frame.
class GunShells : public engine::Component {
    SANDBOX_COMPONENT(GunShells, engine::Component)

  public:
    static constexpr float kLifetime = 2.0f;  // seconds

    void OnUpdate() override;
};
