#pragma once
#include <cstdint>
#include <memory>

#include "platform/render/texture.h"

namespace engine {

// Surface textures made by code at load, the same from the same seed on every platform. Each
// tiles seamlessly, repeats, and is drawn with mipmaps so it stays calm in the distance.
// Sizes are in texels a side, clamped to 16..2048 and rounded down to a power of two.
namespace ProceduralTextures {

// Road surface: dark grey grain with lighter stones. One tile is meant for about 4 m.
std::shared_ptr<Texture> Asphalt(int size = 256, uint32_t seed = 1);
// Pavement: light grey concrete in 4 x 4 slabs with darker seams. One tile is about 4 m.
std::shared_ptr<Texture> Concrete(int size = 256, uint32_t seed = 2);
// A building's face: brick in running bond around a 2 x 2 grid of windows (glass with a sky
// reflection, frames and sills, some lit from inside). One tile is two windows on two floors,
// about 6 x 6 m.
std::shared_ptr<Texture> BrickWindows(int size = 256, uint32_t seed = 3);
// Lawn: green grass of mottled shades with blade streaks. One tile is about 4 m.
std::shared_ptr<Texture> Grass(int size = 256, uint32_t seed = 4);

// Adds the four as texture assets "Asphalt", "Concrete", "Brick Windows" and "Grass", and as
// lit materials of the same names with those textures, unless the names are taken.
void RegisterAssets();

}  // namespace ProceduralTextures
}  // namespace engine
