#include <set>

#include "platform/core/data_files.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_file_internal.h"

namespace engine {

using scenefile::ReadJsonFile;

bool scenefile::ReadJsonFile(const std::string& relative, Json& out, std::string& problem) {
    std::string text;
    if (!DataFiles::ReadText(relative, text, problem)) {
        return false;
    }
    try {
        out = Json::parse(text);
    } catch (const Json::parse_error& error) {
        problem = std::string("malformed JSON: ") + error.what();
        return false;
    }
    return true;
}

namespace {

const std::set<std::string, std::less<>> kObjectKeys = {
    "name",     "id",    "tag",        "layer",    "active",  "position",
    "rotation", "scale", "components", "children", "template"};

class Builder {
  public:
    Builder(Scene& scene, std::string file, const std::vector<Handle<GameObject>>* externals)
        : scene_(scene) {
        context_.file = std::move(file);
        impl_.scene = &scene;
        impl_.externals = externals;
        context_.impl = &impl_;
    }

    // Creates every object of the list under `parent`; throws SceneFileError.
    void BuildObjects(const Json& list, Transform* parent, const std::string& parentPath) {
        if (!list.is_array()) {
            context_.Fail("\"objects\" and \"children\" must be arrays");
        }
        for (const Json& description : list) {
            BuildObject(description, parent, parentPath);
        }
    }

    GameObject& BuildObject(const Json& description, Transform* parent,
                            const std::string& parentPath) {
        context_.field.clear();
        if (!description.is_object()) {
            context_.objectPath = parentPath;
            context_.Fail("expected an object description, got " + codec::Describe(description));
        }
        const std::string name = description.value("name", std::string("GameObject"));
        context_.objectPath = parentPath.empty() ? name : parentPath + "/" + name;
        for (const auto& [key, value] : description.items()) {
            if (!kObjectKeys.count(key)) {
                context_.field = key;
                context_.Fail("unknown key");
            }
        }
        GameObject& object = CreateObject(description, name, parent);
        if (!parent) {
            impl_.roots.push_back(&object);
        }
        ApplyObjectKeys(description, object);
        const std::string path = context_.objectPath;
        if (description.contains("components")) {
            BuildComponents(description["components"], object);
        }
        if (description.contains("children")) {
            BuildObjects(description["children"], &object.transform(), path);
        }
        context_.objectPath = path;
        if (description.contains("active")) {
            bool active = true;
            context_.field = "active";
            FieldCodec<bool>::Read(description["active"], active, context_);
            object.SetActive(active);
        }
        return object;
    }

    void ResolveReferences() {
        for (size_t i = 0; i < impl_.deferred.size(); ++i) {
            impl_.deferred[i]();
        }
    }

    const std::vector<GameObject*>& roots() const { return impl_.roots; }
    LoadContext& context() { return context_; }

  private:
    GameObject& CreateObject(const Json& description, const std::string& name, Transform* parent) {
        if (!description.contains("template")) {
            return scene_.CreateObject(name, parent);
        }
        context_.field = "template";
        std::shared_ptr<Template> nested;
        FieldCodec<std::shared_ptr<Template>>::Read(description["template"], nested, context_);
        GameObject* copy = nested ? nested->Instantiate(scene_, parent) : nullptr;
        if (!copy) {
            context_.Fail("the template could not be instantiated");
        }
        copy->SetName(name);
        return *copy;
    }

