/*
 * Holds the pause state and applies its effects to game time, desktop keys, the panel and the
 * settings. Only Pause and Resume change paused_, and both return early when there is nothing to
 * change, so the buttons and Escape can share them. Pause records the time scale and the controls
 * it disabled, which Resume needs to put things back. While the menu is open, OnUpdate copies the
 * sliders into Settings each frame.
 */
#include "world/pause_menu.h"

#include "platform/core/field_codecs.h"
#include "platform/input/input.h"
#include "world/settings.h"

void PauseMenu::Describe(engine::TypeBuilder<PauseMenu>& t) {
    t.Field("menuPanel", &PauseMenu::menuPanel)
        .Field("settingsGroup", &PauseMenu::settingsGroup)
        .Field("brightnessSlider", &PauseMenu::brightnessSlider)
        .Field("saturationSlider", &PauseMenu::saturationSlider)
        .Field("drawDistanceSlider", &PauseMenu::drawDistanceSlider)
        .Operation("Pause", &PauseMenu::Pause)
        .Operation("Resume", &PauseMenu::Resume)
        .Operation("BackToMenu", &PauseMenu::BackToMenu);
}

void PauseMenu::OnStart() {
    if (engine::GameObject* panel = menuPanel.get()) {
        panel->SetActive(false);
    }
}

void PauseMenu::OnUpdate() {
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) {
        if (paused_) {
            Resume();
        } else {
            Pause();
        }
        return;
    }
    if (paused_) {
        WriteSettings();
    }
}

void PauseMenu::OnDestroy() {
    if (paused_) {
        engine::Time::SetTimeScale(resumeScale_);  // a scene load must not leave time stopped
    }
}

void PauseMenu::Pause() {
    if (paused_) {
        return;
    }
    paused_ = true;
    // Saved before time stops, so a game running at 0.5 resumes at 0.5. Without the early return
    // above, a second Pause would store 0 here.
    resumeScale_ = engine::Time::timeScale();
    engine::Time::SetTimeScale(0.0f);
    HoldOffDesktopKeys();
    if (engine::GameObject* panel = menuPanel.get()) {
        panel->SetActive(true);
    }
    ShowSettings();
}

void PauseMenu::Resume() {
    if (!paused_) {
        return;
    }
    // Catches slider changes made since the last frame's write.
    WriteSettings();
    paused_ = false;
    engine::Time::SetTimeScale(resumeScale_);
    GiveBackDesktopKeys();
    if (engine::GameObject* panel = menuPanel.get()) {
        panel->SetActive(false);
    }
}

void PauseMenu::HoldOffDesktopKeys() {
    heldOff_.clear();
    for (DesktopControls* controls : scene().FindObjectsOfType<DesktopControls>()) {
        // Only controls that are on now are switched off and remembered, so ones disabled for
        // another reason stay disabled after Resume.
        if (controls->enabled()) {
            controls->SetEnabled(false);
            heldOff_.emplace_back(controls);
        }
    }
}

void PauseMenu::GiveBackDesktopKeys() {
    for (const engine::Handle<DesktopControls>& controls : heldOff_) {
        // A handle that no longer resolves is skipped.
        if (DesktopControls* held = controls.get()) {
            held->SetEnabled(true);
        }
    }
    heldOff_.clear();
}

void PauseMenu::BackToMenu() {
    // Resuming first writes the sliders and restores the time scale before the scene is replaced.
    Resume();
    scene().LoadScene(0);
}

void PauseMenu::ShowSettings() {
    const Settings* settings = Settings::instance.get();
    if (engine::GameObject* group = settingsGroup.get()) {
        group->SetActive(settings != nullptr);
    }
    if (!settings) {
        return;
    }
    const auto show = [](engine::Slider* slider, float value) {
        if (slider) {
            slider->SetValue(value);
        }
    };
    // The sliders must show the stored values before the next WriteSettings, which would otherwise
    // overwrite the settings with whatever the sliders held.
    show(brightnessSlider.get(), settings->brightnes);
    show(saturationSlider.get(), settings->saturation);
    show(drawDistanceSlider.get(), settings->drawDistance);
}

void PauseMenu::WriteSettings() {
    Settings* settings = Settings::instance.get();
    if (!settings) {
        return;
    }
    if (const engine::Slider* slider = brightnessSlider.get()) {
        settings->brightnes = slider->value();
    }
    if (const engine::Slider* slider = saturationSlider.get()) {
        settings->saturation = slider->value();
    }
    if (const engine::Slider* slider = drawDistanceSlider.get()) {
        settings->drawDistance = slider->value();
    }
}
