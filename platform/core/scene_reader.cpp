/*
 * Turns JSON descriptions into live scene objects, for whole scene files and for templates. File
 * and text input passes through ParseJson, which bounds nesting, then goes to Load or into a
 * Template that keeps the description until Instantiate. Both hand a Builder to BuildGuarded,
 * which holds back creation calls, runs the build and then resolves queued references. The shared
 * LoadContext tells where a fault lies, so its object path and field must be set before a codec
 * call or Fail. An object naming a template starts a build inside the first, whose error travels
 * outward until the outermost build logs it.
 */
#include <array>
#include <set>

#include "platform/core/data_files.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_file_internal.h"

namespace engine {

using scenefile::ReadJsonFile;

// Neither this nor ParseJson logs or names the file in the parse errors; callers put the path or
// source name in front of `problem`.
bool scenefile::ReadJsonFile(const std::string& relative, Json& out, std::string& problem) {
    std::string text;
    if (!DataFiles::ReadText(relative, text, problem)) {
        return false;
    }
    return scenefile::ParseJson(text, out, problem);
}

bool scenefile::ParseJson(std::string_view text, Json& out, std::string& problem) {
    try {
        out = Json::parse(text);
    } catch (const Json::exception& error) {
        // Syntax errors and numbers too large for a double (1e400) alike.
        problem = std::string("malformed JSON: ") + error.what();
        return false;
    }
    if (NestedTooDeep(out)) {
        // The refused tree is dropped, so a caller that ignores the result holds a null value and
        // not something too deep to walk.
        out = Json();
        problem = "nested more than " + std::to_string(kMaxJsonDepth) + " levels deep";
        return false;
    }
    return true;
}

// Keeps its own stack of values still to visit, because recursion is what the limit guards
// against. The root counts as level 1 and plain values count too: a number inside 127 arrays sits
// at level 128 and passes, inside 128 arrays it sits at level 129 and is refused.
bool scenefile::NestedTooDeep(const Json& root) {
    std::vector<std::pair<const Json*, size_t>> open{{&root, 1}};
    while (!open.empty()) {
        // Copied, not referenced, since pop_back destroys the entry and emplace_back may move the
        // others.
        const auto [value, depth] = open.back();
        open.pop_back();
        if (depth > kMaxJsonDepth) {
            return true;
        }
        if (value->is_structured()) {
            for (const Json& member : *value) {
                open.emplace_back(&member, depth + 1);
            }
        }
    }
    return false;
}

namespace {

// Templates that contain templates: more levels than this is taken for a template that
// contains itself.
constexpr int kMaxTemplateNesting = 16;

// Builds under way: an inner one is a template instantiated by an object of an outer file.
int& ActiveBuilds() {
    // One plain count shared by all scenes, with no locking, so builds have to stay on one thread.
    static int count = 0;
    return count;
}

// Must list every key BuildObject, CreateObject and ApplyObjectKeys read; a key missing here is
// refused before they see it.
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
        // The context points at a member of this same Builder, so a copied or moved Builder would
        // still refer to the old one's state.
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

    // Checks the keys, creates the object, then applies its own keys, components, children and
    // finally "active". Recurses through BuildObjects for children, which is why the depth of the
    // JSON has to be bounded beforehand.
    GameObject& BuildObject(const Json& description, Transform* parent,
                            const std::string& parentPath) {
        context_.field.clear();
        if (!description.is_object()) {
            context_.objectPath = parentPath;
            context_.Fail("expected an object description, got " + codec::Describe(description));
        }
        std::string name = "GameObject";
        if (description.contains("name")) {
            // The object has no path of its own until its name is read, so a bad name is reported
            // against the parent.
            context_.objectPath = parentPath;
            context_.field = "name";
            FieldCodec<std::string>::Read(description["name"], name, context_);
            context_.field.clear();
        }
        // "Turret" under "Ship" becomes "Ship/Turret"; with an empty parent path it is just
        // "Turret".
        context_.objectPath = parentPath.empty() ? name : parentPath + "/" + name;
        // Runs before anything is created, so a misspelled key is an error and not a setting
        // silently ignored.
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
        // Building children overwrites the context's path, so this object's own is kept and put
        // back for errors in "active".
        const std::string path = context_.objectPath;
        if (description.contains("components")) {
            BuildComponents(description["components"], object);
        }
        if (description.contains("children")) {
            BuildObjects(description["children"], &object.transform(), path);
        }
        context_.objectPath = path;
        // Applied last, when the object already has its components and children from the
        // description.
        if (description.contains("active")) {
            bool active = true;
            context_.field = "active";
            FieldCodec<bool>::Read(description["active"], active, context_);
            object.SetActive(active);
        }
        return object;
    }

    // Runs after the whole tree is built, when every id of the file is in the map, so a reference
    // may name an object that appears further down.
    void ResolveReferences() {
        for (size_t i = 0; i < impl_.deferred.size(); ++i) {
            impl_.deferred[i]();
        }
    }

