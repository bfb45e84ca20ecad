/*
 * Measures one line of text at its scaled height, aligns it inside the widget's rectangle and
 * draws a textured quad per glyph from the font's atlas.
 */
#include "platform/ui/text_label.h"

#include "platform/core/field_codecs.h"

#include <cmath>

namespace engine {

void TextLabel::Describe(TypeBuilder<TextLabel>& t) {
    t.Field("text", &TextLabel::text)
        .Field("fontSize", &TextLabel::fontSize)
        .Field("alignment", &TextLabel::alignment)
        .Field("font", &TextLabel::font);
}

void TextLabel::OnCreate() {
    // Fills in a font only when none is assigned, so a chosen one survives creation.
    if (!font) {
        font = Font::Default();
    }
}

void TextLabel::Draw(Painter2D& painter, const Rect& pixels, float scale) {
    if (!font || text.empty() || !std::isfinite(fontSize) || fontSize <= 0.0f) {
        return;
    }
    const float height = fontSize * scale;
    const float width = font->MeasureWidth(text, height);
    float x = pixels.x;
    if (alignment == TextAlignment::Center) {
        x = pixels.center().x - width * 0.5f;
    } else if (alignment == TextAlignment::Right) {
        x = pixels.x + pixels.width - width;
    }
    const float glyphHeight = font->Ascent(height) + font->Descent(height);
    // The descent lifts the baseline off the bottom of the centred glyph box: with ascent 24,
    // descent 8 and centre 100, the baseline is 100 - 16 + 8 = 92.
    const float baseline = pixels.center().y - glyphHeight * 0.5f + font->Descent(height);
    const Texture& atlas = font->atlas();
    font->Layout(text, Vector2(x, baseline), height, [&](const Rect& glyph, const Rect& uv) {
        painter.DrawQuad(glyph, color, &atlas, uv);
    });
}

}  // namespace engine
