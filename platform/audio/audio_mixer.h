#pragma once
#include <memory>
#include <vector>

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
// lies on and the volume falls as minDistance / distance between the min and max distance.
StereoGains GainsFor(const AudioSource& source, const Transform* listener);

// The scene's audio service. Each frame (at the animation step) it advances every enabled
// source to the current game time; with a device it then hands the sounding voices to the
// SDL2 audio device, which mixes them to stereo until the next frame. Without a device (the
// default, and always in headless runs and tests) it only keeps time.
class AudioMixer : public System {
  public:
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
    // Voices handed to the device at the last frame (0 without a device).
    int voiceCount() const;
    bool paused() const { return paused_; }

  private:
    struct Device;
    void CollectExisting(Scene& scene);

    std::vector<Handle<AudioSource>> sources_;
    bool collected_ = false;
    std::unique_ptr<Device> device_;
    int voiceCount_ = 0;
    bool paused_ = false;
};

}  // namespace engine