    const std::vector<GameObject*>& roots() const { return impl_.roots; }
    LoadContext& context() { return context_; }

  private:
    // With a "template" key the object starts as a copy of that template, and the remaining keys
    // are then laid over it: present keys replace its settings, while components and children are
    // added to those it brought. The copy takes the name read by the caller, "GameObject" if none
    // was given.
    GameObject& CreateObject(const Json& description, const std::string& name, Transform* parent) {
        if (!description.contains("template")) {
            return scene_.CreateObject(name, parent);
        }
        context_.field = "template";
        std::shared_ptr<Template> nested;
        FieldCodec<std::shared_ptr<Template>>::Read(description["template"], nested, context_);
        GameObject* copy = nullptr;
        try {
            copy = nested ? nested->Instantiate(scene_, parent) : nullptr;
        } catch (const SceneFileError& error) {
            // One line for the whole file: the fault inside the template, then where it is used.
            throw SceneFileError(std::string(error.what()) + " (in the template of object \"" +
                                 context_.objectPath + "\" in " + context_.file + ")");
        }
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
            // The id map belongs to one Builder, so ids need to be unique only within one file. A
            // template used twice in a scene fills a new map for each copy and does not clash.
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
            // A layer may be given by name or by number. Names go through the Layers table, where
            // a negative result means unknown; numbers are held to 0 up to kCount - 1 by the
            // codec.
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
        // An absent key leaves the transform alone, so a template copy keeps its own position,
        // rotation or scale unless the using object states one.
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
            // Until the type is known, errors can only name the position, such as "components[0]";
            // ReadComponentFields then switches to "Type.field".
            context_.field = "components[" + std::to_string(i) + "]";
            if (!description.is_object() || !description.contains("type") ||
                !description["type"].is_string()) {
                context_.Fail("a component needs a \"type\"");
            }
            const std::string typeName = description["type"].get<std::string>();
            const TypeInfo* type = TypeRegistry::Find(typeName);
            // A registered type without a create function cannot be placed from a file and is
            // reported like an unregistered one.
            if (!type || !type->create) {
                context_.Fail("unknown component type \"" + typeName + "\"");
            }
            // The component joins its object before its fields are read. Its creation calls do not
            // see the half-filled state, because BuildGuarded holds them until the build has
            // ended.
            Component& component = object.AddComponent(type->create());
            ReadComponentFields(description, *type, component);
        }
        context_.field.clear();
    }

