#pragma once
#include "platform/core/core.h"
#include "platform/ui/slider.h"

class Settings;

// The menu's buttons and sliders, acting on the surviving Settings.instance rather than on
// the menu's own Settings (which destroys itself on every visit after the first): Play loads
// the game, the quality buttons and the studio page button go to the instance, and the
// sliders write its values. On a return visit the sliders start at the instance's values.
class SettingsMenu : public engine::Component {
    SANDBOX_COMPONENT(SettingsMenu, engine::Component)

  public:
    static void Describe(engine::TypeBuilder<SettingsMenu>& t);

    engine::Handle<engine::Slider> brightnessSlider;
    engine::Handle<engine::Slider> saturationSlider;
    engine::Handle<engine::Slider> DrawDistanceSlider;

    static constexpr int kGameScene = 1;

    void OnStart() override;

    void Play();
    void SetQuality(int index);
    void Instagram();
    void BrightnessChanged();
    void SaturationChanged();
    void DrawDistanceChanged();

  private:
    // The settings the sliders write, or nullptr while none has taken the instance.
    static Settings* SliderTarget();
};
