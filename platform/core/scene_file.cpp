/*
 * Turns JSON descriptions into live game objects and back, for scenes, reusable templates and
 * single fields edited in the inspector. Loading takes two passes: objects, components and plain
 * values are built first while creation calls are held, then queued steps resolve the references
 * between them. Saving also takes two: a subtree is numbered first, so references inside it become
 * "#id" and references out of it become indices into a list of handles. Both directions share an
 * Impl behind the context, which must outlive the queued steps and written indices. Problems are
 * thrown by Fail and become log lines or error text at the entry points.
 */
#include "platform/core/scene_file.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace engine {

// ------------------------------------------------------------------ contexts

struct LoadContext::Impl {
    // Set by the inspector as well as by Builder; ResolveObject searches it for paths when no
    // roots were recorded.
    Scene* scene = nullptr;
    // Keys are the "id" texts without the leading '#'. The transparent comparator lets
    // ResolveObject look up a string_view without building a string first.
    std::map<std::string, GameObject*, std::less<>> ids;
    // Objects built without a parent, in creation order. They anchor "/Root/Child" paths and are
    // what BuildGuarded destroys when a build fails.
    std::vector<GameObject*> roots;
    // Handles that {"external": n} references index into. Null when loading scene data or writing
    // an inspector field, in which case ReadReference rejects that form.
    const std::vector<Handle<GameObject>>* externals = nullptr;
    // Steps that need the finished object set, run in the order they were queued.
    std::vector<std::function<void()>> deferred;
};

// Does not return: callers rely on the throw and carry on below the call as if the check had
// passed. The message is built from the current context, for example: level.json: object
// "Car/Wheel", field "Light.range": expected a number, got null. That is why objectPath and field
// have to be kept up to date while reading.
void LoadContext::Fail(const std::string& problem) const {
    std::string message = file + ": ";
    message += objectPath.empty() ? std::string("(top level)") : "object \"" + objectPath + "\"";
    if (!field.empty()) {
        message += ", field \"" + field + "\"";
    }
    throw SceneFileError(message + ": " + problem);
}

void LoadContext::Defer(std::function<void()> step) {
    impl->deferred.push_back(std::move(step));
}

// Accepts "#id" for an object in the same description or "/Root/Child" for a path, and returns
// null for other text as well as for a target that isn't found. The result is only complete once
// all objects exist, so ReadReference calls this from a deferred step.
GameObject* LoadContext::ResolveObject(std::string_view reference) const {
    if (reference.starts_with('#')) {
        auto it = impl->ids.find(reference.substr(1));
        return it == impl->ids.end() ? nullptr : it->second;
    }
    if (!reference.starts_with('/')) {
        return nullptr;
    }
    // For "/Car/Wheel/Bolt" this leaves rootName "Car" and rest "Wheel/Bolt". For "/Car" there is
    // no second slash, so rootName takes the whole text and rest is empty.
    reference.remove_prefix(1);
    const size_t slash = reference.find('/');
    const std::string_view rootName = reference.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : reference.substr(slash + 1);
    // The first root with a matching name decides the outcome. If the rest of the path is not
    // found below it, a later root of the same name is not tried.
    for (GameObject* root : impl->roots) {
        if (root->name() == rootName) {
            Transform* found = root->transform().Find(rest);
            return found ? &found->gameObject() : nullptr;
        }
    }
    // Outside a file (the inspector), paths name objects of the running scene.
    if (impl->roots.empty() && impl->scene) {
        for (GameObject* root : impl->scene->RootObjects()) {
            if (root->name() == rootName) {
                Transform* found = root->transform().Find(rest);
                return found ? &found->gameObject() : nullptr;
            }
        }
    }
    return nullptr;
}

struct SaveContext::Impl {
    // Filled by NumberSubtree before anything is written; membership decides whether a reference
    // is written as "#id" or as an external index.
    std::map<const GameObject*, int> ids;
    // Position in this list is the number written under "external", so entries must not be
    // reordered or removed while the JSON is in use.
    std::vector<Handle<GameObject>> externals;
};

