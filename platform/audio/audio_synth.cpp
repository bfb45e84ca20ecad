/*
 * Computes sounds sample by sample at kSampleRate and wraps them as clips. Tone and Voice pass a
 * function of time to Render, which goes through Samples and MakeClip. Speak checks its input,
 * runs the syllables in order through one Tract, then normalises the result. Inside Tract a pulse
 * mixed with noise drives three resonators whose memory carries from one sample to the next, so
 * samples have to be made in order. Rejected input ends as an empty buffer or a null clip.
 */
#include "platform/audio/audio_synth.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/math/mathf.h"

namespace engine::AudioSynth {
namespace {

constexpr float kTwoPi = 2.0f * Mathf::PI;
constexpr float kLn1000 = 6.9077553f;  // a fall of 60 dB

// The smaller of the rising and falling ramps wins: 2.5 ms from either end gives 0.5. A sound
// shorter than 10 ms never reaches full level.
float Fade(float time, float seconds) {
    constexpr float kFade = 0.005f;
    return std::fmin(1.0f, std::fmin(time / kFade, (seconds - time) / kFade));
}

bool Positive(float value) {
    return std::isfinite(value) && value > 0.0f;
}

bool InRange(float value, float low, float high) {
    return std::isfinite(value) && value >= low && value <= high;
}

Vowel Glide(const Vowel& from, const Vowel& to, float share, float scale) {
    // Smoothstep easing, flat at both ends so the glide starts and stops gently: a share of 0.25
    // becomes about 0.156.
    float eased = share * share * (3.0f - 2.0f * share);
    return {Mathf::Lerp(from.f1, to.f1, eased) * scale, Mathf::Lerp(from.f2, to.f2, eased) * scale,
            Mathf::Lerp(from.f3, to.f3, eased) * scale};
}

// The derivative of a Rosenberg glottal pulse at `phase` in [0, 1): a smooth opening, a
// sharp closure (which gives the voice its harmonics) and a closed rest.
float GlottalFlow(float phase) {
    // Returns the flow itself, rising from 0 to 1 by phase 0.4, back to 0 by 0.56, then resting;
    // Voicing takes the difference between samples.
    constexpr float kOpen = 0.4f;
    constexpr float kClose = 0.16f;
    if (phase < kOpen) {
        return 0.5f * (1.0f - std::cos(Mathf::PI * phase / kOpen));
    }
    if (phase < kOpen + kClose) {
        return std::cos(0.5f * Mathf::PI * (phase - kOpen) / kClose);
    }
    return 0.0f;
}

// Formants are not checked here, since Resonator::Tune replaces non-finite centres and clamps the
// others.
bool ValidSyllable(const Syllable& syllable) {
    return Positive(syllable.seconds) && Positive(syllable.pitchFrom) &&
           Positive(syllable.pitchTo) && InRange(syllable.loudness, 0.0f, 1.0f) &&
           InRange(syllable.breath, 0.0f, 1.0f) && InRange(syllable.aspiration, 0.0f, 2.0f) &&
           InRange(syllable.burst, 0.0f, 2.0f) && InRange(syllable.gapAfter, 0.0f, 2.0f);
}

bool ValidSpeaker(const Speaker& speaker) {
    return Positive(speaker.pitch) && speaker.pitch < 1000.0f &&
           InRange(speaker.formantScale, 0.5f, 2.0f) && InRange(speaker.jitter, 0.0f, 0.2f) &&
           InRange(speaker.rasp, 0.0f, 1.0f);
}

// The vocal tract as three formant filters, and the speaker's source state, kept across the
// syllables of a phrase so glides stay smooth.
class Tract {
  public:
    explicit Tract(const Speaker& speaker)
        : speaker_(speaker), noise_(speaker.seed), wobble_(6.0f), growl_(70.0f) {}

    // Bandwidth widens with frequency: a first formant of 730 Hz gets about 104 Hz. Tuning leaves
    // the filters' memory alone, so this can run for every sample without restarting them.
    void Shape(const Vowel& vowel) {
        formants_[0].Tune(vowel.f1, 60.0f + 0.06f * vowel.f1);
        formants_[1].Tune(vowel.f2, 90.0f + 0.05f * vowel.f2);
        formants_[2].Tune(vowel.f3, 150.0f + 0.04f * vowel.f3);
    }
    float Filter(float source) {
        return formants_[0].Process(source) + 0.6f * formants_[1].Process(source) +
               0.3f * formants_[2].Process(source);
    }
    // One sample of voicing at `hertz` with `breath` share of noise.
    float Voicing(float hertz, float breath) {
        // Noise below about 6 Hz is weak, so it is raised and then clamped to [-1, 1]; a jitter of
        // 0.02 therefore moves the pitch by at most 2%.
        float wobble = std::clamp(wobble_.Process(noise_.Next()) * 8.0f, -1.0f, 1.0f);
        phase_ += hertz * (1.0f + speaker_.jitter * wobble) / kSampleRate;
        // Keeps only the fraction, the range GlottalFlow expects.
        phase_ -= std::floor(phase_);
        float flow = GlottalFlow(phase_);
        // The change in flow since the last sample stands in for its derivative, so the quick
        // closure gives the strongest, negative, part of the pulse.
        float pulse = (flow - lastFlow_) * 12.0f;
        lastFlow_ = flow;
        float growl =
            1.0f + speaker_.rasp * std::clamp(growl_.Process(noise_.Next()) * 6.0f, -1.0f, 1.0f);
        // Voicing and Hiss draw from one noise sequence, so adding or removing a draw changes all
        // the noise that follows.
        return pulse * growl * (1.0f - breath) + breath * 0.5f * noise_.Next();
    }
    float Hiss() { return noise_.Next(); }

