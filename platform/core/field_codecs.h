/*
 * Maps C++ field types to JSON and back through FieldCodec specializations: a Read checks the
 * value's kind, reports a mismatch through context.Fail and stores the result, and a Write builds
 * the JSON for saving. Vectors and settings groups recurse into the codecs of their elements, with
 * codec::FieldScope extending the error path on the way. References differ: Read only queues the
 * lookup, so a Handle or an Event binding is filled in later, and its storage must not move until
 * then.
 */
#pragma once
// Scene-file codecs of the engine's value types, for the sources that define a Describe
// function or read and write scene files. Component headers include field_names.h instead,
// so the JSON library stays out of them.
#include <array>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/assets.h"
#include "platform/core/events.h"
#include "platform/core/field_names.h"
#include "platform/core/layers.h"
#include "platform/core/load_context.h"
#include "platform/core/object.h"
#include "platform/core/reflection.h"
#include "platform/math/math.h"

namespace engine {

// The codecs below only name these two types, so declarations are enough here.
class Template;
class Transform;

namespace codec {
// "a number", "a string", ... for error messages.
std::string Describe(const Json& value);
float ReadFloat(const Json& value, LoadContext& context);
long long ReadInteger(const Json& value, long long low, long long high, LoadContext& context);
// Reads `count` floats from an array of exactly that size (or of `alternative` size when
// non-zero); returns the size read.
size_t ReadFloats(const Json& value, float* out, size_t count, size_t alternative,
                  LoadContext& context);
// Reads a reference string and defers resolving it; `assign` gets the object and the
// component type name after the colon (empty when none).
void ReadReference(const Json& value, LoadContext& context,
                   std::function<bool(GameObject&, std::string_view component)> assign);
// Appends an element index or member name to the field path while reading nested values.
class FieldScope {
  public:
    FieldScope(LoadContext& context, const std::string& suffix);
    ~FieldScope();

