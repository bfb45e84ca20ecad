/*
 * Turns the voices of the scene's audio sources into limited stereo sound, through an SDL device
 * or on request through RenderFrames. Each Animate drops dead sources, advances the active ones,
 * works out their gains against the listener and gathers audible voices as candidates; KeepLoudest
 * then cuts these to the group and total limits. With a device the chosen list is swapped in under
 * the device lock, and the audio thread mixes from it until the next swap. The candidate and group
 * lists are scratch data that Animate clears before refilling.
 */
#include "platform/audio/audio_mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"

namespace engine {
namespace {

constexpr int kOutputChannels = 2;
constexpr float kKnee = 0.75f;

// Leaves quiet samples alone and bends louder ones towards 1 without a step at the knee. A sum of
// 1 becomes 0.75 + 0.25 * tanh(1), about 0.94, and the sign is kept.
float SoftLimit(float sample) {
    float size = std::fabs(sample);
    if (size <= kKnee) {
        return sample;
    }
    float shaped = kKnee + (1.0f - kKnee) * std::tanh((size - kKnee) / (1.0f - kKnee));
    return std::copysign(shaped, sample);
}

// 1 up to the last tenth of the range, then linearly down to 0 at the far end.
float EdgeFade(float distance, float nearest, float farthest) {
    // For a range of 1 to 11 the fade covers the last 1 unit, so a distance of 10.5 gives 0.5.
    // Equal ends give a span of 0, which must not reach the division.
    float span = 0.1f * (farthest - nearest);
    if (span <= 0.0f) {
        return 1.0f;
    }
    return std::clamp((farthest - distance) / span, 0.0f, 1.0f);
}

}  // namespace

// Overwrites the buffer and moves each voice's position forward, so a following call with the same
// list carries on where this one stopped. Every voice must have a clip.
void MixVoices(std::vector<MixVoice>& voices, float* stereo, int frames, int rate) {
    if (!stereo || frames <= 0 || rate <= 0) {
        return;
    }
    std::fill(stereo, stereo + frames * kOutputChannels, 0.0f);
    for (MixVoice& voice : voices) {
        // Positions are in seconds, so a clip's own sample rate needs no handling here; SampleAt
        // converts it.
        double step = voice.pitch / rate;
        double length = voice.clip->length();
        for (int frame = 0; frame < frames; ++frame) {
            if (voice.position >= length) {
                // A looping clip of no length has to stop here too, because the fmod below would
                // divide by zero.
                if (!voice.loop || length <= 0.0) {
                    break;
                }
                // Keeping the overshoot holds the loop in time: 1.002 s into a 1 s clip resumes at
                // 0.002 s, not at 0.
                voice.position = std::fmod(voice.position, length);
            }
            float sample = voice.clip->SampleAt(voice.position);
            stereo[frame * 2] += sample * voice.left;
            stereo[frame * 2 + 1] += sample * voice.right;
            voice.position += step;
        }
    }
    // Limiting waits until all voices are summed, since voices that are quiet alone can be too
    // loud together.
    for (int i = 0; i < frames * kOutputChannels; ++i) {
        stereo[i] = SoftLimit(stereo[i]);
    }
}

// The SDL device and the voices it mixes, shared with the audio thread under the device lock.
struct AudioMixer::Device {
    SDL_AudioDeviceID id = 0;
    std::vector<MixVoice> voices;

