#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/audio/audio_clip.h"

namespace engine::AudioSynth {

// Sample rate of every synthesised clip, frames per second.
constexpr int kSampleRate = 22050;

// A small fixed-seed generator for noise, in [-1, 1]: every run produces identical samples
// and the global random sequence is untouched.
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

// Renders `seconds` (> 0, at most 60; otherwise nullptr) of mono sound at kSampleRate;
// `sample` gets the time in seconds and the frame index and returns the sample, which the
// clip clamps to [-1, 1].
std::shared_ptr<AudioClip> Render(std::string name, float seconds,
                                  const std::function<float(float, int)>& sample);

// A sine tone of `hertz` (> 0) for `seconds` (> 0, at most 60) at `amplitude` ([0, 1]) with
// 5 ms fades at both ends. Non-finite or out-of-range arguments give nullptr.
std::shared_ptr<AudioClip> Tone(std::string name, float hertz, float seconds,
                                float amplitude = 0.5f);

// A short spoken-voice stand-in: a falling tone around `hertz` (> 0) for `seconds` (> 0, at
// most 60). Non-finite or out-of-range arguments give nullptr.
std::shared_ptr<AudioClip> Voice(std::string name, float hertz, float seconds = 0.4f);

}  // namespace engine::AudioSynth