// Returns null, a string "#id" or an object {"external": n}; ComponentReference tells the last two
// apart by their JSON type. An object outside the numbered set gets a new entry on each call, so
// two references to it use two different indices.
Json SaveContext::ReferenceTo(const GameObject* object) {
    if (!object) {
        return nullptr;
    }
    auto it = impl->ids.find(object);
    if (it != impl->ids.end()) {
        return "#" + std::to_string(it->second);
    }
    // The entry is added first, so size() - 1 is its own index: the first external object gets 0,
    // the next 1. The const_cast is there because the list holds handles to non-const objects.
    impl->externals.emplace_back(const_cast<GameObject*>(object));
    return Json{{"external", impl->externals.size() - 1}};
}

// ------------------------------------------------------------------ codec helpers

namespace codec {

// The wording is meant to follow "got " in an error message. Signed and unsigned integers both end
// up in the default case.
std::string Describe(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::number_float:
            return "a fractional number";
        default:
            return "a number";
    }
}

float ReadFloat(const Json& value, LoadContext& context) {
    if (!value.is_number()) {
        context.Fail("expected a number, got " + Describe(value));
    }
    // Checked as a double because a Json value set from code can hold NaN or infinity, even though
    // JSON text has no way to write them.
    const double number = value.get<double>();
    if (!std::isfinite(number)) {
        context.Fail("expected a finite number");
    }
    return static_cast<float>(number);
}

// Reads a whole number in the inclusive range low to high. A value such as 3.0 is stored as a
// fractional number and is rejected. The bound high must not be negative, since it is converted to
// unsigned for the first comparison.
long long ReadInteger(const Json& value, long long low, long long high, LoadContext& context) {
    if (!value.is_number_integer()) {
        context.Fail("expected a whole number, got " + Describe(value));
    }
    // Values above the signed range have to be caught before the conversion below.
    // 18446744073709551615 would turn into -1 there and could then pass a range that includes
    // negative numbers.
    if (value.is_number_unsigned() &&
        value.get<unsigned long long>() > static_cast<unsigned long long>(high)) {
        context.Fail("number out of range");
    }
    const long long number = value.get<long long>();
    if (number < low || number > high) {
        context.Fail("number out of range");
    }
    return number;
}

// Fills out from an array of exactly count numbers, or of alternative numbers when that is not
// zero. The return value tells the caller which form was used: with count 4 and alternative 3, a
// three-element array writes out[0] to out[2] and returns 3. The buffer must have room for the
// larger of the two.
size_t ReadFloats(const Json& value, float* out, size_t count, size_t alternative,
                  LoadContext& context) {
    const bool sizeFits =
        value.is_array() && (value.size() == count || (alternative && value.size() == alternative));
    if (!sizeFits) {
        std::string expected = "an array of " + std::to_string(count);
        if (alternative) {
            expected += " or " + std::to_string(alternative);
        }
        context.Fail("expected " + expected + " numbers, got " + Describe(value) +
                     (value.is_array() ? " of " + std::to_string(value.size()) : ""));
    }
    for (size_t i = 0; i < value.size(); ++i) {
        out[i] = ReadFloat(value[i], context);
    }
    return value.size();
}

