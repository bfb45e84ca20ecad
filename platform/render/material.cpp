/*
 * Implements a material as three name-keyed maps for colours, floats and texture slots, plus a
 * creator and a by-name registry entry. Reads go through find and fall back to a default, so
 * asking for an unset name adds nothing to the maps. Writes of numbers first pass a finite check;
 * a refused value is logged and the old one stays. A texture shares one slot with its scale and
 * offset, so these three can be set in any order.
 */
#include "platform/render/material.h"

#include <cmath>

#include "platform/core/assets.h"
#include "platform/core/log.h"

namespace engine {
namespace {

// One NaN or infinite channel is enough to refuse the whole colour, so a stored colour is never
// half updated.
bool Finite(const Color& c) {
    return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}

bool Finite(const Vector2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

void Refused(std::string_view what, std::string_view property) {
    Log::Warning("material: ignored a non-finite " + std::string(what) + " for " +
                 std::string(property));
}

}  // namespace

// The main colour exists from the start, so HasProperty("_Color") is true even on a material
// nobody has configured.
Material::Material() {
    colors_["_Color"] = Color::white();
}

// The colour goes through SetColor, so a non-finite one is logged and the new material stays white
// from its constructor.
std::shared_ptr<Material> Material::Create(const Color& color, ShadingModel shading) {
    auto material = std::make_shared<Material>();
    material->SetColor(color);
    material->shading = shading;
    return material;
}

std::shared_ptr<Material> Material::Register(const std::string& name, const Color& color,
                                             ShadingModel shading, BlendMode blend) {
    // When the name is taken, the colour, shading and blend passed in are ignored and the
    // registered material comes back as it is.
    if (std::shared_ptr<Material> existing = AssetLibrary<Material>::Find(name)) {
        return existing;
    }
    std::shared_ptr<Material> material = Create(color, shading);
    material->name = name;
    material->blend = blend;
    AssetLibrary<Material>::Add(name, material);
    return material;
}

Color Material::GetColor(std::string_view property) const {
    auto it = colors_.find(property);
    return it == colors_.end() ? Color::white() : it->second;
}

void Material::SetColor(std::string_view property, const Color& color) {
    if (!Finite(color)) {
        Refused("colour", property);
        return;
    }
    // The maps compare with std::less<>, so a string_view is looked up without building a
    // std::string; one is built only when a new key is inserted.
    auto it = colors_.find(property);
    if (it == colors_.end()) {
        colors_.emplace(std::string(property), color);
    } else {
        it->second = color;
    }
}

// A texture slot counts as soon as it exists, so setting just a scale or offset makes this true
// while GetTexture still returns nullptr.
bool Material::HasProperty(std::string_view property) const {
    return colors_.count(property) || floats_.count(property) || textures_.count(property);
}

float Material::GetFloat(std::string_view property) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetFloat(std::string_view property, float value) {
    if (!std::isfinite(value)) {
        Refused("value", property);
        return;
    }
    auto it = floats_.find(property);
    if (it == floats_.end()) {
        floats_.emplace(std::string(property), value);
    } else {
        it->second = value;
    }
}

// Creates the slot on first use, with scale (1, 1) and offset (0, 0), so only the setters may call
// it; getters use FindSlot, which leaves the map alone.
Material::TextureSlot& Material::Slot(std::string_view property) {
    auto it = textures_.find(property);
    if (it == textures_.end()) {
        it = textures_.emplace(std::string(property), TextureSlot{}).first;
    }
    return it->second;
}

const Material::TextureSlot* Material::FindSlot(std::string_view property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : &it->second;
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view property) const {
    const TextureSlot* slot = FindSlot(property);
    return slot ? slot->texture : nullptr;
}

// A null texture is accepted: it removes the image but keeps the slot with its scale and offset.
void Material::SetTexture(std::string_view property, std::shared_ptr<Texture> texture) {
    Slot(property).texture = std::move(texture);
}

Vector2 Material::GetTextureScale(std::string_view property) const {
    const TextureSlot* slot = FindSlot(property);
    return slot ? slot->scale : Vector2::one();
}

Vector2 Material::GetTextureOffset(std::string_view property) const {
    const TextureSlot* slot = FindSlot(property);
    return slot ? slot->offset : Vector2::zero();
}

void Material::SetTextureScale(std::string_view property, const Vector2& scale) {
    if (!Finite(scale)) {
        Refused("texture scale", property);
        return;
    }
    Slot(property).scale = scale;
}

void Material::SetTextureOffset(std::string_view property, const Vector2& offset) {
    if (!Finite(offset)) {
        Refused("texture offset", property);
        return;
    }
    Slot(property).offset = offset;
}

}  // namespace engine
