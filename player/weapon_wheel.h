#pragma once
#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace Dravik::WeaponWheel {

// On the control panel: shows the weapon-wheel widget while InputSystem.WeaponWheelOpen is
// set and hides it otherwise.
class WeaponWheel : public engine::Component {
    SANDBOX_COMPONENT(WeaponWheel, engine::Component)

  public:
    engine::Handle<engine::GameObject> WeaponWheell;  // the wheel widget

    static void Describe(engine::TypeBuilder<WeaponWheel>& type);
    void OnUpdate() override;
};

// The same component under the name the game's scripts also use for it.
using WheaponWheel = WeaponWheel;

}  // namespace Dravik::WeaponWheel
