#pragma once
#include <string>

#include "platform/core/game_object.h"
#include "platform/math/math.h"

namespace Dravik {

// The child at `index`, or engine::MissingReference when there is none.
engine::Transform& RequireChild(const engine::Transform& parent, int index);

// "(x.xx, y.yy, z.zz)": how a position is written to the engine log.
std::string FormatVector(const engine::Vector3& value);

}  // namespace Dravik
