/*
 * Drives a pause menu by key presses and direct calls, then checks the game clock, which objects
 * are shown, the slider values and the scene that follows. The fixture builds the panel, group and
 * sliders and hands them to the menu before any frame runs. Each test then steps one frame before
 * pausing, and a test that wants settings creates them ahead of that frame.
 */
#include "world/pause_menu.h"
#include "platform/ui/slider.h"
#include "world/settings.h"
#include "world_fixture.h"

namespace world_test {
namespace {

// A pause menu with its panel, the settings group and three sliders, over a game scene
// whose settings object came from the menu.
class PauseMenuTest : public WorldTest {
  protected:
    // The references below have initialisers, so the objects and the menu already exist when this
    // body runs.
    PauseMenuTest() {
        // Scene 0 holds one object named "Menu", which the last test counts to tell that the scene
        // was loaded.
        SceneList::Register(0, [](Scene& menu) {
            menu.CreateObject("Menu");
            return true;
        });
        menu.menuPanel = Handle<GameObject>(&panel);
        menu.settingsGroup = Handle<GameObject>(&group);
        menu.brightnessSlider = Handle<Slider>(&AddSlider("Brightness", -2, 2));
        menu.saturationSlider = Handle<Slider>(&AddSlider("Saturation", 0, 2));
        menu.drawDistanceSlider = Handle<Slider>(&AddSlider("DrawDistance", 0, 1));
    }
    // The time scale outlives the fixture, and the first test ends with it at 0.5.
    ~PauseMenuTest() override { Time::SetTimeScale(1.0f); }
    Slider& AddSlider(const char* name, float low, float high) {
        Slider& slider = Object(name, {}, &group.transform()).AddComponent<Slider>();
        slider.minValue = low;
        slider.maxValue = high;
        return slider;
    }
    // The three values differ and lie within their sliders' ranges, so a slider tied to the wrong
    // setting shows up.
    Settings& MakeSettings() {
        Settings& settings = Object("Settings").AddComponent<Settings>();
        settings.brightnes = 0.5f;
        settings.saturation = 1.2f;
        settings.drawDistance = 0.3f;
        return settings;
    }

    // Keep this order: the group takes the panel's transform as its parent.
    GameObject& panel = Object("PausePanel");
    GameObject& group = Object("SettingsGroup", {}, &panel.transform());
    PauseMenu& menu = Object("PauseCanvas").AddComponent<PauseMenu>();
};

TEST_F(PauseMenuTest, EscapeStopsGameTimeAndShowsTheMenuUntilEscapeAgain) {
    Time::SetTimeScale(0.5f);  // a slow-motion effect in force when pausing
    Frames(1);
    EXPECT_FALSE(panel.activeSelf());
    Tap(KeyCode::Escape);
    EXPECT_TRUE(menu.paused());
    EXPECT_TRUE(panel.activeSelf());
    const float gameTime = Time::time();
    Seconds(1.0f);
    EXPECT_EQ(Time::time(), gameTime);
    Tap(KeyCode::Escape);
    EXPECT_FALSE(menu.paused());
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    // The button's operation and a second press while open change nothing more.
    menu.Pause();
    // If this second call saved the stopped scale as the one to restore, Resume would not bring
    // back 0.5.
    menu.Pause();
    menu.Resume();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
}

TEST_F(PauseMenuTest, SlidersStartFromTheSettingsAndWriteThemBack) {
    Settings& settings = MakeSettings();
    Frames(1);
    ASSERT_EQ(Settings::instance.get(), &settings);
    menu.Pause();
    EXPECT_TRUE(group.activeSelf());
    EXPECT_FLOAT_EQ(menu.brightnessSlider->value(), 0.5f);
    EXPECT_FLOAT_EQ(menu.saturationSlider->value(), 1.2f);
    EXPECT_FLOAT_EQ(menu.drawDistanceSlider->value(), 0.3f);
    menu.drawDistanceSlider->SetValue(0.8f);
    menu.brightnessSlider->SetValue(-1.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(settings.drawDistance, 0.8f);
    EXPECT_FLOAT_EQ(settings.brightnes, -1.0f);
    EXPECT_FLOAT_EQ(settings.saturation, 1.2f);
    menu.Resume();
    EXPECT_FLOAT_EQ(settings.drawDistance, 0.8f);
}

TEST_F(PauseMenuTest, WithoutSettingsTheSlidersAreHidden) {
    Frames(1);
    menu.Pause();
    EXPECT_TRUE(panel.activeSelf());
    // The group's own flag is read, since its parent panel is showing.
    EXPECT_FALSE(group.activeSelf());
    Frames(2);  // nothing to write to
}

TEST_F(PauseMenuTest, BackToTheMenuResumesTimeAndLoadsTheMenuScene) {
    Frames(1);
    menu.Pause();
    menu.BackToMenu();
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    // The new scene is looked for only after a further frame.
    Frames(1);
    EXPECT_EQ(CountNamed("Menu"), 1);
    EXPECT_EQ(CountNamed("PausePanel"), 0);
}

}  // namespace
}  // namespace world_test
