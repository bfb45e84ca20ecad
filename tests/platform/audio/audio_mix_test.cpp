#include <gtest/gtest.h>

#include <cmath>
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
        scene.Step(kMixFrame);
        std::vector<float> stereo(2 * AudioMixer::kOutputRate / 10);
        mixer->RenderFrames(stereo.data(), static_cast<int>(stereo.size() / 2));
        double left = 0.0;
        double right = 0.0;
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
    EXPECT_NEAR(far.left, near.left / 20.0f, 0.002f);
    EXPECT_EQ(beyond.left + beyond.right, 0.0f);

    scene.Find("ears")->transform().SetRotation(Quaternion::Euler(0, 180, 0));
    Loudness turned = Heard({3, 0, 0});
    EXPECT_GT(turned.left, 0.05f);
    EXPECT_LT(turned.right, 0.01f * turned.left);
}

TEST_F(MixerTest, TheVolumeFadesOutNearTheFarEndInsteadOfDroppingToSilence) {
    float justInside = Heard({0, 0, 44.0f}).left;
    float nearTheEdge = Heard({0, 0, 49.0f}).left;
    EXPECT_NEAR(justInside, Heard({0, 0, 1}).left / 44.0f, 0.001f);
    EXPECT_GT(nearTheEdge, 0.0f);
    EXPECT_LT(nearTheEdge, 0.5f * Heard({0, 0, 1}).left / 49.0f);
}

TEST_F(MixerTest, ConsecutiveRendersContinueTheSound) {
    std::vector<MixVoice> copy;
    copy.push_back(MixVoice{source->clip, 0.0, 1.0, 0.5f, 0.5f, true});
    std::vector<MixVoice> split = copy;
    std::vector<float> whole(2 * 2000);
    std::vector<float> halves(2 * 2000);
    MixVoices(copy, whole.data(), 2000, AudioMixer::kOutputRate);
    MixVoices(split, halves.data(), 1000, AudioMixer::kOutputRate);
    MixVoices(split, halves.data() + 2000, 1000, AudioMixer::kOutputRate);
    EXPECT_EQ(whole, halves);
}

TEST_F(MixerTest, LoudSumsAreShapedIntoRangeAndQuietOnesLeftAlone) {
    auto loud = AudioSynth::Tone("loud", 200.0f, 0.5f, 1.0f);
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
    EXPECT_GT(peak, 0.95f);
    EXPECT_NEAR(quietPeak, 0.4f, 0.01f);  // four voices at 0.1 sum linearly below the knee
}

TEST_F(MixerTest, EveryVoiceOfEverySoundingSourceIsGathered) {
    source->PlayOneShot(source->clip, 0.5f);
    scene.Step(kMixFrame);
    EXPECT_EQ(mixer->voiceCount(), 2);
    source->Stop();
    scene.Step(kMixFrame);
    EXPECT_EQ(mixer->voiceCount(), 0);
    std::vector<float> stereo(200, 1.0f);
    mixer->RenderFrames(stereo.data(), 100);
    EXPECT_EQ(stereo, std::vector<float>(200, 0.0f));
}

}  // namespace
}  // namespace engine::testing
