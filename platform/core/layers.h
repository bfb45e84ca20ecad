#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// A set of the 32 collision layers, one bit per layer.
struct LayerMask {
    uint32_t value = 0;

    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t bits) : value(bits) {}
    static constexpr LayerMask All() { return LayerMask(0xFFFFFFFFu); }
    static constexpr LayerMask None() { return LayerMask(0u); }
    static constexpr LayerMask Of(int layer) {
        return layer >= 0 && layer < 32 ? LayerMask(1u << layer) : LayerMask();
    }
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < 32 && (value & (1u << layer)) != 0;
    }
    constexpr bool empty() const { return value == 0; }
    constexpr LayerMask operator|(LayerMask other) const { return LayerMask(value | other.value); }
    constexpr LayerMask operator&(LayerMask other) const { return LayerMask(value & other.value); }
    constexpr LayerMask operator~() const { return LayerMask(~value); }
    constexpr bool operator==(const LayerMask&) const = default;
};

// The names of the 32 layers. Layers 0 to 5 have fixed default names ("Default",
// "TransparentFX", "Ignore Raycast", "", "Water", "UI"); the others are named by the game.
namespace Layers {
constexpr int kCount = 32;
const std::string& Name(int layer);  // empty for unnamed or out-of-range layers
void SetName(int layer, std::string name);
// The layer with that name, or -1.
int NameToLayer(std::string_view name);
// A mask of the named layers; unknown names are skipped.
LayerMask Mask(std::initializer_list<std::string_view> names);
}  // namespace Layers

}  // namespace engine
