/*
 * Reaches a component through its registered type name and a float field through its declared
 * name. RequireComponentNamed is the base that SetComponentEnabled builds on, and a required part
 * that is absent ends in engine::MissingReference naming the object.
 */
#include "player/component_by_name.h"

#include <cstdio>
#include <string>

#include "platform/core/reflection.h"
#include "platform/core/scene_file.h"

namespace Dravik {

engine::Component& RequireComponentNamed(engine::GameObject& object, std::string_view typeName) {
    const engine::TypeInfo* type = engine::TypeRegistry::Find(typeName);
    // An unknown type name leaves `type` null, so it ends in the same throw and message as an
    // absent component.
    engine::Component* component = type ? object.GetComponent(*type) : nullptr;
    if (!component) {
        throw engine::MissingReference("no " + std::string(typeName) + " on " + object.name());
    }
    return *component;
}

void SetComponentEnabled(engine::GameObject& object, std::string_view typeName, bool enabled) {
    RequireComponentNamed(object, typeName).SetEnabled(enabled);
}

bool AddToFloatField(engine::Component& component, std::string_view field, float amount) {
    const engine::Json fields = engine::ReadFields(component);
    const auto value = fields.find(std::string(field));
    // A field that is absent or not a number is refused before anything is written.
    if (value == fields.end() || !value->is_number()) {
        return false;
    }
    std::string error;
    return engine::WriteField(component, field, value->get<float>() + amount, error);
}

engine::Transform& RequireChild(const engine::Transform& parent, int index) {
    engine::Transform* child = parent.GetChild(index);
    if (!child) {
        throw engine::MissingReference(parent.gameObject().name() + " has no child " +
                                       std::to_string(index));
    }
    return *child;
}

std::string FormatVector(const engine::Vector3& value) {
    // snprintf stops at the 96 bytes, so huge values shorten the text and cannot overrun the
    // buffer.
    char text[96];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", value.x, value.y, value.z);
    return text;
}

}  // namespace Dravik
