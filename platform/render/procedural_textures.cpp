#include "platform/render/procedural_textures.h"

#include <algorithm>
#include <cmath>

#include "platform/core/assets.h"
#include "platform/render/material.h"

namespace engine::ProceduralTextures {
namespace {

// Integer hashing and value noise of our own, so a seed gives the same texels everywhere.
uint32_t HashTexel(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
                 (seed + 1u) * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x85ebca6bu;
    h ^= h >> 16;
    h *= 0xc2b2ae35u;
    h ^= h >> 15;
    return h;
}

// Uniform in [0, 1).
float Unit(uint32_t hash) {
    return static_cast<float>(hash >> 8) / 16777216.0f;
}

int Wrap(int value, int period) {
    const int r = value % period;
    return r < 0 ? r + period : r;
}

// Smooth noise in [0, 1) over a lattice of `px` x `py` cells across the tile, wrapping at its
// edges; (u, v) in [0, 1) across the tile.
float Noise(float u, float v, int px, int py, uint32_t seed) {
    const float x = u * px, y = v * py;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    auto at = [&](int cx, int cy) { return Unit(HashTexel(Wrap(cx, px), Wrap(cy, py), seed)); };
    const float bottom = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float top = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return bottom + (top - bottom) * sy;
}

// Octaves of noise from `period` cells up, each twice as fine and half as strong; in [0, 1).
float Fractal(float u, float v, int period, int octaves, uint32_t seed) {
    float sum = 0, weight = 0, amplitude = 1;
    for (int octave = 0; octave < octaves; ++octave) {
        const int cells = period << octave;
        sum += Noise(u, v, cells, cells, seed + octave * 101u) * amplitude;
        weight += amplitude;
        amplitude *= 0.5f;
    }
    return sum / weight;
}

int TileSize(int size) {
    const int clamped = std::clamp(size, 16, 2048);
    int power = 16;
    while (power * 2 <= clamped) {
        power *= 2;
    }
    return power;
}

// A tile of `size` texels a side whose texels `shade` colours from (u, v) in [0, 1) and the
// texel's own coordinates.
template <class Shade>
std::shared_ptr<Texture> Paint(int size, Shade shade) {
    const int n = TileSize(size);
    auto texture = std::make_shared<Texture>(n, n);
    std::vector<uint8_t>& bytes = texture->mutableBytes();
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const Color c = shade((x + 0.5f) / n, (y + 0.5f) / n, x, y, n);
            uint8_t* texel = &bytes[(static_cast<size_t>(y) * n + x) * 4];
            texel[0] = static_cast<uint8_t>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255));
            texel[1] = static_cast<uint8_t>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255));
            texel[2] = static_cast<uint8_t>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255));
            texel[3] = 255;
        }
    }
    texture->wrap = TextureWrap::Repeat;
    texture->filter = TextureFilter::Bilinear;
    texture->mipmaps = true;
    return texture;
}

Color Grey(float value, float r, float g, float b) {
    return Color(value * r, value * g, value * b, 1);
}

Color Mix(const Color& a, const Color& b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1);
}

// The window cell a texel lies in, and where in it: cells across and up the tile.
struct FacadeCell {
    float u, v;  // [0, 1) across the cell
    int index;   // the window's number in the tile
};

FacadeCell CellOf(float u, float v, int cells) {
    const float across = u * cells, up = v * cells;
    return {across - std::floor(across), up - std::floor(up),
            static_cast<int>(across) + cells * static_cast<int>(up)};
}

// Glass, frame, sill and lit panes of a window cell, or nothing (false) on the wall between.
bool WindowTexel(const FacadeCell& cell, const FacadeStyle& style, uint32_t seed, Color& out) {
    const float frame = 0.02f;
    const bool inWindow = cell.u > 0.25f && cell.u < 0.75f && cell.v > 0.3f && cell.v < 0.85f;
    if (inWindow) {
        const bool inFrame = cell.u < 0.25f + frame || cell.u > 0.75f - frame ||
                             cell.v < 0.3f + frame || cell.v > 0.85f - frame ||
                             std::abs(cell.u - 0.5f) < frame * 0.5f;
        if (inFrame) {
            out = Color(0.86f, 0.86f, 0.83f, 1);
        } else if (Unit(HashTexel(cell.index, 7, seed)) < style.litShare) {
            out = Mix(Color(1.0f, 0.86f, 0.55f, 1), Color(0.9f, 0.7f, 0.4f, 1), cell.v);
        } else {
            // Glass mirrors the sky: lighter towards its top, with a diagonal glint.
            const float height = (cell.v - 0.3f) / 0.55f;
            const Color glass =
                Mix(Color(0.14f, 0.2f, 0.3f, 1), Color(0.42f, 0.54f, 0.66f, 1), height);
            const float glint = std::abs((cell.u - 0.25f) * 2 - height * 0.8f - 0.1f);
            out = glint < 0.06f ? Mix(glass, Color(0.8f, 0.86f, 0.92f, 1), 0.5f) : glass;
        }
        return true;
    }
    const bool onSill = cell.u > 0.22f && cell.u < 0.78f && cell.v > 0.26f && cell.v <= 0.3f;
    if (onSill) {
        out = Color(0.78f, 0.76f, 0.72f, 1);
        return true;
    }
    return false;
}

