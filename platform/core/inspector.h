#pragma once
#include <string>
#include <string_view>

#include "platform/core/reflection.h"

namespace engine {

class GameObject;

// Inspector access: a component's fields as JSON, and writing one back. The debug inspector
// edits fields through these.
Json ReadFields(Component& component);
bool WriteField(Component& component, std::string_view field, const Json& value,
                std::string& error);

// Asks the debug inspector to show `object` (and open) at its next frame; a game tool that
// picks objects in the scene calls it. The inspector takes the request once.
void RequestInspection(GameObject& object);
// The pending request (nullptr when none, or when its object is gone), cleared by the call.
GameObject* TakeInspectionRequest();

}  // namespace engine
