/*
 * Switches a vehicle's door components together with their trigger colliders.
 */
#include "player/vehicle_rig.h"

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

namespace Dravik {

void SwitchDoors(engine::GameObject& vehicle, bool on) {
    for (VehicleDoor* door : vehicle.GetComponentsInChildren<VehicleDoor>(true)) {
        door->SetEnabled(on);
        for (engine::Collider* trigger : door->gameObject().GetComponents<engine::Collider>()) {
            // Solid colliders on the same object are left alone, so the vehicle still blocks
            // movement.
            if (trigger->isTrigger) {
                trigger->SetEnabled(on);
            }
        }
    }
}

}  // namespace Dravik
