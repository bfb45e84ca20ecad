#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/field_names.h"
#include "platform/render/rect.h"
#include "platform/render/texture.h"

namespace engine {

// Decodes the UTF-8 character starting at byte `at` and moves `at` past it; malformed,
// overlong or truncated sequences give U+FFFD and skip at least one byte.
char32_t DecodeUtf8(std::string_view text, size_t& at);

// A TrueType font rasterised once into a texture atlas (U+0020..U+00FF: printable ASCII and
// Latin-1; other characters draw as '?'). Text is UTF-8, laid out in pixels with +y up; sizes
// are the font's pixel height (> 0).
class Font {
  public:
    // The game's font, shipped in the data folder with its licence.
    static constexpr const char* kDefaultPath = "fonts/DejaVuSans.ttf";
    // Pixel height the atlas is rasterised at; larger text is scaled from it.
    static constexpr float kBakeHeight = 48.0f;

    // Reads a .ttf file (a path under the data root); nullptr after logging when it cannot be
    // read or rasterised.
    static std::shared_ptr<Font> Load(const std::string& path);
    // DejaVu Sans from the data folder, loaded once.
    static std::shared_ptr<Font> Default();

    // Advance width of the text at the pixel height.
    float MeasureWidth(std::string_view text, float pixelHeight) const;
    // Distance from the baseline up to the top of the tallest letters, at the pixel height.
    float Ascent(float pixelHeight) const { return ascent_ * pixelHeight / kBakeHeight; }
    float Descent(float pixelHeight) const { return descent_ * pixelHeight / kBakeHeight; }
    // Calls `glyph` with each character's screen rectangle and atlas rectangle, starting with
    // the pen at `baseline` (the left end of the baseline).
    void Layout(std::string_view text, const Vector2& baseline, float pixelHeight,
                const std::function<void(const Rect& pixels, const Rect& uv)>& glyph) const;

    const Texture& atlas() const { return *atlas_; }

  private:
    struct Glyphs;
    std::shared_ptr<Glyphs> glyphs_;
    std::shared_ptr<Texture> atlas_;
    float ascent_ = 0.0f;
    float descent_ = 0.0f;
};

template <>
struct AssetKind<Font> {
    static constexpr const char* name = "font";
};

}  // namespace engine
