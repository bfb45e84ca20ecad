/*
 * Reads and writes a component's reflected fields as JSON by giving the field codecs save and load
 * contexts of its own, and holds one pending request to show an object. A SceneFileError during a
 * write becomes false plus the text in `error`.
 */
#include "platform/core/inspector.h"

#include "platform/core/scene.h"
#include "platform/core/scene_file_internal.h"

namespace engine {

Json ReadFields(Component& component) {
    SaveContext context;
    SaveContext::Impl impl;
    context.impl = &impl;
    Json fields = Json::object();
    // Each class level lists its own fields, so they are read through a pointer converted to that
    // level.
    for (const TypeInfo* level = &component.type(); level; level = level->base) {
        for (const FieldInfo& field : level->fields) {
            fields[field.name] = field.write(level->fromComponent(&component), context);
        }
    }
    return fields;
}

bool WriteField(Component& component, std::string_view fieldName, const Json& value,
                std::string& error) {
    const TypeInfo* owner = nullptr;
    const FieldInfo* field = component.type().FindField(fieldName, &owner);
    if (!field) {
        error = "no field named " + std::string(fieldName);
        return false;
    }
    LoadContext context;
    LoadContext::Impl impl;
    impl.scene = &component.scene();
    context.impl = &impl;
    context.file = "inspector";
    context.objectPath = component.transform().Path();
    context.field = std::string(fieldName);
    try {
        field->read(owner->fromComponent(&component), value, context);
        // A codec may queue its reference lookup with Defer, which would never happen without this
        // loop. Inside the try, failures of these steps are reported too.
        for (auto& step : impl.deferred) {
            step();
        }
    } catch (const SceneFileError& failure) {
        error = failure.what();
        return false;
    }
    return true;
}

namespace {
Handle<GameObject>& PendingInspection() {
    static Handle<GameObject> pending;
    return pending;
}
}  // namespace

void RequestInspection(GameObject& object) {
    // A newer request replaces one not yet taken.
    PendingInspection() = &object;
}

GameObject* TakeInspectionRequest() {
    GameObject* object = PendingInspection().get();
    PendingInspection().Reset();
    return object;
}

}  // namespace engine
