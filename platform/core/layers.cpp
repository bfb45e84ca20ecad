/*
 * Keeps one process-wide table of layer names, indexed by layer number, and searches it to turn
 * names back into numbers and masks.
 */
#include "platform/core/layers.h"

#include <array>

namespace engine::Layers {
namespace {
std::array<std::string, kCount>& Names() {
    static std::array<std::string, kCount> names = {"Default", "TransparentFX", "Ignore Raycast",
                                                    "",        "Water",         "UI"};
    return names;
}
}  // namespace

const std::string& Name(int layer) {
    static const std::string none;
    return layer >= 0 && layer < kCount ? Names()[layer] : none;
}

void SetName(int layer, std::string name) {
    if (layer >= 0 && layer < kCount) {
        Names()[layer] = std::move(name);
    }
}

int NameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings, so an empty name would otherwise match layer 3 by
    // default.
    if (name.empty()) {
        return -1;
    }
    for (int layer = 0; layer < kCount; ++layer) {
        if (Names()[layer] == name) {
            return layer;
        }
    }
    return -1;
}

LayerMask Mask(std::initializer_list<std::string_view> names) {
    LayerMask mask;
    for (std::string_view name : names) {
        // An unknown name gives -1, which Of turns into an empty mask, so no bit is added.
        mask = mask | LayerMask::Of(NameToLayer(name));
    }
    return mask;
}

}  // namespace engine::Layers
