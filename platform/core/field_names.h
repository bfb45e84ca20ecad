#pragma once
// What component headers declare about their field types for scene files, without the
// codecs themselves (field_codecs.h): readable names of enum values and asset kinds.
#include <array>
#include <string_view>

namespace engine {

// Optional names for an enum's values 0..N-1, so files can write "attack" instead of 2.
// Specialise with `static constexpr std::array<std::string_view, N> names{...}`.
template <class E>
struct EnumNames {
    static constexpr std::array<std::string_view, 0> names{};
};

// The kind name of an asset type in error messages; specialise with `name`.
template <class T>
struct AssetKind {
    static constexpr const char* name = "asset";
};

}  // namespace engine