// Checks the form of a reference now and queues the lookup for later, because the target may be
// described further down in the same data. The assign callback receives the resolved object and
// the component name, empty if none was given, and returns false when the object has no suitable
// component. Whatever assign captures must stay valid until the deferred steps have run.
void ReadReference(const Json& value, LoadContext& context,
                   std::function<bool(GameObject&, std::string_view component)> assign) {
    std::string reference;
    const GameObject* external = nullptr;
    // The object form is what ReferenceTo produces for targets outside a copied subtree. Without
    // an externals list it falls through to the last branch and is reported as a wrong type.
    if (value.is_object() && value.contains("external") && context.impl->externals) {
        const size_t index = value["external"].get<size_t>();
        if (index < context.impl->externals->size()) {
            // The handle gives null once its object has been destroyed, which is reported just
            // below.
            external = (*context.impl->externals)[index].get();
        }
        reference = value.value("component", std::string());
        if (!external) {
            context.Fail("the object this copy refers to no longer exists");
        }
    } else if (value.is_string()) {
        reference = value.get<std::string>();
    } else {
        context.Fail("expected a reference (\"#id\" or \"/Root/Child\"), got " + Describe(value));
    }
    // Resolve once every object of the file exists; errors still name this field.
    LoadContext where = context;
    // The context is copied because the original's objectPath and field move on to other objects
    // before this step runs. The copy still points to the same Impl, so it sees ids and roots
    // added later.
    context.Defer([where, reference, external, assign = std::move(assign)]() mutable {
        std::string_view objectPart = reference;
        std::string_view componentPart;
        GameObject* target = const_cast<GameObject*>(external);
        if (!target) {
            // In "#4:Light" the part before the colon names the object and the part after it the
            // component. For an external target the object is already known, so the whole text is
            // the component name.
            const size_t colon = objectPart.find(':');
            if (colon != std::string_view::npos) {
                componentPart = objectPart.substr(colon + 1);
                objectPart = objectPart.substr(0, colon);
            }
            target = where.ResolveObject(objectPart);
        } else {
            componentPart = reference;
        }
        if (!target) {
            where.Fail("dangling reference \"" + reference + "\"");
        }
        if (!assign(*target, componentPart)) {
            where.Fail("\"" + reference + "\" has no component of the expected type");
        }
    });
}

// Extends the field name in error messages for the length of a scope, for instance from
// "Button.onClick" to "Button.onClick[2]". Only the old length is stored, so code inside the scope
// may append to the field but must not shorten it. Scopes can be nested.
FieldScope::FieldScope(LoadContext& context, const std::string& suffix)
    : context_(context), length_(context.field.size()) {
    context_.field += suffix;
}

// Also runs while an error from Fail is unwinding, but by then the message already contains the
// suffix.
FieldScope::~FieldScope() {
    context_.field.resize(length_);
}

// Needs a non-null component. An object inside the saved set gives "#4:Light"; one outside it
// keeps the object form with the type name added under "component". ReadReference accepts both
// shapes.
Json ComponentReference(SaveContext& context, const Component* component) {
    Json object = context.ReferenceTo(&component->gameObject());
    if (object.is_string()) {
        return object.get<std::string>() + ":" + component->type().name;
    }
    object["component"] = component->type().name;
    return object;
}

Transform* TransformOf(GameObject& object) {
    return &object.transform();
}
const GameObject* ObjectOf(const Component* component) {
    return &component->gameObject();
}

const TypeInfo* ComponentTypeNamed(std::string_view name) {
    return TypeRegistry::Find(name);
}

Component* FindComponentOf(GameObject& object, const TypeInfo& type) {
    return object.GetComponent(type);
}

}  // namespace codec

// A whole number is taken as the raw 32-bit mask, while an array lists single layers by name or
// index, so 3 and [3] do not mean the same thing.
void FieldCodec<LayerMask>::Read(const Json& value, LayerMask& out, LoadContext& context) {
    if (value.is_number_integer()) {
        out = LayerMask(static_cast<uint32_t>(
            codec::ReadInteger(value, 0, std::numeric_limits<uint32_t>::max(), context)));
        return;
    }
    if (!value.is_array()) {
        context.Fail("expected a layer mask (a number or an array of layers), got " +
                     codec::Describe(value));
    }
    LayerMask mask;
    for (const Json& entry : value) {
        // An entry that is neither a string nor a whole number leaves -1 here and is reported
        // together with unknown names.
        int layer = -1;
        if (entry.is_string()) {
            layer = Layers::NameToLayer(entry.get<std::string>());
        } else if (entry.is_number_integer()) {
            layer = static_cast<int>(codec::ReadInteger(entry, 0, Layers::kCount - 1, context));
        }
        if (layer < 0) {
            context.Fail("unknown layer " + entry.dump());
        }
        mask = mask | LayerMask::Of(layer);
    }
    // Assigned only after the whole array has been accepted, so a bad entry leaves the old mask in
    // place.
    out = mask;
}