  private:
    // Held by reference, so the context must outlive the scope.
    LoadContext& context_;
    size_t length_;
};
Json ComponentReference(SaveContext& context, const Component* component);
// This and the next three functions let the Handle codec template work with GameObject and
// Component without this header including game_object.h.
Transform* TransformOf(GameObject& object);
const GameObject* ObjectOf(const Component* component);
const TypeInfo* ComponentTypeNamed(std::string_view name);
Component* FindComponentOf(GameObject& object, const TypeInfo& type);
}  // namespace codec

template <>
struct FieldCodec<bool> {
    static void Read(const Json& value, bool& out, LoadContext& context) {
        // Numbers are not converted: 0 and 1 are refused.
        if (!value.is_boolean()) {
            context.Fail("expected true or false, got " + codec::Describe(value));
        }
        out = value.get<bool>();
    }
    static Json Write(bool value, SaveContext&) { return value; }
};

template <class V>
struct FieldCodec<V, std::enable_if_t<std::is_integral_v<V> && !std::is_same_v<V, bool>>> {
    static void Read(const Json& value, V& out, LoadContext& context) {
        // The limits come from the field's own type, so 300 in a uint8_t field fails instead of
        // wrapping to 44. ReadInteger takes signed limits, so the upper bound of a 64-bit unsigned
        // field is capped at 9223372036854775807.
        out = static_cast<V>(codec::ReadInteger(
            value, std::numeric_limits<V>::min(),
            static_cast<long long>(std::min<unsigned long long>(
                std::numeric_limits<V>::max(), std::numeric_limits<long long>::max())),
            context));
    }
    static Json Write(V value, SaveContext&) { return value; }
};

template <class V>
struct FieldCodec<V, std::enable_if_t<std::is_floating_point_v<V>>> {
    static void Read(const Json& value, V& out, LoadContext& context) {
        // Shared by all floating-point types, so a double field is also rounded to float and held
        // to float's range.
        out = static_cast<V>(codec::ReadFloat(value, context));
    }
    static Json Write(V value, SaveContext&) { return value; }
};

template <>
struct FieldCodec<std::string> {
    static void Read(const Json& value, std::string& out, LoadContext& context) {
        if (!value.is_string()) {
            context.Fail("expected a string, got " + codec::Describe(value));
        }
        out = value.get<std::string>();
    }
    static Json Write(const std::string& value, SaveContext&) { return value; }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    // A name's position is its value, so EnumNames must list the names in the order of enumerators
    // numbered from 0 without gaps: the second name reads as 1. An unknown name fails rather than
    // leaving the old value.
    static void Read(const Json& value, E& out, LoadContext& context) {
        if (value.is_string()) {
            const auto& names = EnumNames<E>::names;
            for (size_t i = 0; i < names.size(); ++i) {
                if (names[i] == value.get<std::string>()) {
                    out = static_cast<E>(i);
                    return;
                }
            }
            context.Fail("unknown value \"" + value.get<std::string>() + "\"");
        }
        // Numbers are checked against the range of int, not against the list of names, so a value
        // without a name can still be loaded.
        out = static_cast<E>(codec::ReadInteger(value, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max(), context));
    }
    static Json Write(E value, SaveContext&) {
        const auto& names = EnumNames<E>::names;
        // A negative value turns into a huge index here, so it is written as a number, like a
        // value past the last name.
        const auto index = static_cast<size_t>(value);
        if (index < names.size()) {
            return std::string(names[index]);
        }
        return static_cast<long long>(value);
    }
};

template <>
struct FieldCodec<Vector2> {
    static void Read(const Json& value, Vector2& out, LoadContext& context) {
        // ReadFloats writes through a pointer to the first member, so the struct must keep its
        // floats adjacent and in this order; the same holds for Vector3 and Vector4.
        codec::ReadFloats(value, &out.x, 2, 0, context);
    }
    static Json Write(const Vector2& v, SaveContext&) { return Json::array({v.x, v.y}); }
};

template <>
struct FieldCodec<Vector3> {
    static void Read(const Json& value, Vector3& out, LoadContext& context) {
        codec::ReadFloats(value, &out.x, 3, 0, context);
    }
    static Json Write(const Vector3& v, SaveContext&) { return Json::array({v.x, v.y, v.z}); }
};

template <>
struct FieldCodec<Vector4> {
    static void Read(const Json& value, Vector4& out, LoadContext& context) {
        codec::ReadFloats(value, &out.x, 4, 0, context);
    }
    static Json Write(const Vector4& v, SaveContext&) { return Json::array({v.x, v.y, v.z, v.w}); }
};

// Rotations: [x, y, z] Euler degrees, or [x, y, z, w] quaternion components.
template <>
struct FieldCodec<Quaternion> {
    static void Read(const Json& value, Quaternion& out, LoadContext& context) {
        float parts[4] = {0, 0, 0, 1};
        // The size read tells the two forms apart: 3 numbers are angles and parts[3] goes unused,
        // 4 are quaternion components.
        if (codec::ReadFloats(value, parts, 4, 3, context) == 3) {
            out = Quaternion::Euler(parts[0], parts[1], parts[2]);
        } else {
            // Components typed by hand or rounded need not have unit length, so they are
            // normalised.
            out = Quaternion(parts[0], parts[1], parts[2], parts[3]).normalized();
        }
    }
    // Saves four components whichever form was loaded, so a rotation given in degrees comes back
    // as a quaternion.
    static Json Write(const Quaternion& q, SaveContext&) {
        return Json::array({q.x, q.y, q.z, q.w});
    }
};

// Colours: [r, g, b] or [r, g, b, a] in 0..1.
template <>
struct FieldCodec<Color> {
    static void Read(const Json& value, Color& out, LoadContext& context) {
        // The last default is the alpha: [1, 0, 0] loads as opaque red with alpha 1. The values
        // are not clamped to 0..1.
        float parts[4] = {0, 0, 0, 1};
        codec::ReadFloats(value, parts, 4, 3, context);
        out = Color(parts[0], parts[1], parts[2], parts[3]);
    }
    static Json Write(const Color& c, SaveContext&) { return Json::array({c.r, c.g, c.b, c.a}); }
};

// Layer masks: an integer bit set, or an array of layer names and numbers.
template <>
struct FieldCodec<LayerMask> {
    static void Read(const Json& value, LayerMask& out, LoadContext& context);
    static Json Write(const LayerMask& mask, SaveContext&) { return mask.value; }
};

template <class V>
struct FieldCodec<std::vector<V>> {
    static void Read(const Json& value, std::vector<V>& out, LoadContext& context) {
        if (!value.is_array()) {
            context.Fail("expected an array, got " + codec::Describe(value));
        }
        // Clearing first makes every element start from its default instead of an old value. The
        // full size is set before any element is read because Handle and Event codecs keep
        // references to their elements for the deferred lookup, which a later resize could
        // invalidate.
        out.clear();
        out.resize(value.size());
        for (size_t i = 0; i < value.size(); ++i) {
            codec::FieldScope scope(context, "[" + std::to_string(i) + "]");
            FieldCodec<V>::Read(value[i], out[i], context);
        }
    }
    static Json Write(const std::vector<V>& values, SaveContext& context) {
        Json array = Json::array();
        for (const V& value : values) {
            array.push_back(FieldCodec<V>::Write(value, context));
        }
        return array;
    }
};

// Settings groups: an object whose members are the group's declared fields.
template <Describable G>
struct FieldCodec<G> {
    static const TypeInfo& Type() { return GroupType<G>(typeid(G).name()); }
    // Walks the members present in the file, not the declared fields, so a field the file leaves
    // out keeps the value it already had in `out`.
    static void Read(const Json& value, G& out, LoadContext& context) {
        if (!value.is_object()) {
            context.Fail("expected an object, got " + codec::Describe(value));
        }
        for (const auto& [name, member] : value.items()) {
            // Opened before the lookup so that the error path includes the unknown name.
            codec::FieldScope scope(context, "." + name);
            const FieldInfo* field = Type().FindField(name);
            if (!field) {
                context.Fail("unknown field");
            }
            field->read(&out, member, context);
        }
    }
    static Json Write(const G& group, SaveContext& context) {
        Json object = Json::object();
        // Goes through the declared fields, so a save also contains those that the loaded file
        // left out.
        for (const FieldInfo& field : Type().fields) {
            object[field.name] = field.write(&group, context);
        }
        return object;
    }
};

// References to objects and components: "#id" or "/Root/Child", with ":Type" for a
// component, or null.
template <class T>
struct FieldCodec<Handle<T>> {
    static void Read(const Json& value, Handle<T>& out, LoadContext& context) {
        // The handle is empty from here until the deferred lookup fills it, and null simply leaves
        // it so.
        out.Reset();
        if (value.is_null()) {
            return;
        }
        // The callback keeps the address of `out` and runs after Read has returned, so the object
        // holding the handle must neither move nor be destroyed before then.
        codec::ReadReference(value, context, [&out](GameObject& object, std::string_view type) {
            if constexpr (std::is_same_v<T, GameObject>) {
                out = Handle<T>(&object);
                // A component suffix makes no sense for an object handle: "#12:Door" returns false
                // here and ends in a load error. Transform handles follow the same rule.
                return type.empty();
            } else if constexpr (std::is_same_v<T, Transform>) {
                out = Handle<T>(codec::TransformOf(object));
                return type.empty();
            } else {
                Component* component = nullptr;
                // Without a suffix the handle's own type is searched for. With one, the named type
                // is used, and an unregistered name leaves `component` null.
                if (type.empty()) {
                    component = codec::FindComponentOf(object, T::StaticType());
                } else if (const TypeInfo* named = codec::ComponentTypeNamed(type)) {
                    component = codec::FindComponentOf(object, *named);
                }
                // The named type may be unrelated to the handle's type; the cast then gives null,
                // and the false result becomes the "no component of the expected type" error.
                out = Handle<T>(dynamic_cast<T*>(component));
                return static_cast<bool>(out);
            }
        });
    }
    static Json Write(const Handle<T>& handle, SaveContext& context) {
        const T* target = handle.get();
        // An empty handle is saved as null, which Read accepts.
        if (!target) {
            return nullptr;
        }
        if constexpr (std::is_same_v<T, GameObject>) {
            return context.ReferenceTo(target);
        } else if constexpr (std::is_same_v<T, Transform>) {
            return context.ReferenceTo(codec::ObjectOf(target));
        } else {
            return codec::ComponentReference(context, target);
        }
    }
};

// Assets by registered name, or null.
template <class T>
struct FieldCodec<std::shared_ptr<T>, std::enable_if_t<!std::is_same_v<T, Template>>> {
    static void Read(const Json& value, std::shared_ptr<T>& out, LoadContext& context) {
        if (value.is_null()) {
            out.reset();
            return;
        }
        if (!value.is_string()) {
            context.Fail(std::string("expected the name of a ") + AssetKind<T>::name + ", got " +
                         codec::Describe(value));
        }
        // Looked up at once, unlike object references, so the asset must already be registered
        // when the file is read. A missing name is an error and does not pass as null.
        out = AssetLibrary<T>::Find(value.get<std::string>());
        if (!out) {
            context.Fail(std::string("no ") + AssetKind<T>::name + " named \"" +
                         value.get<std::string>() + "\"");
        }
    }
    static Json Write(const std::shared_ptr<T>& asset, SaveContext&) {
        if (!asset) {
            return nullptr;
        }
        return AssetLibrary<T>::NameOf(asset.get());
    }
};

// Templates by file path under the data folder, or null.
template <>
struct FieldCodec<std::shared_ptr<Template>> {
    static void Read(const Json& value, std::shared_ptr<Template>& out, LoadContext& context);
    static Json Write(const std::shared_ptr<Template>& asset, SaveContext& context);
};

template <>
struct FieldCodec<Argument> {
    static void Read(const Json& value, Argument& out, LoadContext& context);
    static Json Write(const Argument& argument, SaveContext&);
};

// Events: [{"target": reference, "operation": name, "argument": value?}, ...].
template <>
struct FieldCodec<Event> {
    // Replaces the bindings but leaves listeners added in code alone. Targets are set only when
    // the deferred lookups run, so neither `out` nor its list of bindings may move or change size
    // before that.
    static void Read(const Json& value, Event& out, LoadContext& context);
    static Json Write(const Event& event, SaveContext& context);
};

}  // namespace engine
