#pragma once
#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace Dravik::GunPosition {

// On a gun model: while its gun is active, places the arm rig's left-hand and left-forearm
// targets where this gun wants them (local positions, metres).
class GunPosition : public engine::Component {
    SANDBOX_COMPONENT(GunPosition, engine::Component)

  public:
    engine::Handle<engine::GameObject> LeftHandTarget;
    engine::Handle<engine::GameObject> LeftForeArmTarget;
    engine::Vector3 LeftHandposition;
    engine::Vector3 LeftForearmPosition;

    static void Describe(engine::TypeBuilder<GunPosition>& type);
    void OnUpdate() override;
};

}  // namespace Dravik::GunPosition
