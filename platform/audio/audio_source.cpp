/*
 * Plays voices against the game clock, with no need of an audio device. Play, PlayOneShot and the
 * queries call Advance first, which moves the voices by the time since the last advance and drops
 * those that have ended, so even a query changes state. Enabling resets the clock and registers
 * with the scene's mixer if there is one; disabling clears every voice.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/footsteps.h"
#include "platform/audio/impact_sounds.h"
#include "platform/audio/sound_surface.h"
#include "platform/core/field_codecs.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"

namespace engine {
namespace {

// Stays above zero so that a voice that does not loop always moves towards its end and is removed.
constexpr float kMinPitch = 0.01f;
constexpr float kMaxPitch = 3.0f;

double Now() {
    return TimeState::Get().time;
}

// The finite test comes first because std::clamp would hand NaN straight back; infinities also
// take the fallback, not the nearest limit.
float Clamped(float value, float low, float high, float fallback) {
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

}  // namespace

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("playOnStart", &AudioSource::playOnStart)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("minDistance", &AudioSource::minDistance)
        .Field("maxDistance", &AudioSource::maxDistance)
        .Field("voiceGroup", &AudioSource::voiceGroup)
        .Field("groupLimit", &AudioSource::groupLimit)
        .Operation("Play", &AudioSource::Play)
        .Operation("Stop", &AudioSource::Stop);
}

float AudioSource::effectivePitch() const {
    return Clamped(pitch, kMinPitch, kMaxPitch, 1.0f);
}

float AudioSource::effectiveVolume() const {
    return Clamped(volume, 0.0f, 1.0f, 0.0f);
}

// A clip swapped under a playing source stops the old one.
void AudioSource::Advance() {
    double now = Now();
    // The current pitch covers the whole gap: 0.5 s at pitch 2 moves a voice by 1 clip second. If
    // game time has gone back, voices hold their position.
    double elapsed = std::max(0.0, now - advancedAt_) * effectivePitch();
    advancedAt_ = now;
    for (Voice& voice : voices_) {
        // Read again at each advance, so changing the loop field affects a clip already playing;
        // one-shots never loop.
        voice.loop = voice.main && loop;
        voice.position += elapsed;
        double length = voice.clip->length();
        // The length test keeps fmod from dividing by zero. With a 2 s clip, position 5.5 wraps to
        // 1.5.
        if (voice.loop && length > 0.0) {
            voice.position = std::fmod(voice.position, length);
        }
    }
    std::erase_if(voices_, [this](const Voice& voice) {
        return (voice.main && voice.clip != clip) ||
               (!voice.loop && voice.position >= voice.clip->length());
    });
}

void AudioSource::StopMain() {
    std::erase_if(voices_, [](const Voice& voice) { return voice.main; });
}

void AudioSource::Play() {
    // Advancing before the insert matters: otherwise the new voice would be moved by time that
    // passed before it began.
    Advance();
    StopMain();
    if (clip) {
        voices_.insert(voices_.begin(), Voice{clip, 0.0, 1.0f, loop, true});
    }
}

void AudioSource::Stop() {
    voices_.clear();
    advancedAt_ = Now();
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    Advance();
    // A scale above 1 is accepted, and a scale of 0 still adds a voice that counts as playing.
    if (!oneShot || !std::isfinite(volumeScale) || volumeScale < 0.0f) {
        return;
    }
    voices_.push_back(Voice{std::move(oneShot), 0.0, volumeScale, false, false});
}

bool AudioSource::isPlaying() {
    Advance();
    return !voices_.empty();
}

float AudioSource::time() {
    Advance();
    for (const Voice& voice : voices_) {
        if (voice.main) {
            return static_cast<float>(voice.position);
        }
    }
    return 0.0f;
}

int AudioSource::oneShotCount() {
    Advance();
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.main; }));
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> value) {
    clip = std::move(value);
    // Drops the old main voice at once through the clip comparison; the new clip waits for Play.
    Advance();
}

void AudioSource::SetVolume(float value) {
    if (std::isfinite(value)) {
        volume = std::clamp(value, 0.0f, 1.0f);
    }
}

void AudioSource::SetPitch(float value) {
    if (std::isfinite(value)) {
        // Time already passed is settled at the old pitch before the new one is stored.
        Advance();
        pitch = std::clamp(value, kMinPitch, kMaxPitch);
    }
}

void AudioSource::SetSpatialBlend(float value) {
    if (std::isfinite(value)) {
        spatialBlend = std::clamp(value, 0.0f, 1.0f);
    }
}

void AudioSource::OnEnable() {
    advancedAt_ = Now();
    if (AudioMixer* mixer = scene().GetSystem<AudioMixer>()) {
        mixer->Register(*this);
    }
    if (playOnStart && clip) {
        Play();
    }
}

void AudioSource::OnDisable() {
    Stop();
}

void RegisterAudioComponents() {
    RegisterComponent<AudioSource>();
    RegisterComponent<AudioListener>();
    RegisterComponent<Footsteps>();
    RegisterComponent<SoundSurface>();
    RegisterComponent<ImpactSounds>();
}

}  // namespace engine
