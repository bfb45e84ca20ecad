#pragma once
#include <string>
#include <string_view>

#include "platform/core/game_object.h"
#include "platform/math/math.h"

namespace Dravik {

// Components of modules the player code does not link against (the vehicle controllers, brakes
// and cameras), found on an object by their registered type name. Each throws
// engine::MissingReference when the type is unknown or the object has no such component, so
// the calling step ends as it would on any missing reference.
engine::Component& RequireComponentNamed(engine::GameObject& object, std::string_view typeName);
void SetComponentEnabled(engine::GameObject& object, std::string_view typeName, bool enabled);

// Adds `amount` to a float field the component declares by that name (the vehicle's health).
// False when the component has no such float field.
bool AddToFloatField(engine::Component& component, std::string_view field, float amount);

// The child at `index`, or engine::MissingReference when there is none.
engine::Transform& RequireChild(const engine::Transform& parent, int index);

// "(x.xx, y.yy, z.zz)": how a position is written to the engine log.
std::string FormatVector(const engine::Vector3& value);

}  // namespace Dravik
