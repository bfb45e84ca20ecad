/*
 * Dresses humanoid figures by giving one shared body mesh a tiny palette texture. An outfit is a
 * row of colours, one per body region; the row becomes a strip of texels on a material registered
 * under the outfit's name, so figures in the same outfit share it. DressFigure checks for a
 * skeleton, finds or makes the skinned renderer, and hands it mesh, material, bones and bind
 * poses. Both enums serve as indices: table rows must follow the order of Outfit, and colours that
 * of BodyRegion.
 */
#include "content/humanoid_outfits.h"

#include <array>
#include <string>

#include "platform/animation/humanoid.h"
#include "platform/animation/humanoid_body.h"
#include "platform/core/assets.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/render/texture.h"

namespace content {
namespace {

using engine::Color;
using engine::Humanoid::BodyRegion;
constexpr int kRegions = static_cast<int>(BodyRegion::kRegionCount);

// Colours in BodyRegion order.
struct OutfitColours {
    // Also the key under which the material is registered, so it must be unique.
    const char* name;
    std::array<Color, kRegions> regions;
};

Color Rgb(int r, int g, int b) {
    return Color(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                 static_cast<float>(b) / 255.0f);
}

// The table is built on the first call and lives as long as the program, so the returned reference
// stays valid.
const OutfitColours& ColoursOf(Outfit outfit) {
    const Color lightSkin = Rgb(232, 184, 150);
    const Color tan = Rgb(198, 140, 100);
    const Color darkSkin = Rgb(130, 88, 62);
    const Color eyes = Rgb(30, 24, 20);
    static const std::array<OutfitColours, static_cast<size_t>(Outfit::kCount)> outfits{{
        {"Outfit Player",
         {lightSkin, Rgb(60, 38, 24), Rgb(150, 22, 36), Rgb(150, 22, 36), lightSkin,
          Rgb(40, 70, 140), Rgb(235, 235, 235), eyes, Rgb(40, 30, 25)}},
        {"Outfit Civilian",
         {tan, Rgb(25, 20, 18), Rgb(235, 235, 225), tan, tan, Rgb(120, 110, 95), Rgb(90, 60, 40),
          eyes, Rgb(90, 60, 40)}},
        {"Outfit Civilian Green",
         {darkSkin, Rgb(15, 12, 10), Rgb(90, 170, 90), darkSkin, darkSkin, Rgb(70, 70, 80),
          Rgb(240, 240, 240), eyes, Rgb(70, 70, 80)}},
        {"Outfit Civilian Yellow",
         {lightSkin, Rgb(200, 160, 70), Rgb(235, 200, 60), lightSkin, lightSkin, Rgb(60, 90, 150),
          Rgb(120, 40, 40), eyes, Rgb(60, 90, 150)}},
        {"Outfit Guard",
         {tan, Rgb(20, 18, 16), Rgb(28, 38, 80), Rgb(28, 38, 80), Rgb(25, 25, 28), Rgb(22, 28, 55),
          Rgb(15, 15, 15), eyes, Rgb(15, 15, 15)}},
        {"Outfit Melee",
         {darkSkin, Rgb(10, 10, 10), Rgb(30, 30, 32), darkSkin, darkSkin, Rgb(70, 85, 50),
          Rgb(60, 40, 25), eyes, Rgb(160, 20, 20)}},
        {"Outfit Cover",
         {lightSkin, Rgb(90, 70, 40), Rgb(95, 105, 55), Rgb(95, 105, 55), Rgb(50, 45, 35),
          Rgb(85, 90, 50), Rgb(50, 40, 30), eyes, Rgb(180, 150, 100)}},
        {"Outfit Companion",
         {tan, Rgb(140, 70, 30), Rgb(20, 160, 170), tan, tan, Rgb(215, 205, 180), Rgb(60, 60, 70),
          eyes, Rgb(60, 60, 70)}},
    }};
    // at() throws std::out_of_range for kCount or any other value beyond the table.
    return outfits.at(static_cast<size_t>(outfit));
}

std::shared_ptr<engine::Material> MakeOutfitMaterial(const OutfitColours& colours) {
    auto palette = std::make_shared<engine::Texture>(kRegions, 1);
    for (int region = 0; region < kRegions; ++region) {
        palette->SetPixel(region, 0, colours.regions[static_cast<size_t>(region)]);
    }
    // Point filtering and clamping keep each texel's colour to itself; blending would let
    // neighbouring regions tint each other.
    palette->wrap = engine::TextureWrap::Clamp;
    palette->filter = engine::TextureFilter::Point;
    // An outfit already registered keeps its material, so figures dressed earlier and later share
    // one.
    if (auto registered = engine::AssetLibrary<engine::Material>::Find(colours.name)) {
        return registered;
    }
    auto material = engine::Material::Register(colours.name, Color::white());
    material->SetMainTexture(palette);
    return material;
}

// Tries "Mesh" before "Body" and passes over a child without a skinned renderer. A newly made
// "Body" takes the root's layer.
engine::SkinnedMeshRenderer& SkinOf(engine::GameObject& root) {
    for (const char* child : {"Mesh", "Body"}) {
        engine::Transform* mesh = root.transform().Find(child);
        auto* skin =
            mesh ? mesh->gameObject().GetComponent<engine::SkinnedMeshRenderer>() : nullptr;
        if (skin) {
            return *skin;
        }
    }
    engine::GameObject& body = root.scene().CreateObject("Body", &root.transform());
    body.SetLayer(root.layer());
    return body.AddComponent<engine::SkinnedMeshRenderer>();
}

}  // namespace

std::shared_ptr<engine::Material> OutfitMaterial(Outfit outfit) {
    return MakeOutfitMaterial(ColoursOf(outfit));
}

engine::Color OutfitColour(Outfit outfit, BodyRegion region) {
    return ColoursOf(outfit).regions.at(static_cast<size_t>(region));
}

Outfit CivilianOutfit(int index) {
    constexpr std::array<Outfit, 3> kCivilians{Outfit::Civilian, Outfit::CivilianGreen,
                                               Outfit::CivilianYellow};
    const int count = static_cast<int>(kCivilians.size());
    // The remainder of a negative number is negative or zero in C++, hence the added count: -1
    // gives -1 + 3 = 2, the yellow outfit, and 4 gives 1, the green one.
    return kCivilians[static_cast<size_t>(((index % count) + count) % count)];
}

bool DressFigure(engine::GameObject& root, Outfit outfit) {
    namespace Humanoid = engine::Humanoid;
    // Comes before SkinOf, which may create a child, so that a refused figure stays unchanged.
    if (!root.transform().Find(Humanoid::BonePath(Humanoid::Hips))) {
        return false;
    }
    engine::SkinnedMeshRenderer& skin = SkinOf(root);
    skin.sharedMesh = Humanoid::BodyMesh();
    skin.material = OutfitMaterial(outfit);
    // Dressing again must replace the bones, not append a second set.
    skin.bones.clear();
    for (int bone = 0; bone < Humanoid::kBoneCount; ++bone) {
        // A bone that is not found still takes its slot, so that index i here keeps matching bone
        // i in the mesh and its bind pose.
        skin.bones.emplace_back(root.transform().Find(Humanoid::BonePath(bone)));
    }
    skin.bindPoses = Humanoid::BodyBindPoses();
    return true;
}

}  // namespace content