  private:
    Speaker speaker_;
    Noise noise_;
    LowPass wobble_;
    LowPass growl_;
    Resonator formants_[3];
    float phase_ = 0.0f;
    float lastFlow_ = 0.0f;
};

// Appends breath, voicing, burst and silence in that order; a part too short for one frame adds
// nothing.
void SpeakSyllable(const Syllable& syllable, const Speaker& speaker, Tract& tract,
                   std::vector<float>& out) {
    int breathFrames = static_cast<int>(syllable.aspiration * kSampleRate);
    tract.Shape(Glide(syllable.from, syllable.from, 0.0f, speaker.formantScale));
    for (int i = 0; i < breathFrames; ++i) {
        float t = static_cast<float>(i) / kSampleRate;
        // Rises over the first 60% of the breath, then decays to about 0.06 by its end, leading
        // into the voicing.
        float envelope = AttackDecay(t, syllable.aspiration * 0.6f, syllable.aspiration);
        out.push_back(0.25f * syllable.loudness * envelope * tract.Filter(tract.Hiss()));
    }
    int voicedFrames = static_cast<int>(syllable.seconds * kSampleRate);
    for (int i = 0; i < voicedFrames; ++i) {
        float share = static_cast<float>(i) / voicedFrames;
        float t = static_cast<float>(i) / kSampleRate;
        tract.Shape(Glide(syllable.from, syllable.to, share, speaker.formantScale));
        float hertz = speaker.pitch * Mathf::Lerp(syllable.pitchFrom, syllable.pitchTo, share);
        float envelope =
            std::fmin(1.0f, t / 0.015f) * std::fmin(1.0f, (syllable.seconds - t) / 0.04f);
        out.push_back(syllable.loudness * envelope *
                      tract.Filter(tract.Voicing(hertz, syllable.breath)));
    }
    // Built afresh for each syllable, so no ringing carries over from an earlier burst; the burst
    // bypasses the formants.
    Resonator click(3500.0f, 2500.0f);
    int burstFrames = static_cast<int>(syllable.burst * kSampleRate);
    for (int i = 0; i < burstFrames; ++i) {
        float t = static_cast<float>(i) / kSampleRate;
        out.push_back(0.6f * syllable.loudness * Decay(t, syllable.burst) *
                      click.Process(tract.Hiss()));
    }
    out.resize(out.size() + static_cast<size_t>(syllable.gapAfter * kSampleRate), 0.0f);
}

}  // namespace

void Resonator::Tune(float hertz, float bandwidth) {
    // The upper limit, 9922.5 Hz, stays below half the sample rate. Non-finite values are replaced
    // first because clamp would let NaN through.
    float centre = std::clamp(std::isfinite(hertz) ? hertz : 1000.0f, 10.0f, 0.45f * kSampleRate);
    float width = std::isfinite(bandwidth) ? std::max(bandwidth, 1.0f) : centre;
    float omega = kTwoPi * centre / kSampleRate;
    // This is sin(omega) / 2Q with Q = centre / width, so a wider band gives a larger alpha and a
    // shorter ring.
    float alpha = std::sin(omega) * width / (2.0f * centre);
    float norm = 1.0f / (1.0f + alpha);
    b0_ = alpha * norm;
    a1_ = -2.0f * std::cos(omega) * norm;
    a2_ = (1.0f - alpha) * norm;
}

float Resonator::Process(float input) {
    // The numerator has no middle term and its last coefficient is minus the first, so b0_ serves
    // both through input - x2_.
    float output = b0_ * (input - x2_) - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = input;
    y2_ = y1_;
    y1_ = output;
    return output;
}

void LowPass::Tune(float hertz) {
    float cutoff = Positive(hertz) ? hertz : 1000.0f;
    // Lies between 0 and 1, so the state moves towards the input without overshooting; a 1000 Hz
    // cutoff gives about 0.25.
    factor_ = 1.0f - std::exp(-kTwoPi * cutoff / kSampleRate);
}

float Decay(float t, float seconds) {
    // At t equal to `seconds` the result is 0.001, and at half of it about 0.032.
    return t <= 0.0f ? 1.0f : std::exp(-kLn1000 * t / seconds);
}

float AttackDecay(float t, float attack, float release) {
    // With an attack of 0 this branch is skipped at t = 0, which avoids dividing by zero.
    if (t < attack) {
        return t / attack;
    }
    return Decay(t - attack, release);
}

std::vector<float> Samples(float seconds, const std::function<float(float, int)>& sample) {
    // Runs before `sample` is ever called, so Tone and Voice can divide by `seconds` or fade over
    // it without their own check.
    if (!Positive(seconds) || seconds > kMaxSeconds) {
        return {};
    }
    int frames = static_cast<int>(std::lround(seconds * kSampleRate));
    std::vector<float> samples(frames);
    for (int i = 0; i < frames; ++i) {
        samples[i] = sample(static_cast<float>(i) / kSampleRate, i);
    }
    return samples;
}

void Normalise(std::vector<float>& samples, float peak) {
    float loudest = 0.0f;
    for (float sample : samples) {
        // Non-finite samples are left out of the search so that they cannot set the scale for the
        // rest.
        loudest = std::isfinite(sample) ? std::fmax(loudest, std::fabs(sample)) : loudest;
    }
    // Near-silence is left as it is, since dividing by so small a peak would blow it up.
    if (loudest <= 1e-9f || !InRange(peak, 0.0f, 1.0f)) {
        return;
    }
    float scale = peak / loudest;
    for (float& sample : samples) {
        sample *= scale;
    }
}

void FoldIntoLoop(std::vector<float>& samples, float crossfade) {
    size_t overlap = static_cast<size_t>(std::max(0.0f, crossfade) * kSampleRate);
    if (overlap == 0 || samples.size() <= 2 * overlap) {
        return;
    }
    size_t body = samples.size() - overlap;
    for (size_t i = 0; i < overlap; ++i) {
        float share = static_cast<float>(i) / overlap;
        // At i = 0 the sample comes wholly from the tail, the one that followed the last kept
        // sample, so the wrap is continuous. One second with a 0.1 s crossfade keeps 19845 of
        // 22050 samples.
        samples[i] = samples[i] * share + samples[body + i] * (1.0f - share);
    }
    samples.resize(body);
}

std::shared_ptr<AudioClip> MakeClip(std::string name, std::vector<float> samples) {
    if (samples.empty()) {
        // Carries a length refused by Samples back to the callers as a null clip.
        return nullptr;
    }
    return AudioClip::FromSamples(std::move(name), std::move(samples), kSampleRate);
}

std::shared_ptr<AudioClip> Render(std::string name, float seconds,
                                  const std::function<float(float, int)>& sample) {
    return MakeClip(std::move(name), Samples(seconds, sample));
}

std::shared_ptr<AudioClip> Tone(std::string name, float hertz, float seconds, float amplitude) {
    if (!Positive(hertz) || !InRange(amplitude, 0.0f, 1.0f)) {
        return nullptr;
    }
    return Render(std::move(name), seconds, [=](float t, int) {
        return amplitude * Fade(t, seconds) * std::sin(kTwoPi * hertz * t);
    });
}

std::shared_ptr<AudioClip> Voice(std::string name, float hertz, float seconds) {
    if (!Positive(hertz)) {
        return nullptr;
    }
    return Render(std::move(name), seconds, [=](float t, int) {
        // Because this is multiplied by t in the sine, the heard frequency falls twice as far as
        // the factor suggests: 200 Hz ends near 100 Hz.
        float pitch = hertz * (1.0f - 0.25f * t / seconds);
        float tone = std::sin(kTwoPi * pitch * t) + 0.4f * std::sin(kTwoPi * 2.0f * pitch * t);
        return 0.3f * Fade(t, seconds) * tone;
    });
}

std::shared_ptr<AudioClip> Speak(std::string name, const Speaker& speaker,
                                 const std::vector<Syllable>& syllables) {
    if (syllables.empty() || !ValidSpeaker(speaker) ||
        !std::all_of(syllables.begin(), syllables.end(), ValidSyllable)) {
        return nullptr;
    }
    float total = 0.0f;
    for (const Syllable& syllable : syllables) {
        total += syllable.aspiration + syllable.seconds + syllable.burst + syllable.gapAfter;
    }
    // Checked here because this path does not go through Samples, which holds the limit for the
    // others.
    if (total > kMaxSeconds) {
        return nullptr;
    }
    Tract tract(speaker);
    std::vector<float> samples;
    samples.reserve(static_cast<size_t>(total * kSampleRate) + 1);
    for (const Syllable& syllable : syllables) {
        SpeakSyllable(syllable, speaker, tract, samples);
    }
    // One scale for the whole phrase keeps the syllables' relative loudness, but a lone syllable
    // peaks at 0.8 whatever its loudness, unless it is silent.
    Normalise(samples, 0.8f);
    return MakeClip(std::move(name), std::move(samples));
}

}  // namespace engine::AudioSynth
