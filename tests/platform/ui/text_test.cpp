/*
 * Checks text from bytes to quads: UTF-8 decoding, glyph widths and layout in the font, then
 * labels and images as the UI system draws them. The font tests call the font directly and count
 * its glyph callbacks. The widget tests place widgets, run a frame and draw the overlay into a
 * painter that stores the quads in drawing order instead of rendering them.
 */
#include "platform/ui/image.h"
#include "ui_fixture.h"

namespace engine::testing {
namespace {

struct Quad {
    Rect pixels;
    Color color;
    // Not owned; it is kept for comparing addresses with the font's atlas.
    const Texture* texture;
    Rect uv;
};

// Overriding one DrawQuad overload hides the inherited ones of that name, so the using declaration
// brings them back for callers of this type.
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
    ASSERT_NE(font, nullptr) << "DejaVu Sans missing from the data folder";
    EXPECT_GT(font->MeasureWidth("W", 48), font->MeasureWidth("i", 48));
    EXPECT_FLOAT_EQ(font->MeasureWidth("ab", 96), 2 * font->MeasureWidth("ab", 48));
    // A control character has no glyph of its own and is measured as a question mark.
    EXPECT_FLOAT_EQ(font->MeasureWidth("\x01", 48), font->MeasureWidth("?", 48));
    int glyphs = 0;
    font->Layout("a b", {0, 0}, 48, [&](const Rect&, const Rect&) { ++glyphs; });
    EXPECT_EQ(glyphs, 2);  // the space has no quad
}

TEST(Font, DecodesUtf8AndReplacesMalformedSequences) {
    struct Case {
        const char* what;
        std::string_view bytes;
        std::vector<char32_t> codes;
    };
    // Each malformed sequence here yields one U+FFFD, and a valid character that interrupts it is
    // kept: in "broken by ascii" the z still comes out. The lone continuation byte is a separate
    // literal because a following "a" would be read as part of the hex escape.
    const std::vector<Case> cases = {
        {"ascii", "Az", {U'A', U'z'}},
        {"two bytes", "\xC3\xA9t\xC3\xA9", {0xE9, U't', 0xE9}},
        {"three bytes", "\xE2\x82\xAC", {0x20AC}},
        {"four bytes", "\xF0\x9F\x9A\x97", {0x1F697}},
        {"lone continuation",
         "\x80"
         "a",
         {0xFFFD, U'a'}},
        {"cut short at the end", "a\xC3", {U'a', 0xFFFD}},
        {"broken by ascii", "\xE2\x82z", {0xFFFD, U'z'}},
        {"overlong slash", "\xC0\xAF", {0xFFFD}},
        {"surrogate", "\xED\xA0\x80", {0xFFFD}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD}},
        {"invalid lead", "\xFF!", {0xFFFD, U'!'}},
    };
    for (const Case& c : cases) {
        std::vector<char32_t> codes;
        // The loop has no step of its own: the decoder moves the position forward. The assertion
        // inside stops the test if it ever fails to, which would otherwise loop forever.
        for (size_t at = 0; at < c.bytes.size();) {
            const size_t before = at;
            codes.push_back(DecodeUtf8(c.bytes, at));
            ASSERT_GT(at, before) << c.what;
        }
        EXPECT_EQ(codes, c.codes) << c.what;
    }
}

TEST(Font, LabelsDrawAccentedLettersAndOneMarkPerUnknownCharacter) {
    const std::shared_ptr<Font> font = Font::Default();
    ASSERT_NE(font, nullptr);
    // The width of one replacement mark, against which the other widths are compared.
    const float question = font->MeasureWidth("?", 48);
    // "é" is one glyph of its own, not two marks for its two bytes.
    EXPECT_NE(font->MeasureWidth("\xC3\xA9", 48), question);
    EXPECT_NE(font->MeasureWidth("\xC3\xA9", 48), 2 * question);
    EXPECT_GT(font->MeasureWidth("\xC3\x89", 48), 0.0f);  // É
    // Characters beyond the atlas draw one '?' each, whatever their byte length.
    EXPECT_FLOAT_EQ(font->MeasureWidth("\xE2\x82\xAC\xF0\x9F\x9A\x97", 48), 2 * question);
    // Four bytes make two letters, so two quads are expected.
    int glyphs = 0;
    font->Layout("\xC3\xA9\xC3\xA8", {0, 0}, 48, [&](const Rect&, const Rect&) { ++glyphs; });
    EXPECT_EQ(glyphs, 2);
}

TEST(Font, MissingOrRefusedFontFilesAreReportedNotLoaded) {
    LogCapture log;
    EXPECT_EQ(Font::Load("fonts/NoSuchFont.ttf"), nullptr);
    // An absolute path also gives null, and together the two failed loads log two errors.
    EXPECT_EQ(Font::Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

TEST_F(UiTest, LabelDrawsItsTextCentredInItsRectangle) {
    TextLabel& label = Place<TextLabel>("Speed", 960, 540, 400, 100);
    label.text = "108";
    label.color = Color::yellow();
    Frame();
    RecordingPainter painter;
    ui.DrawOverlay(painter, 1920, 1080);
    // One quad for each of the three digits, with no background quad from the label.
    ASSERT_EQ(painter.quads.size(), 3u);
    const float left = painter.quads.front().pixels.x;
    const float right = painter.quads.back().pixels.x + painter.quads.back().pixels.width;
    // The outer edges of the first and last digit need not be equally far from the text's true
    // bounds, so the middle may be off by 4 pixels.
    EXPECT_NEAR((left + right) / 2, 960, 4);
    for (const Quad& quad : painter.quads) {
        EXPECT_EQ(quad.color, Color::yellow());
        EXPECT_EQ(quad.texture, &label.font->atlas());
        // The 400 x 100 label centred on (960, 540) starts at (760, 490).
        EXPECT_TRUE(Rect(760, 490, 400, 100).Contains(quad.pixels.center()));
    }
}

TEST_F(UiTest, WidgetsDrawInHierarchyOrderAndHiddenOnesNot) {
    Image& back = Place<Image>("Back", 500, 500, 100, 100);
    back.color = Color::red();
    // Takes the right half of the texture; the offset must reach the painter unchanged.
    back.uvRect = Vector4(0.5f, 0, 0.5f, 1);
    Image& front = Place<Image>("Front", 500, 500, 50, 50);
    front.color = Color::blue();
    Image& hidden = Place<Image>("Hidden", 500, 500, 50, 50);
    hidden.gameObject().SetActive(false);
    Frame();
    RecordingPainter painter;
    ui.DrawOverlay(painter, 1920, 1080);
    // The inactive image adds no quad, and the later sibling comes second, so it covers the
    // earlier one.
    ASSERT_EQ(painter.quads.size(), 2u);
    EXPECT_EQ(painter.quads[0].color, Color::red());
    EXPECT_FLOAT_EQ(painter.quads[0].uv.x, 0.5f);
    EXPECT_EQ(painter.quads[1].color, Color::blue());
}

}  // namespace
}  // namespace engine::testing
