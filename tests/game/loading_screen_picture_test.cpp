// The loading screen as the player sees it: the game's name over a night skyline, the task
// that runs and the bar filled to its fraction, drawn off screen through the renderer as the
// window draws it. With SANDBOX_SCREENSHOTS naming a folder the city's load is saved there as
// city_loading.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "game/game_scenes.h"
#include "game/loading_reporter.h"
#include "game/loading_screen.h"
#include "platform/core/core.h"
#include "platform/render/offscreen_context.h"
#include "platform/render/render_system.h"
#include "platform/render/texture.h"
#include "tests/game/screen_shape.h"
#include "world/build_settings.h"

namespace {

using engine::Color;
using engine::Rect;
using engine::Texture;
using game::LoadingScreen;

bool IsLetter(const Color& c) {  // the white of the title and the task
    return c.r > 0.75f && c.g > 0.75f && c.b > 0.75f;
}
bool IsFill(const Color& c) {
    return std::abs(c.r - LoadingScreen::kBarFill.r) < 0.05f &&
           std::abs(c.g - LoadingScreen::kBarFill.g) < 0.05f && c.b > 0.9f;
}
bool IsTrack(const Color& c) {
    return std::abs(c.r - LoadingScreen::kBarTrack.r) < 0.03f &&
           std::abs(c.b - LoadingScreen::kBarTrack.b) < 0.03f;
}

int Count(const Texture& picture, int x0, int x1, int y0, int y1,
          const std::function<bool(const Color&)>& test) {
    int count = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, picture.height()); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, picture.width()); ++x) {
            count += test(picture.GetPixel(x, y)) ? 1 : 0;
        }
    }
    return count;
}

class LoadingScreenPicture : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        static std::unique_ptr<engine::OffscreenContext> context =
            engine::OffscreenContext::Create(error);
        ASSERT_NE(context, nullptr) << "no OpenGL context for the loading screen: " << error;
        context->MakeCurrent();
        engine::Log::SetStderrEnabled(false);
    }
    void TearDown() override { engine::Log::SetStderrEnabled(true); }

    std::shared_ptr<Texture> Draw(LoadingScreen& screen, int width, int height) {
        engine::RenderSystem renderer(width, height);
        EXPECT_TRUE(renderer.usable());
        renderer.RenderScreen(screen, LoadingScreen::kBackground);
        return renderer.ReadPixels();
    }

    // What a picture shows along the middle row of the bar: the share filled from the left,
    // and whether every pixel of the row is fill or track.
    static void ExpectBar(const Texture& picture, float fraction) {
        const Rect bar = LoadingScreen::BarRect(picture.width(), picture.height());
        const int row = static_cast<int>(bar.center().y);
        const int x0 = static_cast<int>(bar.x), x1 = static_cast<int>(bar.max().x);
        const int filled = Count(picture, x0, x1, row, row + 1, IsFill);
        EXPECT_NEAR(static_cast<float>(filled) / (x1 - x0), fraction, 0.01f);
        EXPECT_EQ(filled + Count(picture, x0, x1, row, row + 1, IsTrack), x1 - x0);
        EXPECT_TRUE(IsFill(picture.GetPixel(x0 + 1, row)) || fraction < 0.01f)
            << "filled from the left";
    }
};

// The city's load heard as the game hears it: the screen shows the task that runs and its
// progress part way through.
TEST_F(LoadingScreenPicture, TheCityLoadShowsItsTaskAndProgress) {
    constexpr int kWidth = 960, kHeight = 540;
    engine::TimeState::Get().Reset();
    engine::Random::Seed(7);
    BuildSettings::Set(BuildSettings::Load());
    engine::Scene scene;
    game::InstallSystems(scene, /*windowed=*/false);
    game::RegisterScenes();
    LoadingScreen screen;
    std::shared_ptr<Texture> picture;
    std::string shownText;
    float shownFraction = 0;
    double now = 0;
    game::LoadingReporter reporter(
        nullptr, false,
        [&](const std::string& text, float fraction) {
            if (!picture && fraction >= 0.4f && fraction < 1.0f) {
                screen.Show(text, fraction);
                picture = Draw(screen, kWidth, kHeight);
                shownText = text;
                shownFraction = fraction;
            }
        },
        [&now] { return now += 1.0; });  // every report a second later: each one is drawn
    reporter.Listen();
    ASSERT_TRUE(scene.LoadSceneNow(1));
    ASSERT_TRUE(picture) << "the load never reached 40 %";
    EXPECT_EQ(shownText, "Baking the navigation mesh");
    if (const char* folder = std::getenv("SANDBOX_SCREENSHOTS")) {
        std::filesystem::create_directories(folder);
        engine::RenderSystem renderer(kWidth, kHeight);
        renderer.RenderScreen(screen, LoadingScreen::kBackground);
        EXPECT_TRUE(renderer.SaveScreenshot(std::string(folder) + "/city_loading.png"));
    }
    ExpectBar(*picture, shownFraction);
    const Rect bar = LoadingScreen::BarRect(kWidth, kHeight);
    const int barTop = static_cast<int>(bar.max().y);
    EXPECT_GT(Count(*picture, 0, kWidth, barTop, barTop + 40, IsLetter), 200) << "the task";
    EXPECT_GT(Count(*picture, 0, kWidth, kHeight / 2, kHeight, IsLetter), 2000) << "the title";
}

class LoadingScreenShape : public LoadingScreenPicture,
                           public ::testing::WithParamInterface<ScreenShape> {};

// A long task's text shrinks to the bar's width, and nothing of the text or the bar leaves the
// screen or covers another, at every phone shape.
TEST_P(LoadingScreenShape, TextAndBarFitTheScreen) {
    const ScreenShape& shape = GetParam();
    LoadingScreen screen;
    screen.Show("Baking the navigation mesh of every street, park, yard and alley of the city",
                0.25f);
    const auto picture = Draw(screen, shape.width, shape.height);
    ExpectBar(*picture, 0.25f);
    const Rect bar = LoadingScreen::BarRect(shape.width, shape.height);
    const int x0 = static_cast<int>(bar.x), x1 = static_cast<int>(bar.max().x);
    const int y0 = static_cast<int>(bar.y), y1 = static_cast<int>(bar.max().y);
    EXPECT_EQ(Count(*picture, 0, x0 - 2, 0, shape.height, IsLetter), 0) << "left of the bar";
    EXPECT_EQ(Count(*picture, x1 + 2, shape.width, 0, shape.height, IsLetter), 0)
        << "right of the bar";
    EXPECT_EQ(Count(*picture, x0, x1, y0 - 1, y1 + 1, IsLetter), 0) << "letters on the bar";
    EXPECT_GT(Count(*picture, x0, x1, y1, y1 + shape.height / 10, IsLetter), 100) << "the task";
}

INSTANTIATE_TEST_SUITE_P(Shapes, LoadingScreenShape,
                         ::testing::Values(ScreenShape{1280, 720, "16x9"},
                                           ScreenShape{1170, 540, "19x9"},
                                           ScreenShape{1024, 768, "4x3"},
                                           ScreenShape{320, 240, "Tiny"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
