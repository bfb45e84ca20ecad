/*
 * Holds the non-template half of the JSON field codecs: checked readers for numbers and float
 * arrays, reference handling, and the codecs for LayerMask, Argument and Event. The readers report
 * bad input through context.Fail and rely on it not returning, since the lines after a failed
 * check use the value as if it had passed. References are read in two phases: ReadReference parses
 * the value at once but defers finding the object, then passes it to the caller's assign function,
 * which stores the handle.
 */
#include "platform/core/field_codecs.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/scene_file_internal.h"

namespace engine {

namespace codec {

// Fractional numbers get their own wording so that 2.5 in an integer field reads "expected a whole
// number, got a fractional number".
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
    const double number = value.get<double>();
    if (!std::isfinite(number)) {
        context.Fail("expected a finite number");
    }
    // Checked before narrowing, because converting a double beyond float's range is undefined;
    // 1e39 stops here.
    if (std::abs(number) > std::numeric_limits<float>::max()) {
        context.Fail("number out of range");
    }
    return static_cast<float>(number);
}

long long ReadInteger(const Json& value, long long low, long long high, LoadContext& context) {
    if (!value.is_number_integer()) {
        context.Fail("expected a whole number, got " + Describe(value));
    }
    // An unsigned value above the signed range would turn negative in get<long long>():
    // 18446744073709551615 would become -1 and pass a range that includes -1. The cast of `high`
    // needs it to be at least 0.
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

// `out` needs room for the larger of the two sizes. With count 4 and alternative 3, an array of 3
// leaves out[3] as the caller set it, which lets callers supply a default. A failure midway leaves
// the earlier elements already written.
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

void ReadReference(const Json& value, LoadContext& context,
                   std::function<bool(GameObject&, std::string_view component)> assign) {
    std::string reference;
    const GameObject* external = nullptr;
    // An object outside the copied set is named by its index in the externals list, with the
    // component name as a separate member. This form counts only when the context has such a list;
    // otherwise an object value ends in the "expected a reference" failure.
    if (value.is_object() && value.contains("external") && context.impl->externals) {
        const Json& index = value["external"];
        if (index.is_number_unsigned() && index.get<size_t>() < context.impl->externals->size()) {
            external = (*context.impl->externals)[index.get<size_t>()].get();
        }
        if (value.contains("component") && value["component"].is_string()) {
            reference = value["component"].get<std::string>();
        }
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
    // Captured by value since this call has returned by the time the callback runs, and the copied
    // context keeps the field path that FieldScope will have trimmed from the original. Whatever
    // `assign` itself points to must still be in place then.
    context.Defer([where, reference, external, assign = std::move(assign)]() mutable {
        std::string_view objectPart = reference;
        std::string_view componentPart;
        GameObject* target = const_cast<GameObject*>(external);
        if (!target) {
            // "#12:Door" gives object "#12" and component "Door"; without a colon the component
            // part stays empty, and `assign` decides what that means.
            const size_t colon = objectPart.find(':');
            if (colon != std::string_view::npos) {
                componentPart = objectPart.substr(colon + 1);
                objectPart = objectPart.substr(0, colon);
            }
            target = where.ResolveObject(objectPart);
        } else {
            // For an external object `reference` holds just the component name, so there is
            // nothing to split.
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

// Scopes must nest, since the destructor cuts the path back to the length seen here: "doors"
// becomes "doors[2]" and then 5 characters again, also when an exception leaves the scope.
FieldScope::FieldScope(LoadContext& context, const std::string& suffix)
    : context_(context), length_(context.field.size()) {
    context_.field += suffix;
}

FieldScope::~FieldScope() {
    context_.field.resize(length_);
}

// Adds the component's type in whichever form ReferenceTo chose: after a colon in a string, or as
// a "component" member of an object. ReadReference knows both forms. `component` must not be null.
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

void FieldCodec<LayerMask>::Read(const Json& value, LayerMask& out, LoadContext& context) {
    // The same digit means different things in the two forms: a bare 5 is a bit set with bits 0
    // and 2, while [5] names layer 5.
    if (value.is_number_integer()) {
        out = LayerMask(static_cast<uint32_t>(
            codec::ReadInteger(value, 0, std::numeric_limits<uint32_t>::max(), context)));
        return;
    }
    if (!value.is_array()) {
        context.Fail("expected a layer mask (a number or an array of layers), got " +
                     codec::Describe(value));
    }
    // Collected apart from `out`, which keeps its old mask if an entry fails.
    LayerMask mask;
    for (const Json& entry : value) {
        // Stays -1 for entries of any other kind, so the check below rejects them along with
        // unknown names.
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
    out = mask;
}

void FieldCodec<Argument>::Read(const Json& value, Argument& out, LoadContext& context) {
    if (value.is_null()) {
        out = std::monostate{};
    } else if (value.is_boolean()) {
        out = value.get<bool>();
    } else if (value.is_number_integer()) {
        // Tested before is_number(), which is true for integers too: 3 is stored as an int and 3.0
        // as a float.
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

Json FieldCodec<Argument>::Write(const Argument& argument, SaveContext&) {
    return std::visit(
        [](const auto& value) -> Json {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::monostate>) {
                // Null is the form that Read turns back into the empty argument.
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
    // Sized once up front: the deferred callbacks below keep a reference to their binding, and
    // growing the vector later could move the elements.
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
        codec::ReadReference(entry["target"], context,
                             [&binding, operation](GameObject& object, std::string_view type) {
                                 Component* target = nullptr;
                                 // A named type picks that component; without one, the first
                                 // component whose type has the operation is taken.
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
                                 // A named component may exist yet lack the operation, and an
                                 // unknown type name leaves `target` null; both become a load
                                 // error through ReadReference.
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
        // Left out when empty, since Read keeps a new binding's default argument if the member is
        // absent.
        if (!std::holds_alternative<std::monostate>(binding.argument)) {
            entry["argument"] = FieldCodec<Argument>::Write(binding.argument, context);
        }
        array.push_back(std::move(entry));
    }
    return array;
}

}  // namespace engine
