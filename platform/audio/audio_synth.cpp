#include "platform/audio/audio_synth.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/assets.h"
#include "platform/math/mathf.h"

namespace engine::AudioSynth {
namespace {

constexpr float kTwoPi = 2.0f * Mathf::PI;

// A small fixed-seed generator for noise, in [-1, 1].
class Noise {
  public:
    explicit Noise(uint32_t seed) : state_(seed) {}
    float Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
    }

  private:
    uint32_t state_;
};

// Renders `seconds` of sound; `sample` gets the time in seconds and the frame index.
std::shared_ptr<AudioClip> Render(std::string name, float seconds,
                                  const std::function<float(float, int)>& sample) {
    int frames = static_cast<int>(std::lround(seconds * kSampleRate));
    std::vector<float> samples(frames);
    for (int i = 0; i < frames; ++i) {
        samples[i] = sample(static_cast<float>(i) / kSampleRate, i);
    }
    return AudioClip::FromSamples(std::move(name), std::move(samples), kSampleRate);
}

float Fade(float time, float seconds) {
    constexpr float kFade = 0.005f;
    return std::fmin(1.0f, std::fmin(time / kFade, (seconds - time) / kFade));
}

}  // namespace

std::shared_ptr<AudioClip> Tone(std::string name, float hertz, float seconds, float amplitude) {
    if (!std::isfinite(hertz) || !std::isfinite(seconds) || !std::isfinite(amplitude) ||
        hertz <= 0.0f || seconds <= 0.0f || seconds > 60.0f || amplitude < 0.0f ||
        amplitude > 1.0f) {
        return nullptr;
    }
    return Render(std::move(name), seconds, [=](float t, int) {
        return amplitude * Fade(t, seconds) * std::sin(kTwoPi * hertz * t);
    });
}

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

std::shared_ptr<AudioClip> Voice(std::string name, float hertz, float seconds) {
    if (!std::isfinite(hertz) || hertz <= 0.0f || !std::isfinite(seconds) || seconds <= 0.0f ||
        seconds > 60.0f) {
        return nullptr;
    }
    return Render(std::move(name), seconds, [=](float t, int) {
        float pitch = hertz * (1.0f - 0.25f * t / seconds);
        float tone = std::sin(kTwoPi * pitch * t) + 0.4f * std::sin(kTwoPi * 2.0f * pitch * t);
        return 0.3f * Fade(t, seconds) * tone;
    });
}

void RegisterDemoClips() {
    for (auto clip :
         {EngineHum(), TyreSqueal(), Gunshot(), Punch(), Footstep(), Shell(), Explosion(),
          Voice("Voice Low", 140.0f), Voice("Voice Mid", 220.0f), Voice("Voice High", 330.0f)}) {
        AssetLibrary<AudioClip>::Add(clip->name(), clip);
    }
}

}  // namespace engine::AudioSynth
