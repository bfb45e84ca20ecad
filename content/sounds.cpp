#include "content/sounds.h"

#include <cmath>

#include "platform/audio/audio_synth.h"
#include "platform/core/assets.h"
#include "platform/math/mathf.h"

namespace content::Sounds {

using engine::AudioClip;
using engine::AudioSynth::Noise;
using engine::AudioSynth::Render;
using engine::AudioSynth::Voice;

namespace {
constexpr float kTwoPi = 2.0f * engine::Mathf::PI;
}  // namespace

// Whole cycles of every partial fit the loop, so it repeats without a click.
std::shared_ptr<AudioClip> EngineHum() {
    return Render("Engine Hum", 1.0f, [](float t, int) {
        return 0.35f * std::sin(kTwoPi * 55.0f * t) + 0.2f * std::sin(kTwoPi * 110.0f * t) +
               0.1f * std::sin(kTwoPi * 165.0f * t + 0.3f * std::sin(kTwoPi * 6.0f * t));
    });
}

std::shared_ptr<AudioClip> TyreSqueal() {
    return Render("Tyre Squeal", 1.0f, [](float t, int) {
        float warble = 40.0f * std::sin(kTwoPi * 7.0f * t);
        return 0.3f * std::sin(kTwoPi * (1800.0f * t + warble / (kTwoPi * 7.0f)));
    });
}

std::shared_ptr<AudioClip> Gunshot() {
    Noise noise(7);
    return Render("Gunshot", 0.35f, [noise](float t, int) mutable {
        return 0.9f * std::exp(-t * 18.0f) * noise.Next() +
               0.4f * std::exp(-t * 30.0f) * std::sin(kTwoPi * 90.0f * t);
    });
}

std::shared_ptr<AudioClip> Punch() {
    Noise noise(11);
    return Render("Punch", 0.15f, [noise](float t, int) mutable {
        return std::exp(-t * 35.0f) *
               (0.7f * std::sin(kTwoPi * (120.0f - 300.0f * t) * t) + 0.2f * noise.Next());
    });
}

std::shared_ptr<AudioClip> Footstep() {
    Noise noise(13);
    return Render("Footstep", 0.12f, [noise](float t, int) mutable {
        return 0.4f * std::exp(-t * 45.0f) * noise.Next();
    });
}

std::shared_ptr<AudioClip> Shell() {
    return Render("Shell", 0.2f, [](float t, int) {
        return 0.3f * std::exp(-t * 25.0f) *
               (std::sin(kTwoPi * 3200.0f * t) + 0.5f * std::sin(kTwoPi * 4700.0f * t));
    });
}

std::shared_ptr<AudioClip> Explosion() {
    Noise noise(17);
    float low = 0.0f;
    return Render("Explosion", 1.5f, [noise, low](float t, int) mutable {
        low += 0.08f * (noise.Next() - low);  // low-passed noise rumbles
        return std::fmin(1.0f, 4.0f * std::exp(-t * 2.5f) * low * 3.0f);
    });
}

void RegisterDemoClips() {
    for (auto clip :
         {EngineHum(), TyreSqueal(), Gunshot(), Punch(), Footstep(), Shell(), Explosion(),
          Voice("Voice Low", 140.0f), Voice("Voice Mid", 220.0f), Voice("Voice High", 330.0f)}) {
        engine::AssetLibrary<AudioClip>::Add(clip->name(), clip);
    }
}

}  // namespace content::Sounds
