/*
 * Turns live objects into JSON descriptions, for whole scenes, templates and copies. Each entry
 * point first has NumberSubtree give ids to the objects it will write, then has SaveObject write
 * them, looking the ids up in the same SaveContext. The numbering must be complete before the
 * writing starts, because an object without an id makes the lookup throw. Copying a live object is
 * a round trip: its description becomes a temporary Template, which is then instantiated.
 */
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_file_internal.h"

namespace engine {

using scenefile::NumberSubtree;
using scenefile::SaveObject;

// Ids are the objects' indices in the context's numbering.
Json scenefile::SaveObject(const GameObject& object, SaveContext& context, bool root) {
    const Transform& transform = object.transform();
    Json description{{"name", object.name()},
                     {"id", std::to_string(context.impl->ids.at(&object))}};
    if (object.tag() != "Untagged") {
        description["tag"] = object.tag();
    }
    if (object.layer() != 0) {
        description["layer"] = object.layer();
    }
    if (!object.activeSelf()) {
        description["active"] = false;
    }
    // A root has no parent in the output, so its world pose is written; a child's pose is relative
    // to the object it is nested in. The scale is local for both.
    const Vector3 position = root ? transform.position() : transform.localPosition();
    const Quaternion rotation = root ? transform.rotation() : transform.localRotation();
    description["position"] = FieldCodec<Vector3>::Write(position, context);
    description["rotation"] = FieldCodec<Quaternion>::Write(rotation, context);
    description["scale"] = FieldCodec<Vector3>::Write(transform.localScale(), context);
    Json components = Json::array();
    for (Component* component : object.components()) {
        if (component == &object.transform()) {
            continue;
        }
        Json entry = Json::object();
        const TypeInfo& type = component->type();
        // Goes from the most derived type to its bases, so a base field with the same name as a
        // derived one overwrites it.
        for (const TypeInfo* level = &type; level; level = level->base) {
            for (const FieldInfo& field : level->fields) {
                entry[field.name] = field.write(level->fromComponent(component), context);
            }
        }
        // Set after the fields, so a field named "type" cannot replace the type name.
        entry["type"] = type.name;
        if (!component->enabled()) {
            entry["enabled"] = false;
        }
        components.push_back(std::move(entry));
    }
    if (!components.empty()) {
        description["components"] = std::move(components);
    }
    Json children = Json::array();
    for (int i = 0; i < transform.childCount(); ++i) {
        children.push_back(SaveObject(transform.GetChild(i)->gameObject(), context, false));
    }
    if (!children.empty()) {
        description["children"] = std::move(children);
    }
    return description;
}

void scenefile::NumberSubtree(const GameObject& object, SaveContext& context) {
    // The map's size before insertion is the next id, so parents come first: a single root gets 0,
    // its first child 1, that child's only child 2, and then the second child 3.
    const int id = static_cast<int>(context.impl->ids.size());
    context.impl->ids.emplace(&object, id);
    const Transform& transform = object.transform();
    for (int i = 0; i < transform.childCount(); ++i) {
        NumberSubtree(transform.GetChild(i)->gameObject(), context);
    }
}

namespace SceneFile {

Json Save(const std::vector<GameObject*>& roots) {
    SaveContext context;
    SaveContext::Impl impl;
    context.impl = &impl;
    // All roots are numbered before any is written, so the first root's fields are written with
    // the ids of later roots already in the context.
    for (const GameObject* root : roots) {
        NumberSubtree(*root, context);
    }
    Json objects = Json::array();
    for (const GameObject* root : roots) {
        objects.push_back(SaveObject(*root, context, true));
    }
    return Json{{"objects", std::move(objects)}};
}

}  // namespace SceneFile

std::shared_ptr<Template> Template::FromObject(const GameObject& original) {
    SaveContext context;
    SaveContext::Impl impl;
    context.impl = &impl;
    NumberSubtree(original, context);
    auto created = std::make_shared<Template>();
    created->description_ = std::make_shared<const Json>(SaveObject(original, context, true));
    created->sourceName_ = "copy of " + original.transform().Path();
    // Taken only after SaveObject has returned, as that call still uses the context.
    created->externals_ = std::move(impl.externals);
    return created;
}

GameObject* Instantiate(const GameObject& original, const Vector3& position,
                        const Quaternion& rotation, Transform* parent) {
    return Template::FromObject(original)->Instantiate(original.scene(), position, rotation,
                                                       parent);
}

Json FieldCodec<std::shared_ptr<Template>>::Write(const std::shared_ptr<Template>& asset,
                                                  SaveContext&) {
    if (!asset) {
        return nullptr;
    }
    // An asset without a library name is written under its source name instead.
    const std::string name = AssetLibrary<Template>::NameOf(asset.get());
    return name.empty() ? Json(asset->sourceName()) : Json(name);
}

}  // namespace engine
