/*
 * Looks up a vehicle's child by index and turns an empty result into an exception naming the
 * vehicle and the index.
 */
#include "vehicles/vehicle_children.h"

#include <string>

namespace Dravik {

engine::GameObject& VehicleChild(const engine::GameObject& vehicle, int index) {
    engine::Transform* child = vehicle.transform().GetChild(index);
    if (!child) {
        throw engine::MissingReference("\"" + vehicle.name() + "\" has no child " +
                                       std::to_string(index));
    }
    return child->gameObject();
}

}  // namespace Dravik
