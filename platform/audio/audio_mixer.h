#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/object.h"
#include "platform/core/system.h"

namespace engine {

class AudioSource;
class Transform;

// Left and right gains of a source, each in [0, 1].
struct StereoGains {
    float left = 0.0f;
    float right = 0.0f;
};

// Volume and equal-power panning of a source heard from `listener` (nullptr: centred, no
// attenuation). With spatial blend 1 the pan follows the side of the listener the source
// lies on (by the listener's right axis) and the volume falls as minDistance / distance
// between the min and max distance, fading out over the last tenth of that range so a source
// does not drop to silence with a click.
StereoGains GainsFor(const AudioSource& source, const Transform* listener);

// One voice handed to the output: a clip playing from `position` at `pitch` with its gains.
struct MixVoice {
    std::shared_ptr<AudioClip> clip;
    double position = 0.0;  // clip seconds
    double pitch = 1.0;
    float left = 0.0f;
    float right = 0.0f;
    bool loop = false;
};

// Adds `frames` stereo frames at `rate` frames per second of `voices` to `stereo`
// (interleaved left, right; zeroed first), advancing each voice, then shapes the sum so it
// stays within [-1, 1]: linear up to 0.75, a soft knee above it.
void MixVoices(std::vector<MixVoice>& voices, float* stereo, int frames, int rate);

// The scene's audio service. Each frame (at the animation step) it advances every enabled
// source to the current game time and gathers the sounding voices with their gains from the
// first enabled listener; with a device it hands them to the SDL2 audio device, which mixes
// them to stereo until the next frame. Without a device (the default, and always in headless
// runs and tests) RenderFrames mixes them on demand.
//
// It mixes at most kMaxVoices voices. When more sound, the loudest as heard are mixed and the
// rest left out for that frame; each source's group cap (AudioSource::voiceGroup) is applied
// the same way first. Voices left out keep playing in their sources, so they come back in time
// when they are among the loudest again. Silent voices (beyond their range) are never mixed.
class AudioMixer : public System {
  public:
    // Output rate of the device and of RenderFrames, frames per second.
    static constexpr int kOutputRate = 48000;
    // Voices mixed at once.
    static constexpr int kMaxVoices = 32;

    // `openDevice` opens the default output device; failure is logged and leaves the mixer
    // silent.
    explicit AudioMixer(bool openDevice = false);
    ~AudioMixer() override;
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    void Animate(Scene& scene, float seconds) override;
    void SceneLoaded(Scene& scene) override;
    // Silences the device while the app is in the background.
    void AppPaused(Scene& scene, bool paused) override;

    // Called by sources when enabled; repeated calls are harmless.
    void Register(AudioSource& source);
    bool hasDevice() const;
    // Voices gathered (to be mixed) at the last frame, and audible voices left out by the caps.
    int voiceCount() const;
    int droppedVoiceCount() const { return droppedVoices_; }
    // A variant in [0, count) (0 when count < 2, without a draw) from the mixer's own seeded
    // sequence, so sound variety never shifts the game's random sequence. Draws for the same
    // `family` (any key: a sound's first clip, say) never give the same variant twice running.
    int DrawVariant(int count, const void* family = nullptr);
    // Without a device: mixes the next `frames` (>= 0) stereo frames of the voices gathered at
    // the last frame into `stereo` (interleaved left, right, 2 x frames floats), continuing
    // where the previous call ended. With a device it only writes silence.
    void RenderFrames(float* stereo, int frames);
    bool paused() const { return paused_; }

  private:
    struct Device;
    // An audible voice before the caps: its loudness (both gains) and its source's group.
    struct Candidate {
        MixVoice voice;
        float loudness = 0.0f;
        int group = -1;  // index into groups_, -1: none
    };
    struct Group {
        const std::string* name = nullptr;
        int limit = 0;  // voices, 0: none
        int kept = 0;
    };
    void CollectExisting(Scene& scene);
    int GroupOf(const AudioSource& source);
    void KeepLoudest();

    std::vector<Handle<AudioSource>> sources_;
    bool collected_ = false;
    std::unique_ptr<Device> device_;
    std::vector<MixVoice> voices_;
    std::vector<Candidate> candidates_;
    std::vector<int> byLoudness_;
    std::vector<Group> groups_;
    int voiceCount_ = 0;
    int droppedVoices_ = 0;
    uint32_t variantSequence_ = 0x2545F491u;
    std::vector<std::pair<const void*, int>> lastVariants_;  // by family
    bool paused_ = false;
};

}  // namespace engine
