#include "world/settings_menu.h"

#include "platform/core/field_codecs.h"
#include "world/settings.h"

void SettingsMenu::Describe(engine::TypeBuilder<SettingsMenu>& t) {
    t.Field("brightnessSlider", &SettingsMenu::brightnessSlider)
        .Field("saturationSlider", &SettingsMenu::saturationSlider)
        .Field("DrawDistanceSlider", &SettingsMenu::DrawDistanceSlider)
        .Operation("Play", &SettingsMenu::Play)
        .Operation("SetQuality", &SettingsMenu::SetQuality)
        .Operation("Instagram", &SettingsMenu::Instagram)
        .Operation("BrightnessChanged", &SettingsMenu::BrightnessChanged)
        .Operation("SaturationChanged", &SettingsMenu::SaturationChanged)
        .Operation("DrawDistanceChanged", &SettingsMenu::DrawDistanceChanged);
}

void SettingsMenu::OnStart() {
    Settings* settings = Settings::instance.get();
    // On the first visit the instance reads these very sliders; later it keeps the values.
    if (!settings || settings->brightnessSlider.get() == brightnessSlider.get()) {
        return;
    }
    const float brightness = settings->brightnes;
    const float saturation = settings->saturation;
    const float drawDistance = settings->drawDistance;
    engine::Require(brightnessSlider).SetValue(brightness);
    engine::Require(saturationSlider).SetValue(saturation);
    engine::Require(DrawDistanceSlider).SetValue(drawDistance);
}

Settings* SettingsMenu::SliderTarget() {
    // In the menu's first frame (entered from the game's pause menu, say) the menu's own
    // Settings has not yet taken the instance; it reads these sliders itself from its start.
    return Settings::instance.get();
}

void SettingsMenu::Play() {
    engine::Require(Settings::instance).LoadScene(kGameScene);
}

void SettingsMenu::SetQuality(int index) {
    engine::Require(Settings::instance).SetQuality(index);
}

void SettingsMenu::Instagram() {
    engine::Require(Settings::instance).Instagram();
}

void SettingsMenu::BrightnessChanged() {
    if (Settings* settings = SliderTarget()) {
        settings->brightnes = engine::Require(brightnessSlider).value();
    }
}

void SettingsMenu::SaturationChanged() {
    if (Settings* settings = SliderTarget()) {
        settings->saturation = engine::Require(saturationSlider).value();
    }
}

void SettingsMenu::DrawDistanceChanged() {
    if (Settings* settings = SliderTarget()) {
        settings->drawDistance = engine::Require(DrawDistanceSlider).value();
    }
}
