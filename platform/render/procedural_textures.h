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

// What a facade's wall between the windows is: brick, or smooth render with a band at each
// floor.
enum class FacadeWall { Brick, Render };
struct FacadeStyle {
    FacadeWall wall = FacadeWall::Brick;
    Color wallColor{0.6f, 0.27f, 0.195f, 1.0f};  // the bricks' mean tone, or the render's
    int windowsPerSide = 2;                      // window cells across and up a tile, 1..8
    float litShare = 0.3f;                       // share of windows lit from inside, [0, 1]
};
// A building's face in `style`: a tile of windowsPerSide x windowsPerSide window cells, one
// window on one floor each, the window in the upper middle of its cell (a cell of 3.2 m puts
// the sill 0.96 m above the floor); which windows are lit follows from the seed.
std::shared_ptr<Texture> Facade(const FacadeStyle& style, int size = 256, uint32_t seed = 3);
// Lawn: green grass of mottled shades with blade streaks. One tile is about 4 m.
std::shared_ptr<Texture> Grass(int size = 256, uint32_t seed = 4);

// Adds the four as texture assets "Asphalt", "Concrete", "Brick Windows" and "Grass", and as
// lit materials of the same names with those textures, unless the names are taken.
void RegisterAssets();

}  // namespace ProceduralTextures
}  // namespace engine
