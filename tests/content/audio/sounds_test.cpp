/*
 * Renders the sound bank and checks it by measurement instead of by stored recordings. Small
 * helpers cut out a time window and reduce samples to energy, sign changes, periodicity or peak
 * time, and the tests compare those figures with limits or between clips. One test renders the
 * whole bank twice; the others fetch clips by name from the asset library, which has to be filled
 * by registration first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "content/sounds.h"
#include "platform/audio/audio_synth.h"
#include "platform/core/assets.h"

namespace content {
namespace {

using engine::AssetLibrary;
using engine::AudioClip;
using Samples = std::vector<float>;

constexpr int kRate = engine::AudioSynth::kSampleRate;

// Both ends are clamped to the clip's length, so a window reaching past the end comes back
// shorter, or empty if it starts there. `from` must be non-negative and no greater than `to`.
Samples Window(const AudioClip& clip, float from, float to) {
    const Samples& all = clip.samples();
    auto first = std::min(all.size(), static_cast<size_t>(from * kRate));
    auto last = std::min(all.size(), static_cast<size_t>(to * kRate));
    return Samples(all.begin() + first, all.begin() + last);
}

// A sum, not a mean, so it grows with length; the tests compare equal windows, or a part with its
// own whole clip. The double total limits rounding loss over thousands of small squares.
float Energy(const Samples& samples) {
    double sum = 0.0;
    for (float sample : samples) {
        sum += sample * sample;
    }
    return static_cast<float>(sum);
}

// Sign changes per second: high for hiss and screech, low for booms and hums.
float CrossingsPerSecond(const Samples& samples) {
    int crossings = 0;
    // Zero counts as positive, so touching zero from above is no crossing. A pure tone crosses
    // twice per cycle: 750 Hz gives about 1500 a second.
    for (size_t i = 1; i < samples.size(); ++i) {
        crossings += (samples[i - 1] < 0.0f) != (samples[i] < 0.0f);
    }
    return crossings * static_cast<float>(kRate) / static_cast<float>(samples.size());
}

// Normalised autocorrelation at a lag of `seconds`: near 1 for a steady tone of that period.
float Periodicity(const Samples& samples, float seconds) {
    auto lag = static_cast<size_t>(std::lround(seconds * kRate));
    double product = 0.0;
    double power = 0.0;
    // Only samples with a partner one lag later count, in both sums. A fading sound therefore
    // scores below 1 even when its pitch is steady, and samples no longer than the lag, or silent
    // ones, give 0.
    for (size_t i = 0; i + lag < samples.size(); ++i) {
        product += samples[i] * samples[i + lag];
        power += samples[i] * samples[i];
    }
    return power > 0.0 ? static_cast<float>(product / power) : 0.0f;
}

// The best periodicity over the lags of pitches between `low` and `high` hertz.
float Voicedness(const Samples& samples, float low, float high) {
    float best = 0.0f;
    // Tries pitches 1 Hz apart, so 90 to 150 means 61 lags. Starting from 0 hides negative
    // correlations.
    for (float hertz = low; hertz <= high; hertz += 1.0f) {
        best = std::fmax(best, Periodicity(samples, 1.0f / hertz));
    }
    return best;
}

// The strict comparison keeps the earliest of equal peaks. An empty clip gives 0.
float PeakTime(const AudioClip& clip) {
    size_t at = 0;
    for (size_t i = 0; i < clip.samples().size(); ++i) {
        if (std::fabs(clip.samples()[i]) > std::fabs(clip.samples()[at])) {
            at = i;
        }
    }
    return static_cast<float>(at) / kRate;
}

// The library keeps the clip alive, so references into it outlast the returned pointer.
Sounds::Clip Registered(const char* name) {
    // Registers on every call so that each test can run alone, in any order.
    Sounds::RegisterSounds();
    return AssetLibrary<AudioClip>::Find(name);
}

TEST(SoundsTest, EveryClipIsFiniteAudibleInRangeAndTheSameOnEveryRender) {
    Sounds::Clips first = Sounds::RenderAll();
    Sounds::Clips second = Sounds::RenderAll();
    ASSERT_EQ(first.size(), second.size());
    std::set<std::string> names;
    for (size_t i = 0; i < first.size(); ++i) {
        const AudioClip& clip = *first[i];
        SCOPED_TRACE(clip.name());
        EXPECT_TRUE(names.insert(clip.name()).second) << "two clips share the name";
        EXPECT_EQ(clip.sampleRate(), kRate);
        EXPECT_GT(clip.length(), 0.05f);
        EXPECT_LT(clip.length(), 3.0f);
        float peak = 0.0f;
        for (float sample : clip.samples()) {
            // Asserts rather than expects, so a broken clip stops at its first bad sample instead
            // of reporting thousands.
            ASSERT_TRUE(std::isfinite(sample));
            ASSERT_LE(std::fabs(sample), 1.0f);
            peak = std::fmax(peak, std::fabs(sample));
        }
        EXPECT_GT(peak, 0.2f);
        // Exact equality of floats: any noise in a sound must come out identical on each render.
        EXPECT_EQ(clip.samples(), second[i]->samples());
    }
    // The bank stays small: every clip as 22 kHz floats.
    EXPECT_LT(Sounds::BankBytes(), 4u << 20);
}

TEST(SoundsTest, TheBankIsRegisteredUnderItsNamesAndTheOlderOnes) {
    Sounds::RegisterSounds();
    for (const char* name :
         {"Engine Hum",      "Engine Idle",     "Bike Engine",      "Tyre Squeal",
          "Pistol Shot",     "Rifle Shot",      "Gunshot",          "Punch",
          "Body Hit",        "Bullet Impact 3", "Car Crash Heavy",  "Explosion",
          "Shell",           "Footstep",        "Footstep Grass 4", "Guard Alert 2",
          "Civilian Flee 1", "Gang Death 1",    "Companion Hit 2",  "Voice Mid",
          "Punch 3",         "Body Hit 2",      "Metal Impact 3",   "Footstep Asphalt 1",
          "Footstep Metal 4"}) {
        EXPECT_NE(AssetLibrary<AudioClip>::Find(name), nullptr) << name;
    }
    // Equal pointers show that the two names share one clip rather than holding two equal renders.
    EXPECT_EQ(AssetLibrary<AudioClip>::Find("Gunshot"),
              AssetLibrary<AudioClip>::Find("Pistol Shot"));
    Sounds::Clips steps = Sounds::Footsteps(Sounds::Surface::Grass);
    // Stops the test before the index below could run past the end. Variant names count from 1, so
    // index 3 is "Grass 4".
    ASSERT_EQ(steps.size(), static_cast<size_t>(Sounds::kFootstepVariants));
    EXPECT_EQ(steps[3], AssetLibrary<AudioClip>::Find("Footstep Grass 4"));
    EXPECT_EQ(Sounds::Barks(Sounds::Character::Guard, Sounds::Bark::Alert).size(), 2u);
    EXPECT_EQ(AssetLibrary<AudioClip>::Find("Punch"), AssetLibrary<AudioClip>::Find("Punch 1"));
    Sounds::Clips metal = Sounds::Impacts(Sounds::Impact::Metal);
    ASSERT_EQ(metal.size(), static_cast<size_t>(Sounds::kImpactVariants));
    EXPECT_EQ(metal[2], AssetLibrary<AudioClip>::Find("Metal Impact 3"));
}

TEST(SoundsTest, LoopsRunSeamlesslyIntoTheirStart) {
    for (const char* name : {"Engine Hum", "Engine Idle", "Bike Engine", "Tyre Squeal"}) {
        const Samples& samples = Registered(name)->samples();
        // The largest jump between neighbouring samples is the yardstick for the seam: going from
        // the last sample back to the first may not jump further than the loop already does
        // inside, or it could click.
        float largestStep = 0.0f;
        for (size_t i = 1; i < samples.size(); ++i) {
            largestStep = std::fmax(largestStep, std::fabs(samples[i] - samples[i - 1]));
        }
        EXPECT_LE(std::fabs(samples.front() - samples.back()), largestStep) << name;
    }
}

TEST(SoundsTest, EachSoundHasTheShapeOfWhatItIs) {
    // Gunshots and impacts are transients: loud at once, most of the energy early, a tail after.
    for (const char* name :
         {"Pistol Shot", "Rifle Shot", "Bullet Impact 1", "Punch", "Body Hit 3", "Metal Impact 1",
          "Car Crash Light", "Footstep Concrete 2", "Footstep Asphalt 3", "Footstep Metal 1"}) {
        const AudioClip& clip = *Registered(name);
        SCOPED_TRACE(name);
        EXPECT_LT(PeakTime(clip), 0.02f);
        EXPECT_GT(Energy(Window(clip, 0.0f, 0.08f)), 0.5f * Energy(clip.samples()));
    }
    // The same window for both clips makes the plain energies comparable. It starts at 0.2 s, well
    // after the shot itself.
    EXPECT_GT(Energy(Window(*Registered("Rifle Shot"), 0.2f, 0.9f)),
              Energy(Window(*Registered("Pistol Shot"), 0.2f, 0.9f)))
        << "the rifle's tail is the longer";
    // Engines are tonal at their firing rate; the squeal is a high tone.
    EXPECT_GT(Periodicity(Registered("Engine Hum")->samples(), 1.0f / 50.0f), 0.6f);
    // A lag of 1/30 s is one cycle at 30 Hz.
    EXPECT_GT(Periodicity(Registered("Engine Idle")->samples(), 1.0f / 30.0f), 0.5f);
    EXPECT_GT(CrossingsPerSecond(Registered("Tyre Squeal")->samples()), 1500.0f);
    EXPECT_LT(CrossingsPerSecond(Registered("Engine Hum")->samples()), 800.0f);
    // The explosion is a low boom that rumbles on.
    const AudioClip& explosion = *Registered("Explosion");
    // Starts at 0.3 s to leave the blast's onset out and measure just the rumble.
    EXPECT_LT(CrossingsPerSecond(Window(explosion, 0.3f, 1.5f)), 700.0f);
    EXPECT_GT(CrossingsPerSecond(Window(*Registered("Pistol Shot"), 0.0f, 0.05f)), 2000.0f);
    EXPECT_GT(Energy(Window(explosion, 0.5f, 1.5f)), 0.03f * Energy(explosion.samples()));
    EXPECT_GT(explosion.length(), 2.0f);
    // Barks are voiced at their speaker's pitch, the civilian's higher than the guard's.
    Samples guard = Window(*Registered("Guard Death 1"), 0.25f, 0.31f);
    // The 60 ms window holds over five cycles even at 90 Hz, the lowest pitch tried on it, while
    // staying short enough for the pitch to change little.
    Samples civilian = Window(*Registered("Civilian Death 1"), 0.25f, 0.31f);
    EXPECT_GT(Voicedness(guard, 90.0f, 150.0f), 0.5f);
    EXPECT_GT(Voicedness(civilian, 180.0f, 290.0f), 0.5f);
    // Compares the two ranges rather than setting a limit for the low one, because a steady tone
    // also matches itself two cycles later: a 240 Hz voice scores well at 120 Hz too.
    EXPECT_LT(Voicedness(civilian, 90.0f, 150.0f), Voicedness(civilian, 180.0f, 290.0f));
    // Variants are variants, not copies.
    EXPECT_NE(Registered("Footstep Concrete 1")->samples(),
              Registered("Footstep Concrete 2")->samples());
    EXPECT_GT(CrossingsPerSecond(Registered("Footstep Grass 1")->samples()),
              CrossingsPerSecond(Registered("Footstep Concrete 1")->samples()))
        << "grass rustles";
    // Metal rings on after the blow; a body takes it dull.
    auto ringShare = [](const char* name) {
        // The share of a clip's energy that falls after the first 60 ms. Dividing by the whole
        // cancels loudness, so a loud clip and a quiet one can be compared.
        const AudioClip& clip = *Registered(name);
        return Energy(Window(clip, 0.06f, 0.4f)) / Energy(clip.samples());
    };
    EXPECT_GT(ringShare("Footstep Metal 1"), 2.0f * ringShare("Footstep Concrete 1"));
    EXPECT_GT(ringShare("Metal Impact 1"), 2.0f * ringShare("Bullet Impact 1"));
    EXPECT_GT(CrossingsPerSecond(Registered("Metal Impact 2")->samples()),
              2.0f * CrossingsPerSecond(Registered("Body Hit 2")->samples()));
    EXPECT_NE(Registered("Footstep Asphalt 1")->samples(),
              Registered("Footstep Concrete 1")->samples());
}

}  // namespace
}  // namespace content