    void ApplyObjectKeys(const Json& description, GameObject& object) {
        Transform& transform = object.transform();
        if (description.contains("id")) {
            context_.field = "id";
            std::string id;
            FieldCodec<std::string>::Read(description["id"], id, context_);
            if (!impl_.ids.emplace(id, &object).second) {
                context_.Fail("the id \"" + id + "\" is used twice");
            }
        }
        if (description.contains("tag")) {
            context_.field = "tag";
            std::string tag;
            FieldCodec<std::string>::Read(description["tag"], tag, context_);
            object.SetTag(tag);
        }
        if (description.contains("layer")) {
            context_.field = "layer";
            const Json& layer = description["layer"];
            const int index =
                layer.is_string()
                    ? Layers::NameToLayer(layer.get<std::string>())
                    : static_cast<int>(codec::ReadInteger(layer, 0, Layers::kCount - 1, context_));
            if (index < 0) {
                context_.Fail("unknown layer " + layer.dump());
            }
            object.SetLayer(index);
        }
        ReadPose(description, "position", [&](const Json& v) {
            Vector3 position;
            FieldCodec<Vector3>::Read(v, position, context_);
            transform.SetLocalPosition(position);
        });
        ReadPose(description, "rotation", [&](const Json& v) {
            Quaternion rotation;
            FieldCodec<Quaternion>::Read(v, rotation, context_);
            transform.SetLocalRotation(rotation);
        });
        ReadPose(description, "scale", [&](const Json& v) {
            Vector3 scale;
            FieldCodec<Vector3>::Read(v, scale, context_);
            transform.SetLocalScale(scale);
        });
        context_.field.clear();
    }

    template <class F>
    void ReadPose(const Json& description, const char* key, F&& apply) {
        if (description.contains(key)) {
            context_.field = key;
            apply(description[key]);
        }
    }

    void BuildComponents(const Json& list, GameObject& object) {
        context_.field = "components";
        if (!list.is_array()) {
            context_.Fail("expected an array of components");
        }
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& description = list[i];
            context_.field = "components[" + std::to_string(i) + "]";
            if (!description.is_object() || !description.contains("type") ||
                !description["type"].is_string()) {
                context_.Fail("a component needs a \"type\"");
            }
            const std::string typeName = description["type"].get<std::string>();
            const TypeInfo* type = TypeRegistry::Find(typeName);
            if (!type || !type->create) {
                context_.Fail("unknown component type \"" + typeName + "\"");
            }
            Component& component = object.AddComponent(type->create());
            ReadComponentFields(description, *type, component);
        }
        context_.field.clear();
    }

    void ReadComponentFields(const Json& description, const TypeInfo& type, Component& component) {
        for (const auto& [key, value] : description.items()) {
            if (key == "type") {
                continue;
            }
            context_.field = type.name + "." + key;
            if (key == "enabled") {
                bool enabled = true;
                FieldCodec<bool>::Read(value, enabled, context_);
                component.SetEnabled(enabled);
                continue;
            }
            const TypeInfo* owner = nullptr;
            const FieldInfo* field = type.FindField(key, &owner);
            if (!field) {
                context_.Fail("unknown field");
            }
            field->read(owner->fromComponent(&component), value, context_);
        }
    }

    Scene& scene_;
    LoadContext context_;
    LoadContext::Impl impl_;
};

// Builds objects with their creation calls held until every field and reference is set;
// on error logs one line and removes what was built.
template <class F>
bool BuildGuarded(Scene& scene, Builder& builder, F&& build) {
    scene.BeginDeferredCreation();
    try {
        build();
        builder.ResolveReferences();
    } catch (const SceneFileError& error) {
        Log::Error(std::string("scene file error: ") + error.what());
        for (GameObject* root : builder.roots()) {
            scene.DestroyImmediate(*root);
        }
        scene.EndDeferredCreation(true);
        return false;
    } catch (const Json::exception& error) {
        Log::Error("scene file error: " + builder.context().file + ": " + error.what());
        for (GameObject* root : builder.roots()) {
            scene.DestroyImmediate(*root);
        }
        scene.EndDeferredCreation(true);
        return false;
    }
    scene.EndDeferredCreation(true);
    return true;
}

void ApplyLayerNames(const Json& layers, LoadContext& context) {
    context.field = "layers";
    if (!layers.is_object()) {
        context.Fail("expected an object of layer numbers to names");
    }
    for (const auto& [key, value] : layers.items()) {
        char* end = nullptr;
        const long layer = std::strtol(key.c_str(), &end, 10);
        if (*end != '\0' || layer < 0 || layer >= Layers::kCount || !value.is_string()) {
            context.Fail("bad layer entry \"" + key + "\"");
        }
        Layers::SetName(static_cast<int>(layer), value.get<std::string>());
    }
    context.field.clear();
}

}  // namespace

