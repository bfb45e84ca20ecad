#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/argument.h"

namespace engine {

using Json = nlohmann::json;
class Component;
class LoadContext;
class SaveContext;

// How one field type is read from and written to scene files. Specialised per value type in
// platform/core/field_codecs.h, which the source defining a Describe function includes;
// modules add specialisations for their own asset types.
template <class V, class Enable = void>
struct FieldCodec {
    static_assert(sizeof(V) == 0,
                  "no scene-file codec for this field type: include platform/core/field_codecs.h "
                  "in the source that defines Describe");
};

// One serialisable field of a component or settings group. `self` points at the declaring type.
struct FieldInfo {
    std::string name;
    std::function<void(void* self, const Json& value, LoadContext& context)> read;
    std::function<Json(const void* self, SaveContext& context)> write;
};

// One operation callable by name; `self` points at the declaring type.
struct OperationInfo {
    std::string name;
    std::function<void(void* self, const Argument& argument)> call;
};

// What the engine knows of a component type or settings group: its name, base, fields and
// named operations. Built once per type from the type's Describe function.
class TypeInfo {
  public:
    std::string name;
    const TypeInfo* base = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    // Converts a component pointer to a pointer to this type (components only).
    void* (*fromComponent)(Component*) = nullptr;
    // Creates a new instance (concrete components only).
    std::unique_ptr<Component> (*create)() = nullptr;
    // The contact calls the type overrides (ContactCall bits; components only), and the C++
    // type they were found on: a subclass that declares no type of its own may override more.
    uint8_t contactCalls = 0x3F;
    // The per-frame calls the type overrides (FrameCall bits), found on the same C++ type.
    uint8_t frameCalls = 0x0F;
    const std::type_info* exactType = nullptr;

    // Searches this type and then its bases; `owner` receives the declaring type.
    const FieldInfo* FindField(std::string_view fieldName, const TypeInfo** owner = nullptr) const;
    const OperationInfo* FindOperation(std::string_view operationName,
                                       const TypeInfo** owner = nullptr) const;
    bool IsA(const TypeInfo& other) const;

    // Calls a named operation on a component of this type; false when it has none by that name.
    bool Call(Component& component, std::string_view operationName, const Argument& argument) const;
};

// Refuses a value being read into a field: throws the scene-file error naming the file, the
// object path and the field (see LoadContext::Fail).
[[noreturn]] void RefuseFieldValue(const LoadContext& context, const std::string& problem);

// The numbers a field accepts. A value outside is refused at load (and by the inspector) with
// one error line naming the file, the object and the field, and the field keeps its value.
struct FieldRange {
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
    bool lowIncluded = true;

    static FieldRange AtLeast(double low) { return {low, FieldRange().high, true}; }
    static FieldRange Above(double low) { return {low, FieldRange().high, false}; }
    static FieldRange Between(double low, double high) { return {low, high, true}; }
    // Empty when `value` lies in the range, else what is wrong with it.
    std::string Problem(double value) const;
};

// Collects the fields and operations of T inside T::Describe.
template <class T>
class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class V>
    TypeBuilder& Field(const char* name, V T::*member) {
        info_.fields.push_back(FieldInfo{
            name,
            [member](void* self, const Json& value, LoadContext& context) {
                FieldCodec<V>::Read(value, static_cast<T*>(self)->*member, context);
            },
            [member](const void* self, SaveContext& context) {
                return FieldCodec<V>::Write(static_cast<const T*>(self)->*member, context);
            }});
        return *this;
    }

    // A field whose values must pass `check`: it returns what is wrong with a value, or an
    // empty text. The value is read aside and kept only when it passes (so not for references,
    // which resolve later).
    template <class V, class Check>
    requires std::is_invocable_r_v<std::string, Check, const V&> TypeBuilder& Field(
        const char* name, V T::*member, Check check) {
        info_.fields.push_back(FieldInfo{
            name,
            [member, check](void* self, const Json& value, LoadContext& context) {
                V read = static_cast<T*>(self)->*member;
                FieldCodec<V>::Read(value, read, context);
                if (const std::string problem = check(std::as_const(read)); !problem.empty()) {
                    RefuseFieldValue(context, problem);
                }
                static_cast<T*>(self)->*member = std::move(read);
            },
            [member](const void* self, SaveContext& context) {
                return FieldCodec<V>::Write(static_cast<const T*>(self)->*member, context);
            }});
        return *this;
    }

    // A number field limited to `range`.
    template <class V>
    requires std::is_arithmetic_v<V> TypeBuilder& Field(const char* name, V T::*member,
                                                        FieldRange range) {
        return Field(name, member,
                     [range](const V& value) { return range.Problem(static_cast<double>(value)); });
    }

    TypeBuilder& Operation(const char* name, void (T::*function)()) {
        info_.operations.push_back(OperationInfo{name, [function](void* self, const Argument&) {
                                                     (static_cast<T*>(self)->*function)();
                                                 }});
        return *this;
    }

    template <class A>
    TypeBuilder& Operation(const char* name, void (T::*function)(A)) {
        info_.operations.push_back(
            OperationInfo{name, [function](void* self, const Argument& argument) {
                              (static_cast<T*>(self)->*function)(ArgumentAs<A>(argument));
                          }});
        return *this;
    }

  private:
    TypeInfo& info_;
};

template <class T>
concept Describable = requires(TypeBuilder<T>& builder) {
    T::Describe(builder);
};

// A settings group: a plain struct with a Describe function, stored inline in a component.
template <Describable T>
const TypeInfo& GroupType(const char* name) {
    static const TypeInfo info = [name] {
        TypeInfo built;
        built.name = name;
        TypeBuilder<T> builder(built);
        T::Describe(builder);
        return built;
    }();
    return info;
}

namespace detail {
template <class T>
constexpr uint8_t ContactCallsOf();
template <class T>
constexpr uint8_t FrameCallsOf();

template <class T, class Base>
TypeInfo BuildComponentType(const char* name, const TypeInfo* base) {
    TypeInfo info;
    info.name = name;
    info.base = base;
    info.fromComponent = [](Component* component) -> void* { return static_cast<T*>(component); };
    info.contactCalls = ContactCallsOf<T>();
    info.frameCalls = FrameCallsOf<T>();
    info.exactType = &typeid(T);
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        info.create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    }
    // A Describe inherited from the base takes the base's builder, so it does not match here.
    if constexpr (Describable<T>) {
        TypeBuilder<T> builder(info);
        T::Describe(builder);
    }
    return info;
}
}  // namespace detail

// Registry of component types by name, used by scene files and the debug inspector.
namespace TypeRegistry {
void Register(const TypeInfo& info);
const TypeInfo* Find(std::string_view name);
std::vector<const TypeInfo*> All();
}  // namespace TypeRegistry

template <class T>
void RegisterComponent() {
    TypeRegistry::Register(T::StaticType());
}

}  // namespace engine

// Declares a component class: its type information, its base and its virtual type accessor.
// The class may define `static void Describe(engine::TypeBuilder<Type>&)` listing its fields
// and named operations once.
#define SANDBOX_COMPONENT(Type, BaseType)                                                         \
  public:                                                                                         \
    using Super = BaseType;                                                                       \
    static const ::engine::TypeInfo& StaticType() {                                               \
        static const ::engine::TypeInfo info =                                                    \
            ::engine::detail::BuildComponentType<Type, BaseType>(#Type, &BaseType::StaticType()); \
        return info;                                                                              \
    }                                                                                             \
    const ::engine::TypeInfo& type() const override {                                             \
        return StaticType();                                                                      \
    }                                                                                             \
                                                                                                  \
  private:
