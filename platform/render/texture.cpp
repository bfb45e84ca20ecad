/*
 * Keeps an RGBA image in memory, filled with one colour or decoded from a file, and tracks changes
 * for whoever holds a GPU copy. The id tells textures apart and the version tells states of one
 * texture apart, so code that changes bytes_ after construction must also bump version_.
 */
#include "platform/render/texture.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>

#include "platform/core/data_files.h"
#include "platform/core/log.h"

namespace engine {
namespace {

uint8_t ToByte(float channel) {
    // Checked first because clamp lets NaN through and lround has no defined result for it. Finite
    // values round to nearest: 0.5 becomes 127.5, then 128.
    if (!std::isfinite(channel)) {
        return 0;
    }
    return static_cast<uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

uint64_t NextId() {
    static uint64_t next = 0;
    return ++next;
}

}  // namespace

// The version is not copied: it starts at 1 again, under the fresh id.
Texture::Texture(const Texture& other)
    : wrap(other.wrap),
      filter(other.filter),
      mipmaps(other.mipmaps),
      width_(other.width_),
      height_(other.height_),
      bytes_(other.bytes_),
      id_(NextId()) {}

// Assignment keeps this texture's own id and raises its version, so it counts as a change to the
// same texture.
Texture& Texture::operator=(const Texture& other) {
    wrap = other.wrap;
    filter = other.filter;
    mipmaps = other.mipmaps;
    width_ = other.width_;
    height_ = other.height_;
    bytes_ = other.bytes_;
    ++version_;
    return *this;
}

Texture::Texture(int width, int height, const Color& fill)
    : width_(std::clamp(width, 1, kMaxSize)),
      height_(std::clamp(height, 1, kMaxSize)),
      id_(NextId()) {
    bytes_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    const uint8_t texel[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
    for (size_t i = 0; i < bytes_.size(); ++i) {
        bytes_[i] = texel[i % 4];
    }
}

std::shared_ptr<Texture> Texture::FromFile(const std::string& path) {
    std::vector<uint8_t> file;
    std::string problem;
    if (!DataFiles::ReadBytes(path, file, problem)) {
        Log::Error("texture: cannot read \"" + path + "\": " + problem);
        return nullptr;
    }
    int width = 0, height = 0, channels = 0;
    // Image files store the top row first, while row 0 here is the bottom one.
    stbi_set_flip_vertically_on_load(1);
    unsigned char* data = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width,
                                                &height, &channels, 4);
    if (!data || width > kMaxSize || height > kMaxSize) {
        Log::Error("texture: cannot read \"" + path + "\"");
        stbi_image_free(data);
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(width, height);
    // The size check above keeps the constructor from clamping, so the decoded bytes, forced to
    // four channels, fill bytes_ exactly.
    std::copy(data, data + static_cast<size_t>(width) * height * 4, texture->bytes_.begin());
    stbi_image_free(data);
    return texture;
}

Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return Color::clear();
    }
    // Four bytes a pixel, row by row: in an image 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1)
    // * 4 = 36.
    const uint8_t* p = &bytes_[(static_cast<size_t>(y) * width_ + x) * 4];
    return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
}

void Texture::SetPixel(int x, int y, const Color& color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    uint8_t* p = &bytes_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = ToByte(color.r);
    p[1] = ToByte(color.g);
    p[2] = ToByte(color.b);
    p[3] = ToByte(color.a);
    ++version_;
}

}  // namespace engine
