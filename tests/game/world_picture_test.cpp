/*
 * Draws the game's scenes off screen and judges them by pixels, either at single points or
 * averaged over a grid. Time and drawing are kept apart: Seconds steps the scene with rendering
 * off, and Shot turns it on for one frame. The pixel helpers read back what the renderer holds, so
 * a test must change the state, let time pass and call Shot before it measures. Both tests begin
 * in the menu, set sliders there and enter the game through the Play button.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/render/texture.h"
#include "platform/ui/button.h"
#include "platform/ui/slider.h"
#include "platform/ui/widget.h"
#include "tests/game/game_scene_picture.h"
#include "tests/world/world_fixture.h"
#include "world/settings.h"

namespace world_test {
namespace {

// The game's own scenes drawn off screen: the menu with its settings, the dial pad with a
// code typed, the house advert after a spawn, and the game with saturation 0 and with a
// high exposure. With SANDBOX_SCREENSHOTS naming a folder the pictures are saved there.
class WorldPictureTest : public ::testing::Test {
  protected:
    static constexpr int kWidth = 960;
    static constexpr int kHeight = 540;

    void SetUp() override {
        // The picture owns the scene; the two raw pointers are shortcuts into it and must not be
        // used after TearDown ends it.
        StartGameScenePicture(picture, kWidth, kHeight);
        scene = picture.scene.get();
        renderer = picture.renderer;
    }
    void TearDown() override { EndGameScenePicture(picture); }

    // Steps without drawing (drawing is slow in software); Shot draws one frame.
    void Seconds(float seconds) {
        scene->SetRendering(false);
        // Adding 0.5 before the cast rounds to the nearest whole frame instead of cutting off: 2.5
        // s gives 150 frames.
        scene->Run(static_cast<int>(seconds * 60.0f + 0.5f), kFrame);
    }
    void Shot(const char* name) {
        scene->SetRendering(true);
        scene->Run(1, kFrame);
        // The frame is drawn whether or not a folder is named, since the pixel checks depend on
        // it; the variable decides only about saving.
        if (const char* folder = std::getenv("SANDBOX_SCREENSHOTS")) {
            std::filesystem::create_directories(folder);
            EXPECT_TRUE(renderer->SaveScreenshot(std::string(folder) + "/" + name + ".png"));
        }
    }
    GameObject& At(const std::string& path) {
        GameObject* found = scene->Find(path);
        if (!found) {
            // Throwing makes a wrong path fail the test with the path in the message, where a null
            // pointer would crash the helpers that use the result at once.
            throw std::runtime_error("no " + path);
        }
        return *found;
    }
    void Click(const std::string& path) {
        // The handler is invoked directly, so the button's place on the screen plays no part. The
        // 0.1 s that follow give the scene six frames to react, for instance to load another
        // scene.
        At(path).GetComponent<Button>()->onClick.Invoke();
        Seconds(0.1f);
    }
    void SetSlider(const char* row, const char* name, float value) {
        At(std::string("Canvas/SettingsPanel/") + row + "/" + name)
            .GetComponent<Slider>()
            ->SetValue(value);
    }
    // The pixel at a fraction of the picture (from the bottom-left).
    Color Pixel(float x, float y) {
        // Scaling by the size minus one keeps the fraction 1 inside the picture: x = 1 reads
        // column 959, and x = 0.5 reads column 479.
        return renderer->ReadPixels()->GetPixel(static_cast<int>(x * (kWidth - 1)),
                                                static_cast<int>(y * (kHeight - 1)));
    }
    // Share of sampled pixels whose channels differ by more than `spread`.
    float ColourfulShare(float spread) {
        // The local picture hides the fixture member of that name. Sampling each sixth row and
        // column gives 160 by 90, or 14400 samples.
        const auto picture = renderer->ReadPixels();
        int colourful = 0, total = 0;
        for (int y = 0; y < kHeight; y += 6) {
            for (int x = 0; x < kWidth; x += 6) {
                const Color c = picture->GetPixel(x, y);
                // The gap between the strongest and weakest channel is 0 for a pure grey of any
                // brightness, so it measures colour without regard to light.
                colourful += std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > spread;
                ++total;
            }
        }
        return static_cast<float>(colourful) / static_cast<float>(total);
    }
    float MeanLuminance(float fromY, float toY) {
        const auto picture = renderer->ReadPixels();
        double sum = 0.0;
        int count = 0;
        // The limits are fractions of the height from the bottom. A band from 0.2 to 0.8 covers
        // rows 108 to 431. It must hold at least one row, because the sum is divided by the number
        // of samples.
        for (int y = static_cast<int>(fromY * kHeight); y < static_cast<int>(toY * kHeight);
             y += 4) {
            for (int x = 0; x < kWidth; x += 4) {
                const Color c = picture->GetPixel(x, y);
                // The weights add up to 1, so white gives 1 and the result stays on the same scale
                // as the channels.
                sum += 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
                ++count;
            }
        }
        return static_cast<float>(sum / count);
    }
    // Each colour channel must be within the tolerance on its own; alpha is not compared.
    static bool Near(const Color& a, const Color& b, float tolerance = 0.06f) {
        return std::abs(a.r - b.r) < tolerance && std::abs(a.g - b.g) < tolerance &&
               std::abs(a.b - b.b) < tolerance;
    }

    GameScenePicture picture;
    Scene* scene = nullptr;
    RenderSystem* renderer = nullptr;
};

TEST_F(WorldPictureTest, MenuWithSettingsThenDialPadAndTheAdvertAfterASpawn) {
    ASSERT_TRUE(scene->LoadSceneNow(0));
    SetSlider("DrawDistanceSliderRow", "DrawDistanceSlider", 0.8f);
    Seconds(1.0f);
    Shot("menu_settings");
    EXPECT_TRUE(Near(Pixel(0.25f, 0.3f), Color(0.15f, 0.6f, 0.3f))) << "the green Play button";
    EXPECT_TRUE(Near(Pixel(0.9f, 0.6f), Color(0.07f, 0.09f, 0.14f), 0.08f)) << "the settings panel";
    const Rect slider = At("Canvas/SettingsPanel/DrawDistanceSliderRow/DrawDistanceSlider")
                            .GetComponent<Widget>()
                            ->ScreenRect(kWidth, kHeight);
    // The sample sits at 60 percent of the slider's width, short of the 0.8 set above, where the
    // fill colour is expected.
    const Vector2 inFill = slider.min() + Vector2(slider.width * 0.6f, slider.height * 0.5f);
    const Color fill =
        renderer->ReadPixels()->GetPixel(static_cast<int>(inFill.x), static_cast<int>(inFill.y));
    EXPECT_TRUE(Near(fill, Color(0.3f, 0.6f, 1.0f), 0.08f))
        << fill.r << " " << fill.g << " " << fill.b;

    Click("Canvas/Play");
    // The paths used from here on belong to the game scene, so the test stops if Play did not lead
    // there.
    ASSERT_EQ(scene->buildIndex(), 1);
    Seconds(2.5f);  // the advert loads meanwhile
    Click("PhoneCanvas/PhoneButton");
    for (const char* digit : {"1", "0", "0", "0"}) {
        Click(std::string("PhoneCanvas/DialPad/Key ") + digit);
    }
    EXPECT_EQ(At("PhoneCanvas/DialPad/Screen/Number").GetComponent<TextLabel>()->text, "1000");
    Seconds(0.2f);
    Shot("dial_pad_code");
    EXPECT_TRUE(Near(Pixel(0.05f, 0.8f), Color(0.72f, 0.85f, 0.75f))) << "the phone's screen";
    bool digitInk = false;  // dark text on the pale screen
    // A step of 0.003 is just under three pixels at this width, so the scan along one row finds a
    // stroke three or more pixels wide. One dark sample is enough.
    for (float x = 0.05f; x < 0.2f; x += 0.003f) {
        const Color c = Pixel(x, 0.8f);
        digitInk = digitInk || (c.r < 0.3f && c.g < 0.4f);
    }
    EXPECT_TRUE(digitInk) << "the typed code is drawn";

    Click("PhoneCanvas/DialPad/Key Dial");
    ASSERT_NE(scene->Find("Sedan"), nullptr) << "code 1000 spawns the sedan";
    Seconds(1.0f);
    Shot("house_advert");
    // The expected colour comes from the build settings, so a change of the first card's colour
    // does not break the test. Two points far apart are compared to show that the card spreads
    // over the view.
    const Color card = BuildSettings::Get().houseAdverts.cards.at(0).color;
    EXPECT_TRUE(Near(Pixel(0.5f, 0.2f), card)) << "the card covers the game";
    EXPECT_TRUE(Near(Pixel(0.1f, 0.9f), card));
    Seconds(2.5f);
    Shot("house_advert_close");
    EXPECT_TRUE(Near(Pixel(0.95f, 0.88f), Color(0.95f, 0.95f, 0.95f))) << "the close button";
}

TEST_F(WorldPictureTest, GameWithSaturationZeroAndWithAHighExposure) {
    ASSERT_TRUE(scene->LoadSceneNow(0));
    Seconds(0.2f);
    SetSlider("SaturationSliderRow", "SaturationSlider", 0.0f);
    Seconds(0.2f);
    Click("Canvas/Play");
    Seconds(1.5f);
    // The minimap's markers are coloured on purpose, like any HUD drawn over the grading.
    GameObject* map = scene->Find("Canvas/Minimap");
    ASSERT_NE(map, nullptr);
    map->SetActive(false);
    Seconds(kFrame);
    Shot("game_saturation_0");
    // Of the 14400 samples, fewer than 288 may show a channel gap above 0.04.
    EXPECT_LT(ColourfulShare(0.04f), 0.02f) << "grey everywhere (the widgets are grey too)";
    // This is the reference for the second run, which measures the same band. A value of 0.3 asks
    // for more than 0.54 later; a value of 0.5 would ask for 0.9, so the limit of 0.75 applies
    // instead.
    const float normalLuminance = MeanLuminance(0.2f, 0.8f);

    // The way back to the menu goes through the game's own Settings object. The wait after it lets
    // the menu come up before its sliders are looked up by path.
    Require(Settings::instance).LoadScene(0);
    Seconds(0.2f);
    // Saturation is set explicitly, so the second run does not depend on whether the earlier 0 was
    // carried over.
    SetSlider("SaturationSliderRow", "SaturationSlider", 1.0f);
    SetSlider("BrightnessSliderRow", "BrightnessSlider", 1.5f);
    Seconds(0.2f);
    Click("Canvas/Play");
    Seconds(1.5f);
    Shot("game_high_exposure");
    EXPECT_GT(ColourfulShare(0.04f), 0.3f) << "colour is back";
    // 1.5 EV brighter: nearly twice as bright, or most of the way to white where a lit
    // street clips.
    EXPECT_GT(MeanLuminance(0.2f, 0.8f), std::min(normalLuminance * 1.8f, 0.75f));
}

}  // namespace
}  // namespace world_test