// Running bond: 16 courses a window cell, bricks twice as long as high, every other course
// shifted by half a brick, each brick's tone varied around the wall's colour.
Color BrickTexel(int x, int y, int n, int cells, const Color& wall, uint32_t seed) {
    const int courses = 16 * cells;
    const int course = y * courses / n;
    const int brickLength = std::max(n / (8 * cells), 1);
    const int shifted = x + (course % 2) * brickLength / 2;
    const int brick = shifted / brickLength;
    const int mortar = std::max(1, n / (128 * cells));
    const bool inMortar = (y * courses) % n < mortar * courses || shifted % brickLength < mortar;
    if (inMortar) {
        return Color(0.7f, 0.68f, 0.64f, 1);
    }
    const float tone = 0.87f + 0.23f * Unit(HashTexel(Wrap(brick, 8 * cells), course, seed));
    const float grain = Unit(HashTexel(x, y, seed + 9)) * 0.06f;
    return Color(wall.r * tone + grain, wall.g * tone + grain * 0.5f, wall.b * tone + grain * 0.5f,
                 1);
}

// Smooth render in the wall's colour, mottled by weather, with a slab band at each floor.
Color RenderTexel(float u, float v, int x, int y, int cells, const Color& wall, uint32_t seed) {
    const float floorV = v * cells - std::floor(v * cells);
    const float weather = 0.93f + 0.1f * Fractal(u, v, 2 * cells, 3, seed);
    const float grain = 0.03f * (Unit(HashTexel(x, y, seed + 11)) - 0.5f);
    const float band = floorV < 0.05f ? 0.86f : (floorV < 0.07f ? 0.93f : 1.0f);
    const float shade = weather * band + grain;
    return Color(wall.r * shade, wall.g * shade, wall.b * shade, 1);
}

}  // namespace

std::shared_ptr<Texture> Asphalt(int size, uint32_t seed) {
    return Paint(size, [seed](float u, float v, int x, int y, int) {
        const float patches = Fractal(u, v, 4, 4, seed);
        const float grain = Unit(HashTexel(x, y, seed + 17));
        float value = 0.17f + 0.07f * patches + 0.05f * (grain - 0.5f);
        if (grain > 0.985f) {
            value += 0.14f;  // a light stone in the mix
        }
        return Grey(value, 1.0f, 1.0f, 1.06f);
    });
}

std::shared_ptr<Texture> Concrete(int size, uint32_t seed) {
    return Paint(size, [seed](float u, float v, int x, int y, int n) {
        const float stains = Fractal(u, v, 4, 4, seed);
        const float grain = Unit(HashTexel(x, y, seed + 23));
        float value = 0.6f + 0.08f * stains + 0.04f * (grain - 0.5f);
        const int slab = n / 4;
        const int seam = std::max(1, n / 128);
        if (x % slab < seam || y % slab < seam) {
            value *= 0.68f;
        }
        return Grey(value, 1.0f, 0.98f, 0.94f);
    });
}

std::shared_ptr<Texture> BrickWindows(int size, uint32_t seed) {
    return Facade(FacadeStyle(), size, seed);
}

std::shared_ptr<Texture> Facade(const FacadeStyle& style, int size, uint32_t seed) {
    const int cells = std::clamp(style.windowsPerSide, 1, 8);
    return Paint(size, [&style, cells, seed](float u, float v, int x, int y, int n) {
        Color texel;
        if (WindowTexel(CellOf(u, v, cells), style, seed, texel)) {
            return texel;
        }
        return style.wall == FacadeWall::Brick
                   ? BrickTexel(x, y, n, cells, style.wallColor, seed)
                   : RenderTexel(u, v, x, y, cells, style.wallColor, seed);
    });
}

std::shared_ptr<Texture> Grass(int size, uint32_t seed) {
    return Paint(size, [seed](float u, float v, int x, int y, int) {
        const float mottle = Fractal(u, v, 4, 5, seed);
        // Blades: noise stretched along v, fine across and coarse along.
        const float blades = Noise(u, v, 64, 16, seed + 31);
        const float grain = Unit(HashTexel(x, y, seed + 37));
        const Color dark(0.14f, 0.33f, 0.08f, 1), light(0.36f, 0.54f, 0.16f, 1);
        Color c = Mix(dark, light, std::clamp(mottle * 1.4f - 0.2f, 0.0f, 1.0f));
        const float shade = 0.8f + 0.3f * blades + 0.08f * (grain - 0.5f);
        return Color(c.r * shade, c.g * shade, c.b * shade, 1);
    });
}

void RegisterAssets() {
    struct Entry {
        const char* name;
        std::shared_ptr<Texture> (*make)(int, uint32_t);
        uint32_t seed;
    };
    const Entry entries[] = {{"Asphalt", Asphalt, 1},
                             {"Concrete", Concrete, 2},
                             {"Brick Windows", BrickWindows, 3},
                             {"Grass", Grass, 4}};
    for (const Entry& entry : entries) {
        std::shared_ptr<Texture> texture = AssetLibrary<Texture>::Find(entry.name);
        if (!texture) {
            texture = entry.make(256, entry.seed);
            AssetLibrary<Texture>::Add(entry.name, texture);
        }
        if (!AssetLibrary<Material>::Find(entry.name)) {
            Material::Register(entry.name, Color::white())->SetMainTexture(texture);
        }
    }
}

}  // namespace engine::ProceduralTextures
