#pragma once
#include "platform/core/core.h"
#include "platform/ui/slider.h"
#include "player/desktop_controls.h"

// The in-game pause menu. Escape or the pause button (operation "Pause") stops game time and
// shows `menuPanel`; "Resume" (or Escape again) hides it and gives the time scale back.
// While it is open its three sliders write the picture values of `Settings.instance`
// (which applies them in the game every frame), starting from that instance's values;
// without a settings instance (a game started past the menu) `settingsGroup`, which holds
// them, is hidden. "BackToMenu" resumes and loads the
// menu scene (build index 0). While paused the scene's desktop key bindings are off, so only
// the menu's own keys (Escape) act.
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
    void HoldOffDesktopKeys();
    void GiveBackDesktopKeys();

    bool paused_ = false;
    float resumeScale_ = 1.0f;
    std::vector<engine::Handle<DesktopControls>> heldOff_;  // switched off by the pause
};