void FieldCodec<Argument>::Read(const Json& value, Argument& out, LoadContext& context) {
    if (value.is_null()) {
        out = std::monostate{};
    } else if (value.is_boolean()) {
        out = value.get<bool>();
    } else if (value.is_number_integer()) {
        out = static_cast<int>(codec::ReadInteger(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max(), context));
    } else if (value.is_number()) {
        out = codec::ReadFloat(value, context);
    } else if (value.is_string()) {
        out = value.get<std::string>();
    } else {
        context.Fail("expected an argument (number, string or boolean), got " +
                     codec::Describe(value));
    }
}

// Writes the held alternative as the matching JSON type, and the empty one as null. A float of 2
// is printed as 2.0, so reading it back gives a float and not an int.
Json FieldCodec<Argument>::Write(const Argument& argument, SaveContext&) {
    return std::visit(
        [](const auto& value) -> Json {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::monostate>) {
                return nullptr;
            } else {
                return value;
            }
        },
        argument);
}

void FieldCodec<Event>::Read(const Json& value, Event& out, LoadContext& context) {
    if (!value.is_array()) {
        context.Fail("expected an array of event bindings, got " + codec::Describe(value));
    }
    out.bindings().clear();
    // Sized once, before the loop, because each deferred step below keeps a reference to its
    // element. Adding or removing bindings before those steps have run would leave the references
    // dangling.
    out.bindings().resize(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        codec::FieldScope scope(context, "[" + std::to_string(i) + "]");
        const Json& entry = value[i];
        if (!entry.is_object() || !entry.contains("target") || !entry.contains("operation") ||
            !entry["operation"].is_string()) {
            context.Fail("expected {\"target\": reference, \"operation\": name}");
        }
        Event::Binding& binding = out.bindings()[i];
        binding.operation = entry["operation"].get<std::string>();
        if (entry.contains("argument")) {
            FieldCodec<Argument>::Read(entry["argument"], binding.argument, context);
        }
        const std::string operation = binding.operation;
        // With "#4:Door" the named component type is looked up on the object. With plain "#4" the
        // first component whose type knows the operation is taken. In both cases the operation
        // must exist on the chosen type, otherwise the reference fails to load.
        codec::ReadReference(entry["target"], context,
                             [&binding, operation](GameObject& object, std::string_view type) {
                                 Component* target = nullptr;
                                 if (!type.empty()) {
                                     if (const TypeInfo* named = TypeRegistry::Find(type)) {
                                         target = object.GetComponent(*named);
                                     }
                                 } else {
                                     for (Component* component : object.components()) {
                                         if (component->type().FindOperation(operation)) {
                                             target = component;
                                             break;
                                         }
                                     }
                                 }
                                 if (!target || !target->type().FindOperation(operation)) {
                                     return false;
                                 }
                                 binding.target = Handle<Component>(target);
                                 return true;
                             });
    }
}

Json FieldCodec<Event>::Write(const Event& event, SaveContext& context) {
    Json array = Json::array();
    for (const Event::Binding& binding : event.bindings()) {
        Json entry{{"operation", binding.operation}};
        const Component* target = binding.target.get();
        entry["target"] = target ? codec::ComponentReference(context, target) : Json(nullptr);
        // Leaving the key out is enough to keep an empty argument, since Read starts from newly
        // made bindings and changes the argument only when the key is present.
        if (!std::holds_alternative<std::monostate>(binding.argument)) {
            entry["argument"] = FieldCodec<Argument>::Write(binding.argument, context);
        }
        array.push_back(std::move(entry));
    }
    return array;
}

// ------------------------------------------------------------------ files

