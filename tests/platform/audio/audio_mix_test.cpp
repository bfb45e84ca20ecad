/*
 * Checks what the mixer puts out by rendering to memory and measuring the samples. The fixture's
 * scene holds a listener, one looping source and the mixer; a scene step updates the set of
 * voices, and a render then turns that set into interleaved stereo. Tests that move, stop or add
 * sources therefore step the scene before they render or read the voice counts. Two tests skip the
 * scene and hand voices straight to MixVoices, and the last one draws variants without rendering.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/core.h"

namespace engine::testing {
namespace {

constexpr float kMixFrame = 1.0f / 60.0f;

struct Loudness {
    float left = 0.0f;
    float right = 0.0f;
};

// A listener at the origin facing +z and one looping tone whose position each case sets;
// the mixer has no device, so its output is rendered into a buffer.
class MixerTest : public ::testing::Test {
  protected:
    MixerTest() {
        TimeState::Get().Reset();
        Random::Seed(1);
        mixer = &scene.AddSystem<AudioMixer>();
        scene.CreateObject("ears").AddComponent<AudioListener>();
        GameObject& speaker = scene.CreateObject("speaker");
        // The source starts on activation, as no test here calls Play on it, so the object stays
        // inactive until clip, loop and distances are set.
        speaker.SetActive(false);
        source = &speaker.AddComponent<AudioSource>();
        source->clip = AudioSynth::Tone("tone", 300.0f, 1.0f, 0.5f);
        source->loop = true;
        source->spatialBlend = 1.0f;
        source->minDistance = 1.0f;
        source->maxDistance = 50.0f;
        speaker.SetActive(true);
        scene.Step(kMixFrame);
    }

    // Root-mean-square level of each channel over a tenth of a second of output.
    Loudness Heard(Vector3 position) {
        source->transform().SetPosition(position);
        // The step comes between the move and the render so that the mixer picks up the new
        // position.
        scene.Step(kMixFrame);
        // A tenth of a second holds 30 whole cycles of the 300 Hz tone, so the measured level does
        // not depend on the phase at which the render begins.
        std::vector<float> stereo(2 * AudioMixer::kOutputRate / 10);
        mixer->RenderFrames(stereo.data(), static_cast<int>(stereo.size() / 2));
        double left = 0.0;
        double right = 0.0;
        // Samples are interleaved: left at even indices, right at odd ones.
        for (size_t i = 0; i < stereo.size(); i += 2) {
            left += stereo[i] * stereo[i];
            right += stereo[i + 1] * stereo[i + 1];
        }
        auto frames = static_cast<double>(stereo.size() / 2);
        return {static_cast<float>(std::sqrt(left / frames)),
                static_cast<float>(std::sqrt(right / frames))};
    }

    Scene scene;
    AudioMixer* mixer = nullptr;
    AudioSource* source = nullptr;
};

TEST_F(MixerTest, RenderedOutputIsPannedByTheListenersSideAndFallsWithDistance) {
    // The RMS of a sine is its amplitude over the square root of two, here about 0.354. Centred at
    // 1 m, each channel gets that times the square root of 0.5, so 0.25.
    const float toneLevel = 0.5f / std::sqrt(2.0f);
    Loudness left = Heard({-3, 0, 0});
    Loudness right = Heard({3, 0, 0});
    Loudness near = Heard({0, 0, 1});
    Loudness far = Heard({0, 0, 20});
    Loudness beyond = Heard({0, 0, 60});
    EXPECT_GT(left.left, 0.05f);
    EXPECT_LT(left.right, 0.01f * left.left);
    EXPECT_GT(right.right, 0.05f);
    EXPECT_LT(right.left, 0.01f * right.right);
    EXPECT_NEAR(near.left, toneLevel * std::sqrt(0.5f), 0.01f);  // centred: equal power
    EXPECT_NEAR(near.left, near.right, 1e-4f);
    // Past minDistance the level falls as minDistance over distance: at 20 m, 0.25 / 20 = 0.0125.
    EXPECT_NEAR(far.left, near.left / 20.0f, 0.002f);
    // 60 m lies beyond maxDistance of 50, where the output must be exactly zero and not just
    // faint.
    EXPECT_EQ(beyond.left + beyond.right, 0.0f);

    // Facing -z puts +x on the listener's left, so the position heard on the right before must now
    // come out on the left.
    scene.Find("ears")->transform().SetRotation(Quaternion::Euler(0, 180, 0));
    Loudness turned = Heard({3, 0, 0});
    EXPECT_GT(turned.left, 0.05f);
    EXPECT_LT(turned.right, 0.01f * turned.left);
}

TEST_F(MixerTest, TheVolumeFadesOutNearTheFarEndInsteadOfDroppingToSilence) {
    float justInside = Heard({0, 0, 44.0f}).left;
    float nearTheEdge = Heard({0, 0, 49.0f}).left;
    // At 44 m the plain inverse-distance level, 0.25 / 44 or about 0.0057, still holds. At 49 m
    // the fade must have taken more than half of the 0.0051 that rule would give, without reaching
    // zero.
    EXPECT_NEAR(justInside, Heard({0, 0, 1}).left / 44.0f, 0.001f);
    EXPECT_GT(nearTheEdge, 0.0f);
    EXPECT_LT(nearTheEdge, 0.5f * Heard({0, 0, 1}).left / 49.0f);
}

TEST_F(MixerTest, ConsecutiveRendersContinueTheSound) {
    std::vector<MixVoice> copy;
    copy.push_back(MixVoice{source->clip, 0.0, 1.0, 0.5f, 0.5f, true});
    // Copied before the first render because MixVoices advances the voices it is given; both runs
    // must start from the same state.
    std::vector<MixVoice> split = copy;
    std::vector<float> whole(2 * 2000);
    std::vector<float> halves(2 * 2000);
    MixVoices(copy, whole.data(), 2000, AudioMixer::kOutputRate);
    MixVoices(split, halves.data(), 1000, AudioMixer::kOutputRate);
    // 1000 stereo frames fill 2000 floats, hence the offset. The second call goes on from the
    // position the first one left in the voices, and the result must match to the bit.
    MixVoices(split, halves.data() + 2000, 1000, AudioMixer::kOutputRate);
    EXPECT_EQ(whole, halves);
}

TEST_F(MixerTest, LoudSumsAreShapedIntoRangeAndQuietOnesLeftAlone) {
    auto loud = AudioSynth::Tone("loud", 200.0f, 0.5f, 1.0f);
    // Four equal voices in step: the left channel, at gain 1.0, would sum to about 4, and the
    // right, at 0.1, to about 0.4. One render thus covers both the shaped and the linear range.
    std::vector<MixVoice> voices(4, MixVoice{loud, 0.1, 1.0, 1.0f, 0.1f, false});
    std::vector<float> stereo(2 * 4800);
    MixVoices(voices, stereo.data(), 4800, AudioMixer::kOutputRate);
    float peak = 0.0f;
    float quietPeak = 0.0f;
    for (size_t i = 0; i < stereo.size(); i += 2) {
        peak = std::fmax(peak, std::fabs(stereo[i]));
        quietPeak = std::fmax(quietPeak, std::fabs(stereo[i + 1]));
    }
    EXPECT_LE(peak, 1.0f);
    // The lower bound rules out a mixer that keeps in range by turning the whole mix down too far.
    EXPECT_GT(peak, 0.95f);
    EXPECT_NEAR(quietPeak, 0.4f, 0.01f);  // four voices at 0.1 sum linearly below the knee
}

TEST_F(MixerTest, EveryVoiceOfEverySoundingSourceIsGathered) {
    source->PlayOneShot(source->clip, 0.5f);
    scene.Step(kMixFrame);
    // The looping clip and the one-shot belong to the same source but count as two voices; Stop
    // ends both.
    EXPECT_EQ(mixer->voiceCount(), 2);
    source->Stop();
    scene.Step(kMixFrame);
    EXPECT_EQ(mixer->voiceCount(), 0);
    // Filled with ones so that the comparison proves the render overwrites the buffer with
    // silence, even with no voices to mix.
    std::vector<float> stereo(200, 1.0f);
    mixer->RenderFrames(stereo.data(), 100);
    EXPECT_EQ(stereo, std::vector<float>(200, 0.0f));
}

// Looping copies of the test tone at 2, 3, 4, ... metres ahead, optionally sharing a group.
std::vector<AudioSource*> Crowd(Scene& scene, const std::shared_ptr<AudioClip>& tone, int count,
                                const std::string& group, int limit) {
    std::vector<AudioSource*> crowd;
    for (int i = 0; i < count; ++i) {
        GameObject& walker = scene.CreateObject("walker");
        walker.transform().SetPosition({0, 0, 2.0f + static_cast<float>(i)});
        walker.SetActive(false);
        auto& voice = walker.AddComponent<AudioSource>();
        voice.clip = tone;
        voice.loop = true;
        voice.spatialBlend = 1.0f;
        voice.maxDistance = 100.0f;
        // An empty group name with limit 0 leaves the walkers uncapped, which the group test uses
        // to fill the mixer.
        voice.voiceGroup = group;
        voice.groupLimit = limit;
        walker.SetActive(true);
        // The scene owns the sources; the returned pointers only borrow them and must not outlive
        // it.
        crowd.push_back(&voice);
    }
    return crowd;
}

// Root-mean-square of the left channel over 25 ms of output.
float RenderedLevel(AudioMixer& mixer) {
    std::vector<float> stereo(2 * 1200);
    mixer.RenderFrames(stereo.data(), 1200);
    double sum = 0.0;
    for (size_t i = 0; i < stereo.size(); i += 2) {
        sum += stereo[i] * stereo[i];
    }
    return static_cast<float>(std::sqrt(sum / 1200.0));
}

TEST_F(MixerTest, AGroupIsHeardThroughItsNearestVoicesAndTheMixerThroughItsLoudest) {
    // Raised from 50 so that the tone at 90 m stays within range and still counts as a voice.
    source->maxDistance = 100.0f;
    source->transform().SetPosition({0, 0, 90});  // far off, quieter than any walker
    std::vector<AudioSource*> crowd = Crowd(scene, source->clip, 10, "steps", 4);
    crowd[9]->groupLimit = 6;  // the tightest cap holds
    scene.Step(kMixFrame);
    // Ten walkers under the smaller cap of 4 leave four voices, and the ungrouped tone makes five;
    // the other six walkers are counted as dropped.
    EXPECT_EQ(mixer->voiceCount(), 5);
    EXPECT_EQ(mixer->droppedVoiceCount(), 6);
    const float capped = RenderedLevel(*mixer);
    // The same as if only the four nearest walkers were there.
    for (size_t i = 4; i < crowd.size(); ++i) {
        crowd[i]->SetEnabled(false);
    }
    scene.Step(kMixFrame);
    EXPECT_EQ(mixer->droppedVoiceCount(), 0);
    EXPECT_NEAR(RenderedLevel(*mixer), capped, 0.02f * capped);

    // Past the mixer's own limit the quietest voice is the one left out: the far tone.
    Crowd(scene, source->clip, AudioMixer::kMaxVoices, "", 0);
    scene.Step(kMixFrame);
    EXPECT_EQ(mixer->voiceCount(), AudioMixer::kMaxVoices);
    // Four walkers, the tone and kMaxVoices newcomers exceed the limit by five.
    EXPECT_EQ(mixer->droppedVoiceCount(), 5);
}

TEST_F(MixerTest, VariantsComeFromTheMixersOwnSequenceAndLeaveTheGlobalOneAlone) {
    Random::Seed(3);
    const float before = Random::Value();
    // Seeded again so that the next global draw should equal `before`. The check at the end fails
    // if creating a mixer or drawing variants used up a global number.
    Random::Seed(3);
    Scene other;
    AudioMixer& twin = other.AddSystem<AudioMixer>();
    std::vector<int> drawn;
    std::vector<int> seen(3, 0);
    for (int i = 0; i < 60; ++i) {
        drawn.push_back(mixer->DrawVariant(3));
        // Both mixers were created after different global seeds, yet must draw the same series, so
        // their sequence cannot depend on the global seed.
        EXPECT_EQ(twin.DrawVariant(3), drawn.back());
        ++seen.at(drawn.back());
    }
    // Sixty draws over three variants average 20 apiece; more than 10 for the rarest shows that
    // none is starved.
    EXPECT_GT(*std::min_element(seen.begin(), seen.end()), 10);
    EXPECT_EQ(mixer->DrawVariant(0), 0);
    // Within a family a variant never follows itself; another family's draws do not count.
    const int family = 0;
    // Both integers hold 0, so a family is told apart by its address and not by its value.
    const int otherFamily = 0;
    int previous = mixer->DrawVariant(2, &family);
    for (int i = 0; i < 20; ++i) {
        mixer->DrawVariant(2, &otherFamily);
        // With two variants and no repeats, the family must strictly alternate, whatever the draws
        // made for the other family in between.
        const int next = mixer->DrawVariant(2, &family);
        EXPECT_NE(next, previous) << i;
        previous = next;
    }
    EXPECT_EQ(Random::Value(), before);
}

}  // namespace
}  // namespace engine::testing
