#pragma once
#include "platform/core/core.h"

namespace Dravik {

// The vehicle's child object at `index`; a missing child throws engine::MissingReference, so
// the calling step ends instead of reading out of range.
engine::GameObject& VehicleChild(const engine::GameObject& vehicle, int index);

}  // namespace Dravik