namespace {

// A static inside a function is created on first use, so the root can be set or read during static
// initialization elsewhere. Until SetDataRoot is called, paths are relative to the working
// directory.
std::string& DataRootStorage() {
    static std::string root = ".";
    return root;
}

// Only plain relative paths inside the data folder are opened: no absolute paths, no "..".
bool ResolveDataPath(const std::string& relative, std::filesystem::path& resolved,
                     std::string& problem) {
    const std::filesystem::path path(relative);
    // has_root_name covers Windows paths such as "C:file", which name a drive but do not count as
    // absolute.
    if (relative.empty() || path.is_absolute() || path.has_root_name()) {
        problem = "only paths relative to the data folder are allowed";
        return false;
    }
    // Compares whole path parts, so "a/../b" is refused while a file called "a..b" is accepted.
    for (const auto& part : path) {
        if (part == "..") {
            problem = "paths may not leave the data folder";
            return false;
        }
    }
    resolved = std::filesystem::path(DataRootStorage()) / path;
    return true;
}

// Reports failure through problem instead of throwing, because callers add different context:
// LoadFile and FromFile log it, and the template codec passes it to Fail.
bool ReadJsonFile(const std::string& relative, Json& out, std::string& problem) {
    std::filesystem::path path;
    if (!ResolveDataPath(relative, path, problem)) {
        return false;
    }
    std::ifstream stream(path);
    if (!stream) {
        problem = "cannot open the file";
        return false;
    }
    try {
        out = Json::parse(stream);
    } catch (const Json::parse_error& error) {
        problem = std::string("malformed JSON: ") + error.what();
        return false;
    }
    return true;
}

// BuildObject rejects keys that are not listed here, so a misspelled key is an error instead of
// being ignored. A new object key has to be added here as well as to the code that reads it.
const std::set<std::string, std::less<>> kObjectKeys = {
    "name",     "id",    "tag",        "layer",    "active",  "position",
    "rotation", "scale", "components", "children", "template"};

// Holds the state of one build: the scene, the context for error messages, and the ids, roots and
// deferred steps. Each instantiated template gets its own Builder, so ids do not clash between
// copies and a "#id" cannot reach across a template boundary.
class Builder {
  public:
    Builder(Scene& scene, std::string file, const std::vector<Handle<GameObject>>* externals)
        : scene_(scene) {
        context_.file = std::move(file);
        impl_.scene = &scene;
        impl_.externals = externals;
        // Points into this same object, so a Builder must not be copied or moved after
        // construction.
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

    // Builds one object in a fixed order: check keys, create, apply its own settings, add
    // components, then build children. An object is therefore complete, apart from its references
    // and active flag, before its children are created under it.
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
            // Children are not recorded, since they are reached through their root. When a
            // template is built under an existing parent the list stays empty, and ResolveObject
            // then looks up paths in the running scene.
            impl_.roots.push_back(&object);
        }
        ApplyObjectKeys(description, object);
        // Building children overwrites objectPath with their own paths, so it is kept here and
        // restored before "active" is read.
        const std::string path = context_.objectPath;
        if (description.contains("components")) {
            BuildComponents(description["components"], object);
        }
        if (description.contains("children")) {
            BuildObjects(description["children"], &object.transform(), path);
        }
        context_.objectPath = path;
        // Applied after components and children, so SetActive is called when the subtree below is
        // already in place.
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
    // With a "template" key the object starts as a full copy of that template, and the other keys
    // are then applied on top. Pose, tag and layer replace the copied values, whereas components
    // and children are added to those it already has. The copy is named after this description,
    // "GameObject" if it gives no name.
    GameObject& CreateObject(const Json& description, const std::string& name, Transform* parent) {
        if (!description.contains("template")) {
            return scene_.CreateObject(name, parent);
        }
        context_.field = "template";
        std::shared_ptr<Template> nested;
        FieldCodec<std::shared_ptr<Template>>::Read(description["template"], nested, context_);
        // Runs a complete build of its own, including its references, before the outer object
        // continues. If it fails it has logged the details itself, and the outer build then fails
        // too.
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
            // emplace refuses an existing key, which is how a duplicate id is noticed; a second
            // object must not silently take over references meant for the first.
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

    // Leaves the transform untouched when the key is missing, so a template's own pose survives
    // unless the description overrides that part.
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
            // Names the entry by position until its type is known; ReadComponentFields then
            // switches to names such as "Light.range".
            context_.field = "components[" + std::to_string(i) + "]";
            if (!description.is_object() || !description.contains("type") ||
                !description["type"].is_string()) {
                context_.Fail("a component needs a \"type\"");
            }
            const std::string typeName = description["type"].get<std::string>();
            const TypeInfo* type = TypeRegistry::Find(typeName);
            // A registered type without a create function cannot be added from a file and is
            // reported like an unknown one.
            if (!type || !type->create) {
                context_.Fail("unknown component type \"" + typeName + "\"");
            }
            // Fields are read into the component after it has been attached. Creation calls are
            // still held at this point, so they do not run on default values.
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
            // "enabled" is handled here and not looked up among the registered fields, so a field
            // registered under that name would not be reached.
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
            // The field may be declared by a base type. FindField reports that type in owner, and
            // its fromComponent gives the pointer that the field's read function expects.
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
    // Must come before the first object is created; the matching EndDeferredCreation is called in
    // the success path and in both error paths.
    scene.BeginDeferredCreation();
    try {
        build();
        // Belongs inside the try block, since a dangling reference must undo the build in the same
        // way as a bad field.
        builder.ResolveReferences();
    } catch (const SceneFileError& error) {
        Log::Error(std::string("scene file error: ") + error.what());
        for (GameObject* root : builder.roots()) {
            // Done before the deferral ends, while the creation calls of these half-built objects
            // are still held.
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
        // The whole key must be a number: for "8x" parsing stops at the x, end does not point to
        // the terminator, and the entry is rejected.
        if (*end != '\0' || layer < 0 || layer >= Layers::kCount || !value.is_string()) {
            context.Fail("bad layer entry \"" + key + "\"");
        }
        Layers::SetName(static_cast<int>(layer), value.get<std::string>());
    }
    context.field.clear();
}

// Writes one object and its subtree; ids are the objects' indices in `ids`.
Json SaveObject(const GameObject& object, SaveContext& context, bool root) {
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
    // A root is saved without its parent, so its world pose is used. A root at local (1, 0, 0)
    // under an unrotated, unscaled parent at (10, 0, 0) is saved at (11, 0, 0). Children keep
    // local values because their parent is saved with them.
    const Vector3 position = root ? transform.position() : transform.localPosition();
    const Quaternion rotation = root ? transform.rotation() : transform.localRotation();
    description["position"] = FieldCodec<Vector3>::Write(position, context);
    description["rotation"] = FieldCodec<Quaternion>::Write(rotation, context);
    description["scale"] = FieldCodec<Vector3>::Write(transform.localScale(), context);
    Json components = Json::array();
    for (Component* component : object.components()) {
        // The transform is a component too, but it is already covered by the position, rotation
        // and scale keys.
        if (component == &object.transform()) {
            continue;
        }
        Json entry = Json::object();
        const TypeInfo& type = component->type();
        // Each type lists only the fields it declares itself, so the chain of base types is walked
        // to collect inherited ones. fromComponent has to come from the same level as the field.
        for (const TypeInfo* level = &type; level; level = level->base) {
            for (const FieldInfo& field : level->fields) {
                entry[field.name] = field.write(level->fromComponent(component), context);
            }
        }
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

// Gives out ids in depth-first order, parent before children. For roots A, with child B, and C the
// ids are A 0, B 1 and C 2.
void NumberSubtree(const GameObject& object, SaveContext& context) {
    const int id = static_cast<int>(context.impl->ids.size());
    context.impl->ids.emplace(&object, id);
    const Transform& transform = object.transform();
    for (int i = 0; i < transform.childCount(); ++i) {
        NumberSubtree(transform.GetChild(i)->gameObject(), context);
    }
}

}  // namespace

namespace SceneFile {

void SetDataRoot(std::string folder) {
    DataRootStorage() = std::move(folder);
}
const std::string& DataRoot() {
    return DataRootStorage();
}

// Adds the described objects to the scene without removing existing ones. Returns false after
// logging if anything in the description is wrong.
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
        // Layer names are set before objects are built, so objects and masks in the same file can
        // already use them.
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

Json Save(const std::vector<GameObject*>& roots) {
    SaveContext context;
    SaveContext::Impl impl;
    context.impl = &impl;
    // All roots are numbered before the first is written. Otherwise a reference from an early root
    // to a later one would not be found and would be written as external.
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

// ------------------------------------------------------------------ templates

std::shared_ptr<Template> Template::FromJson(const Json& description, std::string sourceName) {
    if (!description.is_object()) {
        Log::Error("scene file error: " + sourceName + ": a template is one object description");
        return nullptr;
    }
    auto created = std::make_shared<Template>();
    created->description_ = description;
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

// Copies an object by saving it to JSON. References within the subtree become ids, so each copy
// points to its own parts, while references to objects outside keep pointing to the same objects
// through the handles.
std::shared_ptr<Template> Template::FromObject(const GameObject& original) {
    SaveContext context;
    SaveContext::Impl impl;
    context.impl = &impl;
    NumberSubtree(original, context);
    auto created = std::make_shared<Template>();
    created->description_ = SaveObject(original, context, true);
    created->sourceName_ = "copy of " + original.transform().Path();
    // Taken over after SaveObject has filled the list; the indices in description_ refer to this
    // exact order.
    created->externals_ = std::move(impl.externals);
    return created;
}

GameObject* Template::Instantiate(Scene& scene, Transform* parent) const {
    Builder builder(scene, sourceName_, &externals_);
    GameObject* created = nullptr;
    const bool built = BuildGuarded(scene, builder, [&] {
        created = &builder.BuildObject(description_, parent, parent ? parent->Path() : "");
    });
    // If resolving references fails, created has been set but its object may already be destroyed,
    // so the result of the build decides what is returned.
    return built ? created : nullptr;
}

GameObject* Template::Instantiate(Scene& scene, const Vector3& position, const Quaternion& rotation,
                                  Transform* parent) const {
    Builder builder(scene, sourceName_, &externals_);
    GameObject* created = nullptr;
    const bool built = BuildGuarded(scene, builder, [&] {
        created = &builder.BuildObject(description_, parent, parent ? parent->Path() : "");
        // The pose is set before creation calls run, so they see the final position.
        created->transform().SetPositionAndRotation(position, rotation);
    });
    return built ? created : nullptr;
}

GameObject* Instantiate(const GameObject& original, const Vector3& position,
                        const Quaternion& rotation, Transform* parent) {
    // The temporary template lives until the end of this statement, long enough for the build to
    // use its handles. The result is null if the build failed.
    return Template::FromObject(original)->Instantiate(original.scene(), position, rotation,
                                                       parent);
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
    // The library is asked first so that fields naming the same path share one template and the
    // file is parsed once.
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

Json FieldCodec<std::shared_ptr<Template>>::Write(const std::shared_ptr<Template>& asset,
                                                  SaveContext&) {
    if (!asset) {
        return nullptr;
    }
    // A template that is not in the library has no name there, so its source name is written
    // instead.
    const std::string name = AssetLibrary<Template>::NameOf(asset.get());
    return name.empty() ? Json(asset->sourceName()) : Json(name);
}

// ------------------------------------------------------------------ inspector access

Json ReadFields(Component& component) {
    SaveContext context;
    SaveContext::Impl impl;
    context.impl = &impl;
    Json fields = Json::object();
    for (const TypeInfo* level = &component.type(); level; level = level->base) {
        for (const FieldInfo& field : level->fields) {
            fields[field.name] = field.write(level->fromComponent(&component), context);
        }
    }
    return fields;
}

// Uses the same codecs as file loading, but with an empty id table and no roots. References must
// therefore be paths such as "/Root/Child", looked up in the component's scene; "#id" is reported
// as dangling. The error text is set only when the result is false.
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
        // The scene already exists, so queued references can be resolved right after the read.
        // They stay inside the try block because a failed lookup throws as well.
        for (auto& step : impl.deferred) {
            step();
        }
    } catch (const SceneFileError& failure) {
        error = failure.what();
        return false;
    }
    return true;
}

}  // namespace engine
