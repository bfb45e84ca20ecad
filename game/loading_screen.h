#pragma once
#include <memory>
#include <string>

#include "platform/math/math.h"
#include "platform/render/overlay.h"
#include "platform/render/rect.h"

namespace engine {
class Font;
}

namespace game {

// The loading screen: the game's name over a night skyline, the task that is running and a
// bar filled to its fraction, laid out by the screen's height so it reads the same on every
// phone shape. Drawn as an overlay on its own (RenderSystem::RenderScreen) while a scene is
// built, in a window or off screen.
class LoadingScreen : public engine::OverlayProvider {
  public:
    static constexpr engine::Color kBackground{0.05f, 0.07f, 0.12f, 1.0f};
    static constexpr engine::Color kBarFill{0.25f, 0.6f, 1.0f, 1.0f};
    static constexpr engine::Color kBarTrack{0.13f, 0.16f, 0.23f, 1.0f};
    static constexpr engine::Color kText{0.93f, 0.95f, 1.0f, 1.0f};

    LoadingScreen();

    // The task's text and its fraction done ([0, 1]; anything else counts as 0 or 1).
    void Show(std::string text, float fraction);

    void DrawOverlay(engine::Painter2D& painter, int screenWidth, int screenHeight) override;

    // Where the bar's track lies on a screen of that size, in pixels from the bottom left.
    static engine::Rect BarRect(int screenWidth, int screenHeight);

  private:
    void DrawSkyline(engine::Painter2D& painter, int screenWidth, int screenHeight) const;
    // The text centred on `centreX` with its baseline at `baseline`, shrunk to fit `maxWidth`.
    void DrawText(engine::Painter2D& painter, const std::string& text, float centreX,
                  float baseline, float pixelHeight, float maxWidth,
                  const engine::Color& color) const;

    std::shared_ptr<engine::Font> font_;
    std::string text_;
    float fraction_ = 0.0f;
};

}  // namespace game
