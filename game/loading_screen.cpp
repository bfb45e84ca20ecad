/*
 * Draws the loading screen from the last text and fraction given to Show. DrawOverlay paints from
 * back to front: skyline, title, bar, then the task and percentage around the bar. Sizes are given
 * for a 360-pixel-high screen and multiplied by one scale, while positions are shares of the
 * screen, with y growing upwards. Nothing is kept between draws except the text, the fraction and
 * the font.
 */
#include "game/loading_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "platform/ui/font.h"

namespace game {
namespace {

using engine::Color;
using engine::Rect;

constexpr const char* kTitle = "SANDBOX";
constexpr float kDesignHeight = 360.0f;  // pixels the sizes below are given for
constexpr float kTitleSize = 56.0f;
constexpr float kTaskSize = 17.0f;
constexpr float kPercentSize = 14.0f;
constexpr float kBarHeight = 12.0f;
constexpr float kBarWidthShare = 0.6f;    // of the screen's width
constexpr float kBarCentreShare = 0.43f;  // of the screen's height, from the bottom
constexpr float kTitleBaselineShare = 0.6f;

// The skyline's buildings, repeated across the screen: widths in design pixels, heights as
// shares of the screen's height.
constexpr float kBuildingWidths[] = {34, 22, 48, 30, 40, 26, 52, 36, 28, 44, 32};
constexpr float kBuildingHeights[] = {0.16f, 0.24f, 0.12f, 0.29f, 0.2f, 0.14f,
                                      0.26f, 0.18f, 0.23f, 0.1f,  0.21f};
constexpr Color kBuilding{0.09f, 0.11f, 0.18f, 1.0f};
constexpr Color kLitWindow{0.95f, 0.76f, 0.38f, 0.85f};
constexpr float kWindowPitchX = 9.0f, kWindowPitchY = 11.0f;  // design pixels
constexpr float kWindowWidth = 4.0f, kWindowHeight = 5.0f;
constexpr uint32_t kLitOneIn = 5;

// A 720-pixel-high screen gives 2. The lower limit takes over below 90 pixels and keeps sizes
// above zero.
float Scale(int screenHeight) {
    return std::max(0.25f, static_cast<float>(screenHeight) / kDesignHeight);
}

}  // namespace

LoadingScreen::LoadingScreen() : font_(engine::Font::Default()) {}

void LoadingScreen::Show(std::string text, float fraction) {
    text_ = std::move(text);
    // The finite test comes first because clamping NaN would leave it NaN. Infinity therefore
    // counts as 0 too, not as a full bar.
    fraction_ = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
}

// Edges are rounded to whole pixels. On 1280 by 720 the scale is 2, which gives a bar 768 wide and
// 24 high at x 256, y 298.
Rect LoadingScreen::BarRect(int screenWidth, int screenHeight) {
    const float scale = Scale(screenHeight);
    const float width = std::round(static_cast<float>(screenWidth) * kBarWidthShare);
    const float height = std::round(kBarHeight * scale);
    const float x = std::round((static_cast<float>(screenWidth) - width) * 0.5f);
    const float y = std::round(static_cast<float>(screenHeight) * kBarCentreShare - height * 0.5f);
    return Rect(x, y, width, height);
}

void LoadingScreen::DrawOverlay(engine::Painter2D& painter, int screenWidth, int screenHeight) {
    const float scale = Scale(screenHeight);
    const float w = static_cast<float>(screenWidth);
    const float h = static_cast<float>(screenHeight);
    DrawSkyline(painter, screenWidth, screenHeight);
    const Rect bar = BarRect(screenWidth, screenHeight);
    DrawText(painter, kTitle, w * 0.5f, h * kTitleBaselineShare, kTitleSize * scale, bar.width,
             kText);
    const float rim = std::max(1.0f, std::round(scale));
    // The rim is a larger quad that the track then covers, so it must be drawn first.
    painter.DrawQuad(Rect(bar.x - rim, bar.y - rim, bar.width + 2 * rim, bar.height + 2 * rim),
                     Color(0.3f, 0.36f, 0.48f, 1.0f));
    painter.DrawQuad(bar, kBarTrack);
    painter.DrawQuad(Rect(bar.x, bar.y, std::round(bar.width * fraction_), bar.height), kBarFill);
    DrawText(painter, text_, w * 0.5f, bar.max().y + 9.0f * scale, kTaskSize * scale, bar.width,
             kText);
    // Cuts the fraction off instead of rounding, so 0.999 shows 99 and 100 appears only when the
    // bar is full.
    const std::string percent = std::to_string(static_cast<int>(fraction_ * 100.0f)) + " %";
    // Three quarters of the text height is allowed for above the baseline. At scale 2 the baseline
    // lies 14 + 21 = 35 pixels under the bar.
    DrawText(painter, percent, w * 0.5f, bar.y - 7.0f * scale - kPercentSize * scale * 0.75f,
             kPercentSize * scale, bar.width, Color(0.7f, 0.76f, 0.88f, 1.0f));
}

void LoadingScreen::DrawSkyline(engine::Painter2D& painter, int screenWidth,
                                int screenHeight) const {
    const float scale = Scale(screenHeight);
    const float h = static_cast<float>(screenHeight);
    float x = 0.0f;
    // The eleven buildings span 392 design pixels, after which the pattern starts again; the last
    // one may run past the right edge.
    for (size_t i = 0; x < static_cast<float>(screenWidth); ++i) {
        const float width = kBuildingWidths[i % std::size(kBuildingWidths)] * scale;
        const float height = kBuildingHeights[i % std::size(kBuildingHeights)] * h;
        // One design pixel is left open between neighbours.
        painter.DrawQuad(Rect(x, 0.0f, width - scale, height), kBuilding);
        // Seeded from the building's index, so the same windows are lit at each redraw and the
        // skyline does not flicker.
        uint32_t window = static_cast<uint32_t>(i) * 2654435761u;
        for (float wy = kWindowPitchY * scale; wy + kWindowHeight * scale < height - 4 * scale;
             wy += kWindowPitchY * scale) {
            for (float wx = 5.0f * scale; wx + kWindowWidth * scale < width - 4 * scale;
                 wx += kWindowPitchX * scale) {
                // Advances for unlit windows as well. The test below uses the upper bits, because
                // the low bits of such a generator repeat after short cycles.
                window = window * 1664525u + 1013904223u;
                if ((window >> 16) % kLitOneIn == 0) {
                    painter.DrawQuad(Rect(x + wx, wy, kWindowWidth * scale, kWindowHeight * scale),
                                     kLitWindow);
                }
            }
        }
        x += width;
    }
}

void LoadingScreen::DrawText(engine::Painter2D& painter, const std::string& text, float centreX,
                             float baseline, float pixelHeight, float maxWidth,
                             const Color& color) const {
    if (!font_ || text.empty()) {
        return;
    }
    float size = pixelHeight;
    const float width = font_->MeasureWidth(text, size);
    // Text measuring 1000 pixels with 500 allowed is set at half size. It is then measured again,
    // so that centring uses the final width.
    if (width > maxWidth) {
        size *= maxWidth / width;
    }
    const float shown = font_->MeasureWidth(text, size);
    const engine::Texture& atlas = font_->atlas();
    font_->Layout(
        text, engine::Vector2(centreX - shown * 0.5f, baseline), size,
        [&](const Rect& glyph, const Rect& uv) { painter.DrawQuad(glyph, color, &atlas, uv); });
}

}  // namespace game
