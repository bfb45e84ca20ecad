#pragma once
#include <string>
#include <string_view>

#include "platform/core/reflection.h"

namespace engine {

// Inspector access: a component's fields as JSON, and writing one back. The debug inspector
// edits fields through these.
Json ReadFields(Component& component);
bool WriteField(Component& component, std::string_view field, const Json& value,
                std::string& error);

}  // namespace engine
