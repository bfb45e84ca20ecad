/*
 * Copies the WeaponWheelOpen flag to the wheel widget's active state every frame, so the flag
 * alone decides whether it shows.
 */
#include "player/weapon_wheel.h"

#include "platform/core/field_codecs.h"
#include "player/input_system.h"

namespace Dravik::WeaponWheel {

void WeaponWheel::Describe(engine::TypeBuilder<WeaponWheel>& type) {
    type.Field("WeaponWheell", &WeaponWheel::WeaponWheell);
}

void WeaponWheel::OnUpdate() {
    WeaponWheell->SetActive(Dravik::InputSystem::InputSystem::WeaponWheelOpen);
}

}  // namespace Dravik::WeaponWheel
