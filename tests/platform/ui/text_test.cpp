#include "platform/ui/image.h"
#include "ui_fixture.h"

namespace engine::testing {
namespace {

struct Quad {
    Rect pixels;
    Color color;
    const Texture* texture;
    Rect uv;
};

class RecordingPainter : public Painter2D {
  public:
    using Painter2D::DrawQuad;
    std::vector<Quad> quads;
    void DrawQuad(const Rect& pixels, const Color& color, const Texture* texture,
                  const Rect& uv) override {
        quads.push_back({pixels, color, texture, uv});
    }
};

TEST(Font, DefaultFontRasterisesPrintableCharacters) {
    const std::shared_ptr<Font> font = Font::Default();
    ASSERT_NE(font, nullptr) << "DejaVu Sans missing: install fonts-dejavu-core";
    EXPECT_GT(font->MeasureWidth("W", 48), font->MeasureWidth("i", 48));
    EXPECT_FLOAT_EQ(font->MeasureWidth("ab", 96), 2 * font->MeasureWidth("ab", 48));
    EXPECT_FLOAT_EQ(font->MeasureWidth("\x01", 48), font->MeasureWidth("?", 48));
    int glyphs = 0;
    font->Layout("a b", {0, 0}, 48, [&](const Rect&, const Rect&) { ++glyphs; });
    EXPECT_EQ(glyphs, 2);  // the space has no quad
}

TEST_F(UiTest, LabelDrawsItsTextCentredInItsRectangle) {
    TextLabel& label = Place<TextLabel>("Speed", 960, 540, 400, 100);
    label.text = "108";
    label.color = Color::yellow();
    Frame();
    RecordingPainter painter;
    ui.DrawOverlay(painter, 1920, 1080);
    ASSERT_EQ(painter.quads.size(), 3u);
    const float left = painter.quads.front().pixels.x;
    const float right = painter.quads.back().pixels.x + painter.quads.back().pixels.width;
    EXPECT_NEAR((left + right) / 2, 960, 4);
    for (const Quad& quad : painter.quads) {
        EXPECT_EQ(quad.color, Color::yellow());
        EXPECT_EQ(quad.texture, &label.font->atlas());
        EXPECT_TRUE(Rect(760, 490, 400, 100).Contains(quad.pixels.center()));
    }
}

TEST_F(UiTest, WidgetsDrawInHierarchyOrderAndHiddenOnesNot) {
    Image& back = Place<Image>("Back", 500, 500, 100, 100);
    back.color = Color::red();
    back.uvRect = Vector4(0.5f, 0, 0.5f, 1);
    Image& front = Place<Image>("Front", 500, 500, 50, 50);
    front.color = Color::blue();
    Image& hidden = Place<Image>("Hidden", 500, 500, 50, 50);
    hidden.gameObject().SetActive(false);
    Frame();
    RecordingPainter painter;
    ui.DrawOverlay(painter, 1920, 1080);
    ASSERT_EQ(painter.quads.size(), 2u);
    EXPECT_EQ(painter.quads[0].color, Color::red());
    EXPECT_FLOAT_EQ(painter.quads[0].uv.x, 0.5f);
    EXPECT_EQ(painter.quads[1].color, Color::blue());
}

}  // namespace
}  // namespace engine::testing
