/*
 * Carries the picture values from the menu scene into the game scene. The first instance to start
 * claims the static handle and looks up its colour grading; after that the current build index
 * decides, each frame, whether values flow in from the sliders or out to the camera and grading.
 * In a scene with another index neither happens. The quality, page and scene operations work apart
 * from that flow.
 */
#include "world/settings.h"

#include "platform/core/field_codecs.h"
#include "platform/render/camera.h"
#include "platform/render/game_window.h"
#include "platform/render/quality.h"
#include "world/build_settings.h"
#include "world/graphics_set.h"

namespace {
constexpr int kMenuScene = 0;
constexpr int kGameScene = 1;
}  // namespace

engine::Handle<Settings> Settings::instance;
std::function<bool(const std::string&)> Settings::urlOpener = engine::OpenUrl;

void Settings::Describe(engine::TypeBuilder<Settings>& t) {
    t.Field("brightnes", &Settings::brightnes)
        .Field("drawDistance", &Settings::drawDistance)
        .Field("saturation", &Settings::saturation)
        .Field("brightnessSlider", &Settings::brightnessSlider)
        .Field("saturationSlider", &Settings::saturationSlider)
        .Field("DrawDistanceSlider", &Settings::DrawDistanceSlider)
        .Field("profile", &Settings::profile)
        .Operation("SetQuality", &Settings::SetQuality)
        .Operation("Instagram", &Settings::Instagram)
        .Operation("LoadScene", &Settings::LoadScene);
}

void Settings::OnStart() {
    gameObject().DontDestroyOnLoad();
    if (!instance) {
        instance = this;
    } else if (instance.get() != this) {
        // Returning here skips the grading lookup, so the duplicate leaves the first instance's
        // handle and values untouched.
        Destroy(*this);
        return;
    }
    postGrading = engine::Require(profile).GetComponent<engine::ColorGrading>();
}

void Settings::OnUpdate() {
    if (scene().buildIndex() == kMenuScene) {
        ReadSliders();
    } else if (scene().buildIndex() == kGameScene) {
        ApplyToGame();
    }
}

void Settings::ReadSliders() {
    // All three sliders are checked before any is read, so a missing one leaves the last values
    // whole.
    if (!brightnessSlider || !saturationSlider || !DrawDistanceSlider) {
        return;
    }
    brightnes = brightnessSlider->value();
    saturation = saturationSlider->value();
    drawDistance = DrawDistanceSlider->value();
}

void Settings::ApplyToGame() {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) {
        throw engine::MissingReference("no main camera");
    }
    // A drawDistance of 0.5 gives 500 + 0.5 x 1000 = 1000 metres.
    camera->SetFarClipPlane(kBaseFarClip + drawDistance * kFarClipPerUnit);
    engine::ColorGrading& grading = engine::Require(postGrading);
    grading.saturation = saturation;
    grading.postExposure = brightnes;
}

void Settings::SetQuality(int index) {
    SelectQualityLevel(index);
}

void Settings::Instagram() {
    urlOpener(BuildSettings::Get().socialPage);
}

void Settings::LoadScene(int index) {
    // An index the scene list lacks only logs a warning, and no load is requested.
    if (!engine::SceneList::Has(index)) {
        engine::Log::Warning("no scene with build index " + std::to_string(index));
        return;
    }
    scene().LoadScene(index);
}
