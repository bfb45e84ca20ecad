#pragma once
#include <functional>
#include <string>

#include "platform/core/core.h"
#include "platform/render/color_grading.h"
#include "platform/ui/slider.h"

// The picture settings. Lives in the menu (build index 0) and survives into the game (build
// index 1): in the menu it reads its three sliders every frame, in the game it writes the
// main camera's far clip plane (500 + 1000 x drawDistance metres) and the colour grading's
// saturation and post-exposure every frame. The first one is `instance`; a later duplicate
// destroys itself (its object, already marked to survive, stays).
class Settings : public engine::Component {
    SANDBOX_COMPONENT(Settings, engine::Component)

  public:
    static void Describe(engine::TypeBuilder<Settings>& t);

    static engine::Handle<Settings> instance;

    float brightnes = 0.0f;     // post-exposure, EV
    float drawDistance = 0.0f;  // far clip = 500 + 1000 x this, metres
    float saturation = 0.0f;    // colour-grading saturation
    engine::Handle<engine::Slider> brightnessSlider;
    engine::Handle<engine::Slider> saturationSlider;
    engine::Handle<engine::Slider> DrawDistanceSlider;
    engine::Handle<engine::GameObject> profile;        // the object holding the grading
    engine::Handle<engine::ColorGrading> postGrading;  // looked up from `profile` at start

    static constexpr float kBaseFarClip = 500.0f;      // metres
    static constexpr float kFarClipPerUnit = 1000.0f;  // metres per slider unit

    // Opens the studio page; the desktop build asks the system browser (replaceable in tests).
    static std::function<bool(const std::string&)> urlOpener;

    void OnStart() override;
    void OnUpdate() override;

    void SetQuality(int index);
    void Instagram();
    void LoadScene(int index);

  private:
    void ReadSliders();
    void ApplyToGame();
};
