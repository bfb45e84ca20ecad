#include "platform/ui/font.h"

#include <stb_truetype.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/core/log.h"

namespace engine {
namespace {

constexpr int kAtlasSize = 512;
constexpr int kFirstChar = 32;
constexpr int kCharCount = 95;

int GlyphIndex(char c) {
    const int code = static_cast<unsigned char>(c);
    return code >= kFirstChar && code < kFirstChar + kCharCount ? code - kFirstChar
                                                                : '?' - kFirstChar;
}

}  // namespace

struct Font::Glyphs {
    stbtt_bakedchar chars[kCharCount];
};

std::shared_ptr<Font> Font::Load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(file)),
                                    std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (data.empty() || !stbtt_InitFont(&info, data.data(), 0)) {
        Log::Error("font: cannot read \"" + path + "\"");
        return nullptr;
    }
    auto font = std::make_shared<Font>();
    font->glyphs_ = std::make_shared<Glyphs>();
    std::vector<unsigned char> coverage(kAtlasSize * kAtlasSize);
    if (stbtt_BakeFontBitmap(data.data(), 0, kBakeHeight, coverage.data(), kAtlasSize, kAtlasSize,
                             kFirstChar, kCharCount, font->glyphs_->chars) <= 0) {
        Log::Error("font: \"" + path + "\" does not fit its atlas");
        return nullptr;
    }
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    const float scale = stbtt_ScaleForPixelHeight(&info, kBakeHeight);
    font->ascent_ = static_cast<float>(ascent) * scale;
    font->descent_ = static_cast<float>(-descent) * scale;
    // White texels whose alpha is the coverage; the atlas rows run top-down, textures bottom-up.
    font->atlas_ = std::make_shared<Texture>(kAtlasSize, kAtlasSize, Color::clear());
    std::vector<uint8_t>& bytes = font->atlas_->mutableBytes();
    for (int row = 0; row < kAtlasSize; ++row) {
        for (int column = 0; column < kAtlasSize; ++column) {
            uint8_t* texel = &bytes[((kAtlasSize - 1 - row) * kAtlasSize + column) * 4];
            texel[0] = texel[1] = texel[2] = 255;
            texel[3] = coverage[row * kAtlasSize + column];
        }
    }
    font->atlas_->wrap = TextureWrap::Clamp;
    return font;
}

std::shared_ptr<Font> Font::Default() {
    static const std::shared_ptr<Font> font =
        Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    return font;
}

float Font::MeasureWidth(std::string_view text, float pixelHeight) const {
    float width = 0.0f;
    for (char c : text) {
        width += glyphs_->chars[GlyphIndex(c)].xadvance;
    }
    return width * pixelHeight / kBakeHeight;
}

void Font::Layout(std::string_view text, const Vector2& baseline, float pixelHeight,
                  const std::function<void(const Rect& pixels, const Rect& uv)>& glyph) const {
    const float scale = pixelHeight / kBakeHeight;
    const float size = static_cast<float>(kAtlasSize);
    float pen = baseline.x;
    for (char c : text) {
        const stbtt_bakedchar& baked = glyphs_->chars[GlyphIndex(c)];
        const float width = static_cast<float>(baked.x1 - baked.x0);
        const float height = static_cast<float>(baked.y1 - baked.y0);
        if (width > 0.0f && height > 0.0f) {
            const float top = baseline.y - baked.yoff * scale;
            const Rect pixels(pen + baked.xoff * scale, top - height * scale, width * scale,
                              height * scale);
            const Rect uv(baked.x0 / size, 1.0f - baked.y1 / size, width / size, height / size);
            glyph(pixels, uv);
        }
        pen += baked.xadvance * scale;
    }
}

}  // namespace engine
