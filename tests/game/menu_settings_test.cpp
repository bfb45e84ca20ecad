/*
 * Plays the menu and the game scene headless, pressing buttons and moving sliders by their path,
 * and checks that one Settings object lives through the scene changes and carries the menu's
 * values into the game's camera and grading. Scene changes are asked for first and take effect in
 * the frames that follow, so frames are run before the result is checked. The fixture replaces
 * process-wide state, such as the URL opener and the quality level, and its destructor puts it
 * back.
 */
#include "game/game_scenes.h"
#include "platform/render/game_window.h"
#include "platform/render/quality.h"
#include "platform/ui/button.h"
#include "platform/ui/slider.h"
#include "tests/world/world_fixture.h"
#include "world/settings.h"

namespace world_test {
namespace {

// The game's own build list (menu.json at 0, the playground at 1), headless.
class MenuToGameTest : public ::testing::Test {
  protected:
    MenuToGameTest() {
        TimeState::Get().Reset();
        Random::Seed(7);
        Log::SetStderrEnabled(false);
        BuildSettings::Set(TestBuildSettings());
        game::InstallSystems(scene, /*windowed=*/false);
        game::RegisterScenes();
        // Records the address instead of opening a browser, and reports success to the caller.
        Settings::urlOpener = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
        QualitySettings::SetQualityLevel(1);
    }
    ~MenuToGameTest() override {
        // The recording opener captures this fixture, so it must be gone before the fixture is.
        Settings::urlOpener = OpenUrl;
        QualitySettings::SetQualityLevel(1);
        ads::Install(nullptr);
        Log::SetStderrEnabled(true);
    }
    void Frames(int count) { scene.Run(count, kFrame); }
    GameObject& At(const char* path) {
        GameObject* found = scene.Find(path);
        if (!found) {
            // GoogleTest turns the exception into a failure of the running test, so callers can
            // use the reference unchecked.
            throw std::runtime_error(std::string("no ") + path);
        }
        return *found;
    }
    void Click(const char* path) {
        // Calls the handler directly, with no touch or hit test, so a covered button would still
        // respond. A click may change the scene, so references taken from the old one must not be
        // used afterwards.
        At(path).GetComponent<Button>()->onClick.Invoke();
        Frames(2);
    }
    Slider& SliderAt(const char* row, const char* name) {
        return *At((std::string("Canvas/SettingsPanel/") + row + "/" + name).c_str())
                    .GetComponent<Slider>();
    }
    ColorGrading& Grading() { return *Require(Settings::instance).postGrading; }

    Scene scene;
    std::vector<std::string> opened;
};

TEST_F(MenuToGameTest, MenuGameMenuGameKeepsPlayQualitySlidersAndOneSettings) {
    ASSERT_TRUE(scene.LoadSceneNow(0));
    Frames(2);
    // Kept as a bare address to show on each visit that the same object is still the instance.
    Settings* first = Settings::instance.get();
    ASSERT_NE(first, nullptr);
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE("menu visit " + std::to_string(visit));
        ASSERT_EQ(scene.buildIndex(), 0);
        EXPECT_EQ(scene.FindObjectsOfType<Settings>().size(), 1u);
        EXPECT_EQ(Settings::instance.get(), first);
        if (visit == 2) {
            EXPECT_FLOAT_EQ(SliderAt("DrawDistanceSliderRow", "DrawDistanceSlider").value(), 0.3f)
                << "the sliders start at the surviving values";
            EXPECT_FLOAT_EQ(SliderAt("SaturationSliderRow", "SaturationSlider").value(), 0.0f);
        }
        SliderAt("DrawDistanceSliderRow", "DrawDistanceSlider").SetValue(0.3f);
        SliderAt("SaturationSliderRow", "SaturationSlider").SetValue(0.0f);
        // Brightness differs between visits, 0.5 and then 1.0, so the second pass shows that the
        // new menu's sliders reach the surviving Settings.
        SliderAt("BrightnessSliderRow", "BrightnessSlider").SetValue(0.5f * visit);
        Frames(1);
        Click(visit == 1 ? "Canvas/SettingsPanel/Best" : "Canvas/SettingsPanel/Fantastic");
        EXPECT_EQ(QualitySettings::GetQualityLevel(), visit == 1 ? 0 : 2);
        Click("Canvas/StudioPage");
        // The list is never cleared, so one click per visit makes its size equal the visit number.
        ASSERT_EQ(opened.size(), static_cast<size_t>(visit));
        EXPECT_EQ(opened.back(), "https://example.org/studio");

        Click("Canvas/Play");
        ASSERT_EQ(scene.buildIndex(), 1);
        ASSERT_NE(Camera::main(), nullptr);
        EXPECT_FLOAT_EQ(Camera::main()->farClipPlane, 800.0f);
        EXPECT_FLOAT_EQ(Grading().saturation, 0.0f);
        EXPECT_FLOAT_EQ(Grading().postExposure, 0.5f * visit);
        Require(Settings::instance).LoadScene(0);
        Frames(2);
    }
}

TEST_F(MenuToGameTest, InTheGameQualityChangesAtOnceAndThePictureValuesAreWrittenEveryFrame) {
    ASSERT_TRUE(scene.LoadSceneNow(0));
    Frames(1);
    Click("Canvas/Play");
    Settings& settings = Require(Settings::instance);
    settings.SetQuality(2);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    // Both values are spoiled by hand, and a single frame must bring back those of the untouched
    // sliders.
    Camera::main()->SetFarClipPlane(100.0f);
    Grading().saturation = 2.0f;
    Frames(1);
    EXPECT_FLOAT_EQ(Camera::main()->farClipPlane, 1000.0f) << "slider default 0.5";
    EXPECT_FLOAT_EQ(Grading().saturation, 1.0f);

    LogCapture log;
    settings.SetQuality(3);
    // Levels on either side of the range are refused, and the 2 set earlier stays.
    settings.SetQuality(-1);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    // An unknown build index logs a warning and leaves the game scene loaded.
    settings.LoadScene(9);
    Frames(2);
    EXPECT_EQ(scene.buildIndex(), 1);
    EXPECT_TRUE(log.Contains("no quality level 3", LogLevel::Warning));
    EXPECT_TRUE(log.Contains("no scene with build index 9", LogLevel::Warning));
}

TEST_F(MenuToGameTest, ASecondSettingsDestroysItselfAndTheFirstKeepsItsLastValues) {
    ASSERT_TRUE(scene.LoadSceneNow(0));
    Frames(2);
    Settings* first = Settings::instance.get();
    first->drawDistance = 0.25f;
    SliderAt("DrawDistanceSliderRow", "DrawDistanceSlider").SetValue(0.25f);
    Frames(1);
    Click("Canvas/Play");
    // Loading the menu again brings its own Settings, which must give way to the first within
    // these two frames.
    Require(Settings::instance).LoadScene(0);
    Frames(2);
    // These sliders belonged to the first menu scene, so the surviving object's reference to them
    // now tests false.
    EXPECT_FALSE(first->brightnessSlider) << "its own sliders are gone";
    EXPECT_EQ(Settings::instance.get(), first);
    EXPECT_FLOAT_EQ(first->drawDistance, 0.25f) << "the menu step is skipped";
    EXPECT_EQ(scene.FindObjectsOfType<Settings>().size(), 1u);
}

}  // namespace
}  // namespace world_test
