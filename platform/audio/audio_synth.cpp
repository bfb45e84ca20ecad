#include "platform/audio/audio_synth.h"

#include <cmath>
#include <functional>
#include <vector>

#include "platform/math/mathf.h"

namespace engine::AudioSynth {
namespace {

constexpr float kTwoPi = 2.0f * Mathf::PI;

float Fade(float time, float seconds) {
    constexpr float kFade = 0.005f;
    return std::fmin(1.0f, std::fmin(time / kFade, (seconds - time) / kFade));
}

}  // namespace

std::shared_ptr<AudioClip> Render(std::string name, float seconds,
                                  const std::function<float(float, int)>& sample) {
    if (!std::isfinite(seconds) || seconds <= 0.0f || seconds > 60.0f) {
        return nullptr;
    }
    int frames = static_cast<int>(std::lround(seconds * kSampleRate));
    std::vector<float> samples(frames);
    for (int i = 0; i < frames; ++i) {
        samples[i] = sample(static_cast<float>(i) / kSampleRate, i);
    }
    return AudioClip::FromSamples(std::move(name), std::move(samples), kSampleRate);
}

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

}  // namespace engine::AudioSynth
