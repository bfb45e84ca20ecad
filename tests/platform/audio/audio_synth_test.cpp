/*
 * Checks the sound generators on raw samples, with no scene or mixer involved. Filters are judged
 * by their settled output, the loop and level helpers by the samples they change in place, and
 * speech by its length, its repeatability and the input it refuses. The last test sends a
 * generated tone through WAV bytes and back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/math/mathf.h"

namespace engine::testing {
namespace {

namespace Synth = AudioSynth;

// Peak output of a resonator over the second half of a second of a sine at `hertz`.
float SettledPeak(Synth::Resonator filter, float hertz) {
    // The filter is taken by value, so a measurement leaves the caller's resonator untouched and
    // the next one starts from the same state.
    float peak = 0.0f;
    for (int i = 0; i < Synth::kSampleRate; ++i) {
        float out = filter.Process(std::sin(2.0f * Mathf::PI * hertz * i / Synth::kSampleRate));
        // The first half second is left out because the filter's start-up transient would distort
        // the peak.
        if (i > Synth::kSampleRate / 2) {
            peak = std::fmax(peak, std::fabs(out));
        }
    }
    return peak;
}

TEST(AudioSynthTest, AResonatorPassesItsCentreAndDampsTheRest) {
    Synth::Resonator formant(800.0f, 100.0f);
    EXPECT_NEAR(SettledPeak(formant, 800.0f), 1.0f, 0.02f);
    EXPECT_LT(SettledPeak(formant, 3200.0f), 0.05f);
    EXPECT_LT(SettledPeak(formant, 200.0f), 0.05f);
    Synth::Resonator wild(std::nanf(""), -5.0f);  // bad settings still give a stable filter
    EXPECT_TRUE(std::isfinite(SettledPeak(wild, 1000.0f)));
}

TEST(AudioSynthTest, AFoldedLoopEndsWhereItBegins) {
    Synth::Noise noise(3);
    std::vector<float> samples = Synth::Samples(1.2f, [&](float, int) { return noise.Next(); });
    std::vector<float> original = samples;
    // Folding 0.2 s into a 1.2 s buffer leaves one second, exactly kSampleRate samples.
    Synth::FoldIntoLoop(samples, 0.2f);
    ASSERT_EQ(samples.size(), static_cast<size_t>(Synth::kSampleRate));
    // The new first sample is the one that originally followed the new last sample, so the jump
    // from end to start is an ordinary step in the noise and makes no click.
    EXPECT_EQ(samples.front(), original[samples.size()]);  // wraps onto the dropped tail
    EXPECT_EQ(samples.back(), original[samples.size() - 1]);
    std::vector<float> tooShort(100, 0.5f);
    // A fold longer than the buffer leaves the samples as they were.
    Synth::FoldIntoLoop(tooShort, 1.0f);
    EXPECT_EQ(tooShort.size(), 100u);
}

TEST(AudioSynthTest, NormaliseScalesThePeakAndLeavesSilenceAlone) {
    std::vector<float> samples = {0.1f, -0.4f, 0.2f};
    // The peak is the largest magnitude, 0.4 here, so the gain is 0.8 / 0.4 = 2 and 0.1 becomes
    // 0.2. Signs are kept.
    Synth::Normalise(samples, 0.8f);
    EXPECT_FLOAT_EQ(samples[1], -0.8f);
    EXPECT_FLOAT_EQ(samples[0], 0.2f);
    std::vector<float> silence(10, 0.0f);
    // Silence has a peak of zero, which must not turn into a division that fills the buffer with
    // NaN.
    Synth::Normalise(silence, 0.8f);
    EXPECT_EQ(silence, std::vector<float>(10, 0.0f));
}

TEST(AudioSynthTest, SpeechIsDeterministicAndRefusesNonsense) {
    using Synth::Syllable;
    namespace V = Synth::Vowels;
    Synth::Speaker speaker{150.0f, 1.0f, 0.02f, 0.2f, 4};
    std::vector<Syllable> words = {
        Syllable{V::E, V::I, 0.2f, 1.2f, 1.0f, 1.0f, 0.1f, 0.05f, 0.02f, 0.05f}};
    auto first = Synth::Speak("hey", speaker, words);
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->length(), 0.32f, 0.001f);
    EXPECT_EQ(first->samples(), Synth::Speak("hey", speaker, words)->samples());
    // Refusal is reported as a null clip: for no syllables, a negative duration, a NaN pitch or a
    // syllable of 61 seconds.
    EXPECT_EQ(Synth::Speak("nothing", speaker, {}), nullptr);
    Syllable negative = words[0];
    negative.seconds = -1.0f;
    EXPECT_EQ(Synth::Speak("bad", speaker, {negative}), nullptr);
    Synth::Speaker silent = speaker;
    silent.pitch = std::nanf("");
    EXPECT_EQ(Synth::Speak("bad", silent, words), nullptr);
    Syllable endless = words[0];
    endless.seconds = 61.0f;
    EXPECT_EQ(Synth::Speak("long", speaker, {endless}), nullptr);
}

TEST(AudioSynthTest, AClipWrittenAsWavReadsBackTheSame) {
    auto tone = Synth::Tone("tone", 440.0f, 0.1f);
    std::vector<uint8_t> bytes = tone->ToWavBytes();
    auto back = AudioClip::FromWavBytes("tone.wav", bytes.data(), bytes.size());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->sampleRate(), tone->sampleRate());
    // Asserted, not just expected, because the loop below indexes both clips by this count.
    ASSERT_EQ(back->frameCount(), tone->frameCount());
    for (int i = 0; i < tone->frameCount(); ++i) {
        // The tolerance is about two steps of a 16-bit sample, which leaves room for rounding both
        // ways.
        ASSERT_NEAR(back->samples()[i], tone->samples()[i], 1.0f / 16000.0f);
    }
}

}  // namespace
}  // namespace engine::testing