    // Runs on SDL's audio thread. SDL holds the device lock during the callback, so the list
    // cannot be swapped while it is being mixed.
    static void Callback(void* user, Uint8* stream, int bytes) {
        auto& device = *static_cast<Device*>(user);
        int frames = bytes / static_cast<int>(sizeof(float) * kOutputChannels);
        MixVoices(device.voices, reinterpret_cast<float*>(stream), frames, kOutputRate);
    }
};

StereoGains GainsFor(const AudioSource& source, const Transform* listener) {
    float gain = source.effectiveVolume();
    float pan = 0.0f;
    float blend =
        std::isfinite(source.spatialBlend) ? std::clamp(source.spatialBlend, 0.0f, 1.0f) : 0.0f;
    if (listener && blend > 0.0f) {
        Vector3 offset = source.transform().position() - listener->position();
        float distance = offset.magnitude();
        float nearest =
            std::isfinite(source.minDistance) ? std::max(source.minDistance, 1e-3f) : 1.0f;
        float farthest =
            std::isnan(source.maxDistance) ? nearest : std::max(source.maxDistance, nearest);
        // Loudness falls as nearest / distance, then fades out at the edge. With a range of 1 to
        // 11, a distance of 2 gives 0.5 and 10.5 gives 1 / 10.5 * 0.5, about 0.048.
        float attenuation = distance <= nearest ? 1.0f
                            : distance >= farthest
                                ? 0.0f
                                : nearest / distance * EdgeFade(distance, nearest, farthest);
        gain *= Mathf::Lerp(1.0f, attenuation, blend);
        // The pan is how far the source lies along the listener's right axis, from -1 to 1.
        // Scaling by the blend keeps a partly spatial source nearer the centre.
        pan = Vector3::Dot(offset.normalized(), listener->right()) * blend;
    }
    // Maps the pan to an angle from 0 to a quarter turn, so the squares of both gains sum to the
    // same power everywhere. Pan -1 is left only, 0 gives about 0.707 a side and 1 is right only.
    float angle = (pan + 1.0f) * Mathf::PI * 0.25f;
    return {gain * std::cos(angle), gain * std::sin(angle)};
}

// Any failure to open leaves device_ empty after a warning, and the mixer goes on working without
// output.
AudioMixer::AudioMixer(bool openDevice) {
    if (!openDevice) {
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("No audio device: ") + SDL_GetError());
        return;
    }
    auto device = std::make_unique<Device>();
    SDL_AudioSpec wanted{};
    wanted.freq = kOutputRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = kOutputChannels;
    wanted.samples = 1024;
    wanted.callback = &Device::Callback;
    // SDL keeps this raw pointer. The Device is on the heap, so moving its unique_ptr into device_
    // below does not change the address.
    wanted.userdata = device.get();
    // The final 0 allows no changes to the wanted format, so SDL converts if the hardware differs
    // and the callback can count on stereo floats at kOutputRate.
    device->id = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device->id == 0) {
        Log::Warning(std::string("No audio device: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // SDL opens devices paused, so the callback first runs after this call.
    SDL_PauseAudioDevice(device->id, 0);
    device_ = std::move(device);
}

AudioMixer::~AudioMixer() {
    if (device_) {
        // Closing ends the callbacks, which must happen before the Device they read is destroyed.
        SDL_CloseAudioDevice(device_->id);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void AudioMixer::AppPaused(Scene&, bool paused) {
    paused_ = paused;
    if (device_) {
        SDL_PauseAudioDevice(device_->id, paused ? 1 : 0);
    }
}

bool AudioMixer::hasDevice() const {
    return device_ != nullptr;
}

int AudioMixer::voiceCount() const {
    return voiceCount_;
}

// A source listed twice would be advanced and mixed twice in each Animate, hence the search.
void AudioMixer::Register(AudioSource& source) {
    for (const Handle<AudioSource>& known : sources_) {
        if (known.get() == &source) {
            return;
        }
    }
    sources_.emplace_back(&source);
}

void AudioMixer::CollectExisting(Scene& scene) {
    collected_ = true;
    for (AudioSource* source : scene.FindObjectsOfType<AudioSource>(true)) {
        Register(*source);
    }
}

void AudioMixer::SceneLoaded(Scene& scene) {
    CollectExisting(scene);
}

void AudioMixer::Animate(Scene& scene, float) {
    // Covers a mixer whose first Animate comes without a SceneLoaded before it.
    if (!collected_) {
        CollectExisting(scene);
    }
    // Must precede the loop below, which uses each handle's source without a null check.
    std::erase_if(sources_, [](const Handle<AudioSource>& source) { return !source; });
    const AudioListener* listener = nullptr;
    for (const AudioListener* candidate : scene.FindObjectsOfType<AudioListener>()) {
        if (candidate->isActiveAndEnabled()) {
            listener = candidate;
            break;
        }
    }
    candidates_.clear();
    groups_.clear();
    for (const Handle<AudioSource>& handle : sources_) {
        AudioSource* source = handle.get();
        if (!source->isActiveAndEnabled()) {
            continue;
        }
        source->Advance();
        if (source->voices().empty()) {
            continue;
        }
        StereoGains gains = GainsFor(*source, listener ? &listener->transform() : nullptr);
        const int group = GroupOf(*source);
        for (const AudioSource::Voice& voice : source->voices()) {
            const float left = gains.left * voice.gain;
            const float right = gains.right * voice.gain;
            // Silent voices are left out here so they neither use up a slot nor count as dropped.
            if (left + right > 0.0f) {
                candidates_.push_back({MixVoice{voice.clip, voice.position,
                                                source->effectivePitch(), left, right, voice.loop},
                                       left + right, group});
            }
        }
    }
    KeepLoudest();
    if (device_) {
        SDL_LockAudioDevice(device_->id);
        // Swapping keeps the lock short. The old list comes back in voices_ and is cleared by the
        // next KeepLoudest; positions the audio thread advanced are replaced by those of the
        // sources.
        device_->voices.swap(voices_);
        SDL_UnlockAudioDevice(device_->id);
    }
}

// Returns an index into groups_, or -1 for a source without a group. A limit of 0 or less means no
// cap, so members asking for 0, 4 and 2 share a cap of 2.
int AudioMixer::GroupOf(const AudioSource& source) {
    if (source.voiceGroup.empty()) {
        return -1;
    }
    const int limit = std::max(source.groupLimit, 0);
    for (size_t i = 0; i < groups_.size(); ++i) {
        Group& group = groups_[i];
        if (*group.name == source.voiceGroup) {
            // The tightest cap any member asks for holds for the whole group.
            if (limit > 0 && (group.limit == 0 || limit < group.limit)) {
                group.limit = limit;
            }
            return static_cast<int>(i);
        }
    }
    // Stores a pointer to the source's own string, so an entry is meant to be read only within the
    // Animate that made it.
    groups_.push_back({&source.voiceGroup, limit, 0});
    return static_cast<int>(groups_.size()) - 1;
}

// Chooses by loudness (ties: the earlier source), then mixes the chosen in gathering order, so
// the output does not depend on how loud the voices are relative to each other.
void AudioMixer::KeepLoudest() {
    byLoudness_.resize(candidates_.size());
    for (size_t i = 0; i < candidates_.size(); ++i) {
        byLoudness_[i] = static_cast<int>(i);
    }
    std::stable_sort(byLoudness_.begin(), byLoudness_.end(), [this](int a, int b) {
        return candidates_[a].loudness > candidates_[b].loudness;
    });
    std::vector<bool> keep(candidates_.size(), false);
    int kept = 0;
    for (int index : byLoudness_) {
        if (kept == kMaxVoices) {
            break;
        }
        const int group = candidates_[index].group;
        if (group >= 0) {
            Group& members = groups_[group];
            // A full group skips the voice but does not end the search. With loudness 0.9, 0.8 and
            // 0.7, the first two in a group capped at 1, the voices at 0.9 and 0.7 are kept.
            if (members.limit > 0 && members.kept == members.limit) {
                continue;
            }
            ++members.kept;
        }
        keep[index] = true;
        ++kept;
    }
    voices_.clear();
    for (size_t i = 0; i < candidates_.size(); ++i) {
        if (keep[i]) {
            voices_.push_back(std::move(candidates_[i].voice));
        }
    }
    voiceCount_ = kept;
    droppedVoices_ = static_cast<int>(candidates_.size()) - kept;
}

int AudioMixer::DrawVariant(int count, const void* family) {
    if (count < 2) {
        return 0;
    }
    // The low bits of this kind of generator repeat quickly, so the lowest 8 are shifted away
    // before the remainder is taken.
    variantSequence_ = variantSequence_ * 1664525u + 1013904223u;
    int variant = static_cast<int>((variantSequence_ >> 8) % static_cast<uint32_t>(count));
    if (!family) {
        return variant;
    }
    // The family pointer serves only as a key and is never dereferenced.
    auto last = std::find_if(lastVariants_.begin(), lastVariants_.end(),
                             [family](const auto& entry) { return entry.first == family; });
    if (last == lastVariants_.end()) {
        lastVariants_.emplace_back(family, variant);
        return variant;
    }
    // Avoids the same variant twice running within a family: with 3 variants and 2 drawn last,
    // another 2 becomes 0.
    if (variant == last->second) {
        variant = (variant + 1) % count;
    }
    last->second = variant;
    return variant;
}

void AudioMixer::RenderFrames(float* stereo, int frames) {
    if (!stereo || frames <= 0) {
        return;
    }
    // With a device the audio thread plays the current list and voices_ holds the one swapped out,
    // so the caller gets silence.
    if (device_) {
        std::fill(stereo, stereo + frames * kOutputChannels, 0.0f);
        return;
    }
    MixVoices(voices_, stereo, frames, kOutputRate);
}

}  // namespace engine
