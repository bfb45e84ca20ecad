/*
 * Bakes a TrueType file into one texture atlas and lays out UTF-8 text with it. Load fills the
 * glyph table, the metrics and the atlas at kBakeHeight; measuring and layout scale from there by
 * pixelHeight / kBakeHeight. MeasureWidth and Layout both walk the text through ForEachGlyph, so
 * they decode it alike and step over the same glyphs.
 */
#include "platform/ui/font.h"

#include <stb_truetype.h>

#include <vector>

#include "platform/core/data_files.h"
#include "platform/core/log.h"

namespace engine {
namespace {

// Printable ASCII and Latin-1 (U+0020..U+00FF): the accented letters of western languages.
constexpr int kAtlasWidth = 1024;
constexpr int kAtlasHeight = 512;
constexpr int kFirstChar = 32;
// 32 + 224 = 256, so the last character baked is U+00FF.
constexpr int kCharCount = 224;

// Maps a character to its slot in the baked table: 'A' (65) gives 33, and a character outside the
// range gives the slot of '?', 31.
int GlyphIndex(char32_t code) {
    return code >= kFirstChar && code < kFirstChar + kCharCount
               ? static_cast<int>(code) - kFirstChar
               : '?' - kFirstChar;
}

// Calls `glyph` with the index of each character's glyph, decoding the text as UTF-8.
template <typename Each>
void ForEachGlyph(std::string_view text, Each&& glyph) {
    // No increment here: DecodeUtf8 moves `at` on by at least one byte, which is what ends the
    // loop.
    for (size_t at = 0; at < text.size();) {
        glyph(GlyphIndex(DecodeUtf8(text, at)));
    }
}

}  // namespace

struct Font::Glyphs {
    stbtt_bakedchar chars[kCharCount];
};

// The lead byte's high bits give the sequence length and its low bits start the code; each
// continuation byte adds six more bits. For C3 A9 that is 3, then 3 * 64 + 0x29 = 0xE9. `at` must
// be inside the text, since the first byte is read without a check.
char32_t DecodeUtf8(std::string_view text, size_t& at) {
    constexpr char32_t kReplacement = 0xFFFD;
    // Plain char may be signed, so without the cast bytes from 0x80 up could turn negative and
    // fail the comparisons.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    int length = 0;
    char32_t code = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
    } else {
        // A stray continuation byte or an impossible lead: skip just this byte.
        ++at;
        return kReplacement;
    }
    if (at + length > text.size()) {
        // A sequence cut off by the end of the text uses up all that remains and gives a single
        // replacement.
        at = text.size();
        return kReplacement;
    }
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            // Stops at the byte that broke the sequence without consuming it, so a valid character
            // starting there is still decoded.
            at += i;
            return kReplacement;
        }
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    at += length;
    // Smallest code that needs each length, indexed by length. C0 80 decodes to 0, below the 0x80
    // a two-byte form must reach, so it is refused as overlong.
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool overlong = code < kShortest[length];
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return overlong || surrogate || code > 0x10FFFF ? kReplacement : code;
}

std::shared_ptr<Font> Font::Load(const std::string& path) {
    std::vector<unsigned char> data;
    std::string problem;
    // stb_truetype keeps a pointer into data here, so data must live until the metrics have been
    // read.
    stbtt_fontinfo info;
    if (!DataFiles::ReadBytes(path, data, problem) || data.empty() ||
        !stbtt_InitFont(&info, data.data(), 0)) {
        Log::Error("font: cannot read \"" + path + "\"" + (problem.empty() ? "" : ": " + problem));
        return nullptr;
    }
    auto font = std::make_shared<Font>();
    font->glyphs_ = std::make_shared<Glyphs>();
    std::vector<unsigned char> coverage(kAtlasWidth * kAtlasHeight);
    // The result is positive only when all the glyphs fitted the atlas.
    if (stbtt_BakeFontBitmap(data.data(), 0, kBakeHeight, coverage.data(), kAtlasWidth,
                             kAtlasHeight, kFirstChar, kCharCount, font->glyphs_->chars) <= 0) {
        Log::Error("font: \"" + path + "\" does not fit its atlas");
        return nullptr;
    }
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    const float scale = stbtt_ScaleForPixelHeight(&info, kBakeHeight);
    font->ascent_ = static_cast<float>(ascent) * scale;
    // The font's descent is normally negative, below the baseline; descent_ holds it as a positive
    // distance.
    font->descent_ = static_cast<float>(-descent) * scale;
    // White texels whose alpha is the coverage; the atlas rows run top-down, textures bottom-up.
    font->atlas_ = std::make_shared<Texture>(kAtlasWidth, kAtlasHeight, Color::clear());
    std::vector<uint8_t>& bytes = font->atlas_->mutableBytes();
    for (int row = 0; row < kAtlasHeight; ++row) {
        for (int column = 0; column < kAtlasWidth; ++column) {
            // Coverage row 0 lands in texture row 511. Layout relies on this flip when it works
            // out its atlas rectangles.
            uint8_t* texel = &bytes[((kAtlasHeight - 1 - row) * kAtlasWidth + column) * 4];
            texel[0] = texel[1] = texel[2] = 255;
            texel[3] = coverage[row * kAtlasWidth + column];
        }
    }
    font->atlas_->wrap = TextureWrap::Clamp;
    return font;
}

std::shared_ptr<Font> Font::Default() {
    // Loaded on the first call. A failed load is kept as nullptr and not tried again.
    static const std::shared_ptr<Font> font = Load(kDefaultPath);
    return font;
}

float Font::MeasureWidth(std::string_view text, float pixelHeight) const {
    float width = 0.0f;
    // Sums advances at the baked size and scales once at the end: a total of 30 is 15 at a height
    // of 24.
    ForEachGlyph(text, [&](int index) { width += glyphs_->chars[index].xadvance; });
    return width * pixelHeight / kBakeHeight;
}

void Font::Layout(std::string_view text, const Vector2& baseline, float pixelHeight,
                  const std::function<void(const Rect& pixels, const Rect& uv)>& glyph) const {
    const float scale = pixelHeight / kBakeHeight;
    const float atlasWidth = static_cast<float>(kAtlasWidth);
    const float atlasHeight = static_cast<float>(kAtlasHeight);
    float pen = baseline.x;
    ForEachGlyph(text, [&](int index) {
        const stbtt_bakedchar& baked = glyphs_->chars[index];
        const float width = static_cast<float>(baked.x1 - baked.x0);
        const float height = static_cast<float>(baked.y1 - baked.y0);
        // A glyph with an empty box, normally a space, is not passed on, but the pen still
        // advances below.
        if (width > 0.0f && height > 0.0f) {
            // yoff counts downwards from the baseline, so it is subtracted here where y runs up:
            // -36 at scale 0.5 puts the top 18 pixels above the baseline.
            const float top = baseline.y - baked.yoff * scale;
            const Rect pixels(pen + baked.xoff * scale, top - height * scale, width * scale,
                              height * scale);
            // y1 is the glyph's lower edge in the top-down bake, so in the flipped atlas it gives
            // the rectangle's least v: 128 of 512 becomes 0.75.
            const Rect uv(baked.x0 / atlasWidth, 1.0f - baked.y1 / atlasHeight, width / atlasWidth,
                          height / atlasHeight);
            glyph(pixels, uv);
        }
        pen += baked.xadvance * scale;
    });
}

}  // namespace engine
