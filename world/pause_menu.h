#pragma once
#include "platform/core/core.h"
#include "platform/ui/slider.h"

// The in-game pause menu. Escape or the pause button (operation "Pause") stops game time and
// shows `menuPanel`; "Resume" (or Escape again) hides it and gives the time scale back.
// While it is open its three sliders write the picture values of `Settings.instance`
// (which applies them in the game every frame), starting from that instance's values;
// without a settings instance (a game started past the menu) `settingsGroup`, which holds
// them, is hidden. "BackToMenu" resumes and loads the
// menu scene (build index 0).
class PauseMenu : public engine::Component {
    SANDBOX_COMPONENT(PauseMenu, engine::Component)

  public:
    static void Describe(engine::TypeBuilder<PauseMenu>& t);

    engine::Handle<engine::GameObject> menuPanel;
    engine::Handle<engine::GameObject> settingsGroup;
    engine::Handle<engine::Slider> brightnessSlider;
    engine::Handle<engine::Slider> saturationSlider;
    engine::Handle<engine::Slider> drawDistanceSlider;

    bool paused() const { return paused_; }

    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

    void Pause();
    void Resume();
    void BackToMenu();

  private:
    void ShowSettings();
    void WriteSettings();

    bool paused_ = false;
    float resumeScale_ = 1.0f;
};
