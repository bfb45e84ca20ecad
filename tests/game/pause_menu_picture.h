#pragma once
#include <gtest/gtest.h>

#include "platform/render/rect.h"
#include "platform/render/texture.h"

namespace game_test {

// The pause menu drawn over the game: the game behind it dimmed (the same point `sky`, in
// pixels, darker than before the pause), the green resume button and the red one back to the
// menu, looked at just inside their rectangles' lower-left corners.
inline void ExpectPauseMenuDrawn(const engine::Texture& before, const engine::Texture& paused,
                                 const engine::Vector2& sky, const engine::Rect& resumeButton,
                                 const engine::Rect& menuButton) {
    auto at = [](const engine::Texture& picture, const engine::Vector2& point) {
        return picture.GetPixel(static_cast<int>(point.x), static_cast<int>(point.y));
    };
    EXPECT_LT(at(paused, sky).b, at(before, sky).b * 0.6f) << "the game is dimmed";
    const engine::Color resume = at(paused, resumeButton.min() + engine::Vector2(6, 6));
    EXPECT_TRUE(resume.g > 0.45f && resume.g > resume.r + 0.2f) << "the green resume button";
    const engine::Color back = at(paused, menuButton.min() + engine::Vector2(6, 6));
    EXPECT_TRUE(back.r > back.g + 0.15f) << "the red button back to the menu";
}

}  // namespace game_test
