#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/field_names.h"
#include "platform/math/math.h"
#include "platform/render/texture.h"

namespace engine {

// How a material's surface is shaded: lit by the scene's lights, or its colour as is.
enum class ShadingModel { Lit, Unlit };
// How a material's colour meets what is behind it.
enum class BlendMode { Opaque, Transparent, Additive };

template <>
struct EnumNames<ShadingModel> {
    static constexpr std::array<std::string_view, 2> names{"lit", "unlit"};
};
template <>
struct EnumNames<BlendMode> {
    static constexpr std::array<std::string_view, 3> names{"opaque", "transparent", "additive"};
};

// Surface settings of renderers, with named properties like a shader's: colours ("_Color"
// the main colour, "_TintColor" multiplying it, "_EmissionColor" added unlit), floats and
// textures ("_MainTex", with a scale and an offset in texture coordinates; textures repeat
// unless their wrap says otherwise). A renderer's material() is its own copy, so changing
// it changes that renderer only. Unknown names read as white, 0 or no texture.
class Material {
  public:
    Material();
    static std::shared_ptr<Material> Create(const Color& color = Color::white(),
                                            ShadingModel shading = ShadingModel::Lit);
    // A material that scene files can name: made and added to AssetLibrary<Material> under
    // `name`, unless that name is already taken (then the registered one is returned).
    static std::shared_ptr<Material> Register(const std::string& name, const Color& color,
                                              ShadingModel shading = ShadingModel::Lit,
                                              BlendMode blend = BlendMode::Opaque);

    std::string name;
    ShadingModel shading = ShadingModel::Lit;
    BlendMode blend = BlendMode::Opaque;
    // Paint lying on another surface (road markings) is drawn this many depth-buffer steps
    // nearer the camera, scaled up where the surface is seen edge-on, so the two never
    // flicker against each other at any distance; 0 for ordinary surfaces, >= 0.
    float depthOffset = 0.0f;

    Color color() const { return GetColor("_Color"); }
    void SetColor(const Color& color) { SetColor("_Color", color); }
    Color GetColor(std::string_view property) const;
    // Non-finite channels are refused (logged).
    void SetColor(std::string_view property, const Color& color);
    bool HasProperty(std::string_view property) const;

    float GetFloat(std::string_view property) const;
    void SetFloat(std::string_view property, float value);

    std::shared_ptr<Texture> GetTexture(std::string_view property) const;
    void SetTexture(std::string_view property, std::shared_ptr<Texture> texture);
    std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture> texture) { SetTexture("_MainTex", texture); }
    // Texture coordinates are uv * scale + offset. Non-finite values are refused.
    Vector2 GetTextureScale(std::string_view property) const;
    Vector2 GetTextureOffset(std::string_view property) const;
    void SetTextureScale(std::string_view property, const Vector2& scale);
    void SetTextureOffset(std::string_view property, const Vector2& offset);
    Vector2 mainTextureScale() const { return GetTextureScale("_MainTex"); }
    Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
    void SetMainTextureScale(const Vector2& scale) { SetTextureScale("_MainTex", scale); }
    void SetMainTextureOffset(const Vector2& offset) { SetTextureOffset("_MainTex", offset); }

  private:
    struct TextureSlot {
        std::shared_ptr<Texture> texture;
        Vector2 scale{1.0f, 1.0f};
        Vector2 offset{0.0f, 0.0f};
    };
    TextureSlot& Slot(std::string_view property);
    const TextureSlot* FindSlot(std::string_view property) const;

    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, TextureSlot, std::less<>> textures_;
};

template <>
struct AssetKind<Material> {
    static constexpr const char* name = "material";
};

}  // namespace engine
