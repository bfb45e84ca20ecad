#pragma once
#include <array>
#include <memory>
#include <string_view>

#include "platform/animation/humanoid_body.h"
#include "platform/core/field_names.h"
#include "platform/core/game_object.h"
#include "platform/render/material.h"

namespace content {

// Who a figure is, told apart at a glance by its clothes.
enum class Outfit {
    Player,    // red jacket, blue jeans, white trainers
    Civilian,  // everyday clothes; see CivilianOutfit for the variety
    CivilianGreen,
    CivilianYellow,
    Guard,      // navy uniform, dark gloves, black boots
    Melee,      // bare arms, sleeveless black vest, camouflage-green trousers
    Cover,      // olive combat gear with long sleeves and a tan belt
    Companion,  // teal top and light trousers
    kCount
};

}  // namespace content

// Outfits by name in scene files: "Guard", "CivilianGreen", ...
template <>
struct engine::EnumNames<content::Outfit> {
    static constexpr std::array<std::string_view, static_cast<size_t>(content::Outfit::kCount)>
        names{"Player", "Civilian", "CivilianGreen", "CivilianYellow",
              "Guard",  "Melee",    "Cover",         "Companion"};
};

namespace content {

// The shared lit material that dresses the humanoid body mesh as `outfit`: a palette texture,
// one texel per body region. Registered in AssetLibrary<Material> as "Outfit <Kind>".
std::shared_ptr<engine::Material> OutfitMaterial(Outfit outfit);

// The colour `outfit` gives `region` (the palette texel).
engine::Color OutfitColour(Outfit outfit, engine::Humanoid::BodyRegion region);

// One of the civilian outfits, picked by `index` (any integer), so a crowd is varied.
Outfit CivilianOutfit(int index);

// Draws the humanoid whose skeleton (made by Humanoid::Build or a template of it) stands under
// `root` with the body mesh in `outfit`, skinned to its bones: on the skinned renderer of the
// child "Mesh" or "Body" when it has one (dressing again changes clothes), otherwise on a new
// child "Body". Bones the figure lacks leave
// their vertices following the figure rigidly. Returns false (changing nothing) when `root`
// has no hips.
bool DressFigure(engine::GameObject& root, Outfit outfit);

}  // namespace content
