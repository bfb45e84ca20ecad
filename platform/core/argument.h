#pragma once
#include <string>
#include <variant>

namespace engine {

// The optional argument of an operation called by name (messages, scheduled calls, animation
// events, configured events). Empty when the caller passes none.
using Argument = std::variant<std::monostate, bool, int, float, std::string>;

// Converts an argument to the parameter type an operation declares; an empty or mismatched
// argument gives the type's default value, numbers convert between int and float.
template <class A>
A ArgumentAs(const Argument& argument) {
    using V = std::remove_cvref_t<A>;
    if (const V* value = std::get_if<V>(&argument)) {
        return *value;
    }
    if constexpr (std::is_same_v<V, float>) {
        if (const int* value = std::get_if<int>(&argument)) {
            return static_cast<float>(*value);
        }
    } else if constexpr (std::is_same_v<V, int>) {
        if (const float* value = std::get_if<float>(&argument)) {
            return static_cast<int>(*value);
        }
    }
    return V{};
}

}  // namespace engine
