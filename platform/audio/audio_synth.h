#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

// Building blocks for sounds made in code: generators, filters, envelopes and a small
// source-filter voice. Everything is deterministic: noise comes from fixed-seed generators,
// so every run produces identical samples and the global random sequence is untouched.
namespace engine::AudioSynth {

// Sample rate of every synthesised clip, frames per second.
constexpr int kSampleRate = 22050;
// The longest clip the synthesiser renders, seconds.
constexpr float kMaxSeconds = 60.0f;

// A small fixed-seed generator for noise, in [-1, 1].
class Noise {
  public:
    explicit Noise(uint32_t seed) : state_(seed) {}
    float Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
    }
    // A value in [low, high].
    float Range(float low, float high) { return low + (high - low) * 0.5f * (Next() + 1.0f); }

  private:
    uint32_t state_;
};

// Two-pole band-pass filter with 0 dB gain at its centre: formants, body and metal resonances.
class Resonator {
  public:
    Resonator() = default;
    Resonator(float hertz, float bandwidth) { Tune(hertz, bandwidth); }
    // Centre in hertz, clamped to (10, 0.45 x kSampleRate); bandwidth in hertz, >= 1.
    void Tune(float hertz, float bandwidth);
    float Process(float input);

  private:
    float b0_ = 0.0f;
    float a1_ = 0.0f;
    float a2_ = 0.0f;
    float x1_ = 0.0f;
    float x2_ = 0.0f;
    float y1_ = 0.0f;
    float y2_ = 0.0f;
};

// One-pole low-pass filter; its cutoff in hertz, > 0.
class LowPass {
  public:
    explicit LowPass(float hertz = 1000.0f) { Tune(hertz); }
    void Tune(float hertz);
    float Process(float input) {
        state_ += factor_ * (input - state_);
        return state_;
    }

  private:
    float factor_ = 1.0f;
    float state_ = 0.0f;
};

// The amplitude `t` seconds into a sound that falls by 60 dB over `seconds` (> 0): 1 at 0.
float Decay(float t, float seconds);
// A linear rise over `attack` seconds followed by Decay over `release` seconds.
float AttackDecay(float t, float attack, float release);

// `seconds` (> 0, at most kMaxSeconds; otherwise empty) of samples at kSampleRate; `sample`
// gets the time in seconds and the frame index.
std::vector<float> Samples(float seconds, const std::function<float(float, int)>& sample);
// Scales the samples so their largest magnitude is `peak` (in (0, 1]); silence stays silent.
void Normalise(std::vector<float>& samples, float peak);
// Makes a clip loop without a click: the last `crossfade` seconds are faded over the start and
// then dropped, so the clip ends where it began. The samples must be longer than twice the
// crossfade.
void FoldIntoLoop(std::vector<float>& samples, float crossfade);
// The clip of the samples at kSampleRate (nullptr when empty).
std::shared_ptr<AudioClip> MakeClip(std::string name, std::vector<float> samples);

// Renders `seconds` (> 0, at most kMaxSeconds; otherwise nullptr) of mono sound at
// kSampleRate; `sample` gets the time in seconds and the frame index and returns the sample,
// which the clip clamps to [-1, 1].
std::shared_ptr<AudioClip> Render(std::string name, float seconds,
                                  const std::function<float(float, int)>& sample);

// A sine tone of `hertz` (> 0) for `seconds` (> 0, at most 60) at `amplitude` ([0, 1]) with
// 5 ms fades at both ends. Non-finite or out-of-range arguments give nullptr.
std::shared_ptr<AudioClip> Tone(std::string name, float hertz, float seconds,
                                float amplitude = 0.5f);

// A short spoken-voice stand-in: a falling tone around `hertz` (> 0) for `seconds` (> 0, at
// most 60). Non-finite or out-of-range arguments give nullptr.
std::shared_ptr<AudioClip> Voice(std::string name, float hertz, float seconds = 0.4f);

// The first three formants of a vowel, hertz (an adult male voice).
struct Vowel {
    float f1 = 500.0f;
    float f2 = 1500.0f;
    float f3 = 2500.0f;
};
namespace Vowels {
constexpr Vowel A{730.0f, 1090.0f, 2440.0f};   // "father"
constexpr Vowel E{530.0f, 1840.0f, 2480.0f};   // "bed"
constexpr Vowel I{270.0f, 2290.0f, 3010.0f};   // "see"
constexpr Vowel O{570.0f, 840.0f, 2410.0f};    // "law"
constexpr Vowel U{300.0f, 870.0f, 2240.0f};    // "boot"
constexpr Vowel Uh{640.0f, 1190.0f, 2390.0f};  // "but"
constexpr Vowel M{280.0f, 1000.0f, 2200.0f};   // a closed-mouth hum
}  // namespace Vowels

// One voiced stretch of a phrase: the mouth glides from `from` to `to` while the pitch glides
// between two multiples of the speaker's pitch.
struct Syllable {
    Vowel from;
    Vowel to;
    float seconds = 0.2f;     // voiced length, > 0
    float pitchFrom = 1.0f;   // multiple of the speaker's pitch, > 0
    float pitchTo = 1.0f;     // multiple of the speaker's pitch, > 0
    float loudness = 1.0f;    // [0, 1]
    float breath = 0.1f;      // share of noise in the voice, [0, 1]
    float aspiration = 0.0f;  // seconds of breathy "h" before the voicing, >= 0
    float burst = 0.0f;       // seconds of a plosive ("t", "k") after the voicing, >= 0
    float gapAfter = 0.0f;    // seconds of silence after, >= 0
};

// Who speaks: pitch, vocal-tract size and roughness.
struct Speaker {
    float pitch = 120.0f;       // hertz, > 0
    float formantScale = 1.0f;  // 1 an adult male; about 1.17 a female voice
    float jitter = 0.02f;       // pitch wobble, share of the pitch, [0, 0.2]
    float rasp = 0.0f;          // growl added to the voice, [0, 1]
    uint32_t seed = 1;
};

// A phrase spoken by `speaker`, normalised to a peak of 0.8; nullptr when there is nothing to
// say or a value is out of range.
std::shared_ptr<AudioClip> Speak(std::string name, const Speaker& speaker,
                                 const std::vector<Syllable>& syllables);

}  // namespace engine::AudioSynth