    // Walks the keys in the JSON, not the fields of the type, so a field the file leaves out keeps
    // the value create() gave it. "type" and "enabled" are taken first, so a reflected field with
    // either name cannot be set from a file.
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
            // FindField also reports which type the field belongs to; that type's fromComponent
            // must supply the pointer, since the field's reader works on that type.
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
// on error removes what was built and logs one line. A build inside another (a template used
// by an object of the outer file) passes its error out instead, for the outer one to log.
template <class F>
bool BuildGuarded(Scene& scene, Builder& builder, F&& build) {
    // Taken before the count goes up, otherwise the outermost build would take itself for an inner
    // one and throw where it should log.
    const bool inner = ActiveBuilds() > 0;
    scene.BeginDeferredCreation();
    ++ActiveBuilds();
    std::string failure;
    try {
        // Every build counts, the scene file's own included: a Load is 1, so fifteen template
        // levels below it reach 16 and pass, and the next makes 17 and fails.
        if (ActiveBuilds() > kMaxTemplateNesting) {
            builder.context().Fail("templates nest more than " +
                                   std::to_string(kMaxTemplateNesting) +
                                   " deep (does a template contain itself?)");
        }
        build();
        // Inside the try block, so a reference that cannot be resolved fails the build like any
        // other error.
        builder.ResolveReferences();
    } catch (const SceneFileError& error) {
        failure = error.what();
    } catch (const Json::exception& error) {
        // A Json error knows nothing of the scene file, so it is worded through the context; a
        // SceneFileError is used as it stands.
        failure = builder.context().Message(error.what());
    }
    // Lowered before creation calls are released, so a template instantiated by one of them after
    // an outermost build counts as a new outermost build and logs its own errors.
    --ActiveBuilds();
    // Has to come before EndDeferredCreation, or the held creation calls would run on objects of a
    // failed build.
    if (!failure.empty()) {
        for (GameObject* root : builder.roots()) {
            scene.DestroyImmediate(*root);
        }
    }
    scene.EndDeferredCreation(true);
    if (failure.empty()) {
        return true;
    }
    // Thrown only now, after the count and the deferral are closed for this level. CreateObject of
    // the outer Builder catches it and adds which object used the template.
    if (inner) {
        throw SceneFileError(failure);
    }
    Log::Error("scene file error: " + failure);
    return false;
}

void ApplyLayerNames(const Json& layers, LoadContext& context) {
    context.field = "layers";
    if (!layers.is_object()) {
        context.Fail("expected an object of layer numbers to names");
    }
    for (const auto& [key, value] : layers.items()) {
        // At most two digits reach stoi, so it can neither throw nor overflow: "8" and "08" both
        // give 8, while "-1", "100" and "" become -1 and are refused below.
        const bool digits = !key.empty() && key.size() <= 2 &&
                            key.find_first_not_of("0123456789") == std::string::npos;
        const int layer = digits ? std::stoi(key) : -1;
        if (layer < 0 || layer >= Layers::kCount || !value.is_string()) {
            context.Fail("bad layer entry \"" + key + "\"");
        }
        Layers::SetName(layer, value.get<std::string>());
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
    // Callers may pass a Json that never went through ParseJson, so the depth is checked here as
    // well, before the recursive build.
    if (scenefile::NestedTooDeep(description)) {
        Log::Error("scene file error: " + sourceName + ": nested more than " +
                   std::to_string(scenefile::kMaxJsonDepth) + " levels deep");
        return false;
    }
    // A refused file changes nothing: the layer names it set are put back.
    std::array<std::string, Layers::kCount> layerNames;
    for (int layer = 0; layer < Layers::kCount; ++layer) {
        layerNames[layer] = Layers::Name(layer);
    }
    Builder builder(scene, sourceName, nullptr);
    const bool loaded = BuildGuarded(scene, builder, [&] {
        if (!description.is_object()) {
            builder.context().Fail("expected an object with \"objects\"");
        }
        for (const auto& [key, value] : description.items()) {
            if (key != "objects" && key != "layers") {
                builder.context().field = key;
                builder.context().Fail("unknown key");
            }
        }
        // Names come before objects, so an object can use a layer name that the same file defines.
        if (description.contains("layers")) {
            ApplyLayerNames(description["layers"], builder.context());
        }
        // Tested first, because reading a missing key of a const Json with [] has no defined
        // result.
        if (!description.contains("objects")) {
            builder.context().Fail("missing \"objects\"");
        }
        builder.BuildObjects(description["objects"], nullptr, "");
    });
    if (!loaded) {
        for (int layer = 0; layer < Layers::kCount; ++layer) {
            Layers::SetName(layer, layerNames[layer]);
        }
    }
    return loaded;
}

bool LoadText(Scene& scene, std::string_view text, const std::string& sourceName) {
    Json description;
    std::string problem;
    if (!scenefile::ParseJson(text, description, problem)) {
        Log::Error("scene file error: " + sourceName + ": " + problem);
        return false;
    }
    return Load(scene, description, sourceName);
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

// Only the outer shape is checked here. Unknown keys, component types and bad values come to light
// when Instantiate builds the description.
std::shared_ptr<Template> Template::FromJson(const Json& source, std::string sourceName) {
    if (scenefile::NestedTooDeep(source)) {
        Log::Error("scene file error: " + sourceName + ": nested more than " +
                   std::to_string(scenefile::kMaxJsonDepth) + " levels deep");
        return nullptr;
    }
    // A working copy, because ExpandVariant rewrites its argument in place. The object test waits
    // until afterwards, as it concerns the expanded description.
    Json description = source;
    std::string problem;
    if (!scenefile::ExpandVariant(description, problem)) {
        Log::Error("scene file error: " + sourceName + ": " + problem);
        return nullptr;
    }
    if (!description.is_object()) {
        Log::Error("scene file error: " + sourceName + ": a template is one object description");
        return nullptr;
    }
    auto created = std::make_shared<Template>();
    created->description_ = std::make_shared<const Json>(std::move(description));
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

// On failure an outermost call logs and returns null, but a call made while another build is
// active throws SceneFileError, so null is not the only failure to expect.
GameObject* Template::Instantiate(Scene& scene, Transform* parent) const {
    Builder builder(scene, sourceName_, &externals_);
    GameObject* created = nullptr;
    // Inside another file's build, paths in errors are the template's own.
    const std::string parentPath = parent && ActiveBuilds() == 0 ? parent->Path() : "";
    const bool built = BuildGuarded(
        scene, builder, [&] { created = &builder.BuildObject(*description_, parent, parentPath); });
    return built ? created : nullptr;
}

// The given pose replaces the position and rotation in the description; its scale still applies.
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
    // Templates are shared by path: the first use reads and registers the file, later ones get the
    // same object without touching the disk.
    out = AssetLibrary<Template>::Find(path);
    if (out) {
        return;
    }
    Json description;
    std::string problem;
    // Reads the file here rather than through FromFile, which would log by itself; Fail lets the
    // fault join the using file's single error. Nested "template" keys are not followed yet, so a
    // template containing itself still loads and is stopped by the nesting limit when
    // instantiated.
    if (!ReadJsonFile(path, description, problem) ||
        !scenefile::ExpandVariant(description, problem)) {
        context.Fail("template \"" + path + "\": " + problem);
    }
    if (!description.is_object()) {
        context.Fail("template \"" + path + "\" is not one object description");
    }
    out = Template::FromJson(description, path);
    AssetLibrary<Template>::Add(path, out);
}

}  // namespace engine
