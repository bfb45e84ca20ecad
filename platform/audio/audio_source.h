#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/field_names.h"
#include "platform/core/reflection.h"

namespace engine {

class AudioMixer;

// Plays clips at its object's position. Playback follows game time: a clip plays for its
// length divided by the pitch, whether or not an audio device exists, so headless runs and
// tests see the same timing as the game. One main clip (Play / Stop, optionally looping)
// plus any number of overlapping one-shots. A pitch change applies from the last moment the
// source was advanced (each frame with a mixer, else each query).
class AudioSource : public Component {
    SANDBOX_COMPONENT(AudioSource, Component)

  public:
    // Scene-set fields; the setters below check them, writes to the fields are clamped when
    // used.
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;  // [0, 1]
    float pitch = 1.0f;   // playback speed, [0.01, 3]
    bool loop = false;
    bool playOnStart = true;     // play the clip each time the source is enabled
    float spatialBlend = 0.0f;   // 0: flat stereo, 1: panned and attenuated by position
    float minDistance = 1.0f;    // metres, > 0: full volume within it
    float maxDistance = 500.0f;  // metres, >= minDistance: silent beyond it
    // Sources naming the same group share a cap: the mixer mixes at most `groupLimit` of the
    // group's voices at once, the loudest as heard (empty group or a limit of 0: no cap). The
    // tightest limit among the group's sources holds.
    std::string voiceGroup;
    int groupLimit = 0;  // voices, >= 0

    static void Describe(TypeBuilder<AudioSource>& t);

    // Restarts the clip from its start (nothing without a clip).
    void Play();
    // Stops the clip and every one-shot.
    void Stop();
    // Plays `clip` once over whatever is playing, at volume x `volumeScale` (>= 0).
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0f);
    // True while the clip or any one-shot is still sounding.
    bool isPlaying();
    // Seconds into the clip (wrapped when looping), 0 when stopped.
    float time();
    int oneShotCount();

    // Setters refuse non-finite values and clamp to the ranges above.
    void SetClip(std::shared_ptr<AudioClip> value);
    void SetVolume(float value);
    void SetPitch(float value);
    void SetSpatialBlend(float value);

    void OnEnable() override;
    void OnDisable() override;

    // Run-time state read by the mixer.
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        double position = 0.0;  // clip seconds
        float gain = 1.0f;      // one-shot volume scale, >= 0
        bool loop = false;
        bool main = false;  // the source's clip (not a one-shot)
    };
    // Brings playback up to the current game time.
    void Advance();
    const std::vector<Voice>& voices() const { return voices_; }
    float effectivePitch() const;
    float effectiveVolume() const;

  private:
    void StopMain();

    std::vector<Voice> voices_;
    double advancedAt_ = 0.0;  // game time of the last advance
};

// Registers the audio module's component types for scene files.
void RegisterAudioComponents();

}  // namespace engine
