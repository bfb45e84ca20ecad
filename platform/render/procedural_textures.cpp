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

// Brick, mortar and windows of a facade texel; (u, v) across the tile, two window cells each
// way.
Color Facade(float u, float v, int x, int y, int n, uint32_t seed) {
    const float cellU = u * 2 - std::floor(u * 2), cellV = v * 2 - std::floor(v * 2);
    const int window = static_cast<int>(u * 2) + 2 * static_cast<int>(v * 2);
    const float frame = 0.02f;
    const bool inWindow = cellU > 0.25f && cellU < 0.75f && cellV > 0.3f && cellV < 0.85f;
    if (inWindow) {
        const bool inFrame = cellU < 0.25f + frame || cellU > 0.75f - frame ||
                             cellV < 0.3f + frame || cellV > 0.85f - frame ||
                             std::abs(cellU - 0.5f) < frame * 0.5f;
        if (inFrame) {
            return Color(0.86f, 0.86f, 0.83f, 1);
        }
        if (Unit(HashTexel(window, 7, seed)) < 0.3f) {
            return Mix(Color(1.0f, 0.86f, 0.55f, 1), Color(0.9f, 0.7f, 0.4f, 1), cellV);
        }
        // Glass mirrors the sky: lighter towards its top, with a diagonal glint.
        const float height = (cellV - 0.3f) / 0.55f;
        Color glass = Mix(Color(0.14f, 0.2f, 0.3f, 1), Color(0.42f, 0.54f, 0.66f, 1), height);
        const float glint = std::abs((cellU - 0.25f) * 2 - height * 0.8f - 0.1f);
        return glint < 0.06f ? Mix(glass, Color(0.8f, 0.86f, 0.92f, 1), 0.5f) : glass;
    }
    const bool onSill = cellU > 0.22f && cellU < 0.78f && cellV > 0.26f && cellV <= 0.3f;
    if (onSill) {
        return Color(0.78f, 0.76f, 0.72f, 1);
    }
    // Running bond: 16 courses a cell, bricks twice as long as high, every other course
    // shifted by half a brick.
    const int course = y * 32 / n;
    const int brickLength = n / 16;
    const int shifted = x + (course % 2) * brickLength / 2;
    const int brick = shifted / std::max(brickLength, 1);
    const int mortar = std::max(1, n / 256);
    const bool inMortar = (y * 32) % n < mortar * 32 || shifted % std::max(brickLength, 1) < mortar;
    if (inMortar) {
        return Color(0.7f, 0.68f, 0.64f, 1);
    }
    const float tone = Unit(HashTexel(Wrap(brick, 16), course, seed));
    const float grain = Unit(HashTexel(x, y, seed + 9)) * 0.06f;
    return Color(0.52f + 0.14f * tone + grain, 0.24f + 0.06f * tone + grain * 0.5f,
                 0.17f + 0.05f * tone + grain * 0.5f, 1);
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
    return Paint(size, [seed](float u, float v, int x, int y, int n) {
        return Facade(u, v, x, y, n, seed);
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
