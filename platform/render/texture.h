#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/field_names.h"
#include "platform/math/math.h"

namespace engine {

// How texture coordinates outside 0..1 are read.
enum class TextureWrap { Repeat, Clamp };
// How texels are sampled between their centres.
enum class TextureFilter { Point, Bilinear };

// An RGBA image (8 bits per channel) on the CPU; renderers upload it on first use and again
// after each change. Row 0 is the bottom row, as OpenGL expects. Size 1..8192 per side.
class Texture {
  public:
    static constexpr int kMaxSize = 8192;

    // A texture filled with one colour; sizes are clamped to 1..kMaxSize.
    Texture(int width, int height, const Color& fill = Color::white());
    // A PNG (or JPEG, BMP, TGA) file under the data root; nullptr after logging when it cannot
    // be read.
    static std::shared_ptr<Texture> FromFile(const std::string& path);

    int width() const { return width_; }
    int height() const { return height_; }
    // Pixels outside the image read as clear and writes there are ignored; channels are
    // clamped to 0..1 and non-finite channels written as 0.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& color);
    // Four bytes per pixel, rows bottom first.
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t>& mutableBytes() {
        ++version_;
        return bytes_;
    }

    TextureWrap wrap = TextureWrap::Repeat;
    TextureFilter filter = TextureFilter::Bilinear;
    // Drawn through a chain of halved copies made on upload, so it does not shimmer when
    // seen small (with bilinear filtering, blending between them too).
    bool mipmaps = false;
    // Bumped on every write so the GPU copy is refreshed.
    uint64_t version() const { return version_; }
    // Unique for every texture made in this run (copies get a new one), so a GPU copy is
    // never mistaken for that of a texture freed before.
    uint64_t id() const { return id_; }
    Texture(const Texture& other);
    Texture& operator=(const Texture& other);

  private:
    int width_;
    int height_;
    std::vector<uint8_t> bytes_;
    uint64_t version_ = 1;
    uint64_t id_;
};

template <>
struct AssetKind<Texture> {
    static constexpr const char* name = "texture";
};

}  // namespace engine
