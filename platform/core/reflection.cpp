/*
 * Looks up fields and operations by name along a type's chain of bases, and keeps the table from
 * type names to type descriptions. Searches start at the most derived type, so its entry hides one
 * of the same name in a base.
 */
#include "platform/core/reflection.h"

#include <map>

#include "platform/core/log.h"

namespace engine {

const FieldInfo* TypeInfo::FindField(std::string_view fieldName, const TypeInfo** owner) const {
    for (const TypeInfo* level = this; level; level = level->base) {
        for (const FieldInfo& field : level->fields) {
            if (field.name == fieldName) {
                if (owner) {
                    *owner = level;
                }
                return &field;
            }
        }
    }
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view operationName,
                                             const TypeInfo** owner) const {
    for (const TypeInfo* level = this; level; level = level->base) {
        for (const OperationInfo& operation : level->operations) {
            if (operation.name == operationName) {
                if (owner) {
                    *owner = level;
                }
                return &operation;
            }
        }
    }
    return nullptr;
}

// Types are compared by address, not by name, and a type counts as being itself.
bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* level = this; level; level = level->base) {
        if (level == &other) {
            return true;
        }
    }
    return false;
}

bool TypeInfo::Call(Component& component, std::string_view operationName,
                    const Argument& argument) const {
    const TypeInfo* owner = nullptr;
    const OperationInfo* operation = FindOperation(operationName, &owner);
    if (!operation) {
        return false;
    }
    // The operation casts its untyped pointer to the type that declared it, so the conversion must
    // come from `owner`, which may be a base of this type.
    operation->call(owner->fromComponent(&component), argument);
    return true;
}

namespace TypeRegistry {
namespace {
// The transparent comparison lets Find search with a string_view without building a string.
std::map<std::string, const TypeInfo*, std::less<>>& Types() {
    static std::map<std::string, const TypeInfo*, std::less<>> types;
    return types;
}
}  // namespace

// Only the address is stored, so `info` must outlive the registry. Registering the same object
// again is silent; on a name clash the first one stays.
void Register(const TypeInfo& info) {
    auto [it, inserted] = Types().emplace(info.name, &info);
    if (!inserted && it->second != &info) {
        Log::Error("two component types share the name " + info.name);
    }
}

const TypeInfo* Find(std::string_view name) {
    auto it = Types().find(name);
    return it == Types().end() ? nullptr : it->second;
}

// The result is ordered by name, as the map is.
std::vector<const TypeInfo*> All() {
    std::vector<const TypeInfo*> all;
    for (const auto& [name, info] : Types()) {
        all.push_back(info);
    }
    return all;
}

}  // namespace TypeRegistry
}  // namespace engine