namespace SceneFile {

void SetDataRoot(std::string folder) {
    DataFiles::SetRoot(std::move(folder));
}
const std::string& DataRoot() {
    return DataFiles::Root();
}

bool Load(Scene& scene, const Json& description, const std::string& sourceName) {
    Builder builder(scene, sourceName, nullptr);
    return BuildGuarded(scene, builder, [&] {
        if (!description.is_object()) {
            builder.context().Fail("expected an object with \"objects\"");
        }
        for (const auto& [key, value] : description.items()) {
            if (key != "objects" && key != "layers") {
                builder.context().field = key;
                builder.context().Fail("unknown key");
            }
        }
        if (description.contains("layers")) {
            ApplyLayerNames(description["layers"], builder.context());
        }
        if (!description.contains("objects")) {
            builder.context().Fail("missing \"objects\"");
        }
        builder.BuildObjects(description["objects"], nullptr, "");
    });
}

bool LoadFile(Scene& scene, const std::string& relativePath) {
    Json description;
    std::string problem;
    if (!ReadJsonFile(relativePath, description, problem)) {
        Log::Error("scene file error: " + relativePath + ": " + problem);
        return false;
    }
    return Load(scene, description, relativePath);
}

}  // namespace SceneFile

std::shared_ptr<Template> Template::FromJson(const Json& description, std::string sourceName) {
    if (!description.is_object()) {
        Log::Error("scene file error: " + sourceName + ": a template is one object description");
        return nullptr;
    }
    auto created = std::make_shared<Template>();
    created->description_ = std::make_shared<const Json>(description);
    created->sourceName_ = std::move(sourceName);
    return created;
}

std::shared_ptr<Template> Template::FromFile(const std::string& relativePath) {
    Json description;
    std::string problem;
    if (!ReadJsonFile(relativePath, description, problem)) {
        Log::Error("scene file error: " + relativePath + ": " + problem);
        return nullptr;
    }
    return FromJson(description, relativePath);
}

GameObject* Template::Instantiate(Scene& scene, Transform* parent) const {
    Builder builder(scene, sourceName_, &externals_);
    GameObject* created = nullptr;
    const bool built = BuildGuarded(scene, builder, [&] {
        created = &builder.BuildObject(*description_, parent, parent ? parent->Path() : "");
    });
    return built ? created : nullptr;
}

GameObject* Template::Instantiate(Scene& scene, const Vector3& position, const Quaternion& rotation,
                                  Transform* parent) const {
    Builder builder(scene, sourceName_, &externals_);
    GameObject* created = nullptr;
    const bool built = BuildGuarded(scene, builder, [&] {
        created = &builder.BuildObject(*description_, parent, parent ? parent->Path() : "");
        // The pose is set before creation calls run, so they see the final position.
        created->transform().SetPositionAndRotation(position, rotation);
    });
    return built ? created : nullptr;
}

void FieldCodec<std::shared_ptr<Template>>::Read(const Json& value, std::shared_ptr<Template>& out,
                                                 LoadContext& context) {
    if (value.is_null()) {
        out.reset();
        return;
    }
    if (!value.is_string()) {
        context.Fail("expected a template path, got " + codec::Describe(value));
    }
    const std::string path = value.get<std::string>();
    out = AssetLibrary<Template>::Find(path);
    if (out) {
        return;
    }
    Json description;
    std::string problem;
    if (!ReadJsonFile(path, description, problem)) {
        context.Fail("template \"" + path + "\": " + problem);
    }
    out = Template::FromJson(description, path);
    if (!out) {
        context.Fail("template \"" + path + "\" is not one object description");
    }
    AssetLibrary<Template>::Add(path, out);
}

}  // namespace engine
