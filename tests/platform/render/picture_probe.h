#pragma once
// For tests that check pictures by colour: the colour where a camera draws a world point, and
// saving the picture when asked to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/render/camera.h"
#include "platform/render/render_system.h"
#include "platform/render/texture.h"

namespace engine::testing {

// The mean colour of the (2 half + 1) squared pixels around where `camera` draws `world`.
inline Color MeanColourAt(const Texture& picture, const Camera& camera, const Vector3& world,
                          int half) {
    const Vector3 at = camera.WorldToScreenPoint(world, picture.width(), picture.height());
    Color sum(0, 0, 0, 0);
    for (int dy = -half; dy <= half; ++dy) {
        for (int dx = -half; dx <= half; ++dx) {
            const Color c =
                picture.GetPixel(static_cast<int>(at.x) + dx, static_cast<int>(at.y) + dy);
            sum = Color(sum.r + c.r, sum.g + c.g, sum.b + c.b, 1.0f);
        }
    }
    const auto count = static_cast<float>((2 * half + 1) * (2 * half + 1));
    return Color(sum.r / count, sum.g / count, sum.b / count, 1.0f);
}

// With SANDBOX_WRITE_SCREENSHOTS=1 saves the renderer's last picture as `name`.png in the
// folder SANDBOX_SCREENSHOT_DIR names, else in `folder`.
inline void SaveScreenshotIfAsked(RenderSystem& renderer, std::filesystem::path folder,
                                  const std::string& name) {
    const char* write = std::getenv("SANDBOX_WRITE_SCREENSHOTS");
    if (!write || std::string(write) != "1") {
        return;
    }
    if (const char* dir = std::getenv("SANDBOX_SCREENSHOT_DIR")) {
        folder = dir;
    }
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(renderer.SaveScreenshot((folder / (name + ".png")).string()));
}

}  // namespace engine::testing
