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

constexpr int kOutputRate = 48000;
constexpr int kOutputChannels = 2;

// One voice as the audio thread mixes it.
struct MixVoice {
    std::shared_ptr<AudioClip> clip;
    double position = 0.0;  // clip seconds
    double pitch = 1.0;
    float left = 0.0f;
    float right = 0.0f;
    bool loop = false;
};

}  // namespace

// The SDL device and the voices it mixes, shared with the audio thread under the device lock.
struct AudioMixer::Device {
    SDL_AudioDeviceID id = 0;
    std::vector<MixVoice> voices;

    static void Callback(void* user, Uint8* stream, int bytes) {
        auto& device = *static_cast<Device*>(user);
        auto* out = reinterpret_cast<float*>(stream);
        int frames = bytes / static_cast<int>(sizeof(float) * kOutputChannels);
        std::fill(out, out + frames * kOutputChannels, 0.0f);
        for (MixVoice& voice : device.voices) {
            double step = voice.pitch / kOutputRate;
            double length = voice.clip->length();
            for (int frame = 0; frame < frames; ++frame) {
                if (voice.position >= length) {
                    if (!voice.loop || length <= 0.0) {
                        break;
                    }
                    voice.position = std::fmod(voice.position, length);
                }
                float sample = voice.clip->SampleAt(voice.position);
                out[frame * 2] += sample * voice.left;
                out[frame * 2 + 1] += sample * voice.right;
                voice.position += step;
            }
        }
        for (int i = 0; i < frames * kOutputChannels; ++i) {
            out[i] = std::clamp(out[i], -1.0f, 1.0f);
        }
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
        float attenuation = distance <= nearest    ? 1.0f
                            : distance >= farthest ? 0.0f
                                                   : nearest / distance;
        gain *= Mathf::Lerp(1.0f, attenuation, blend);
        pan = Vector3::Dot(offset.normalized(), listener->right()) * blend;
    }
    float angle = (pan + 1.0f) * Mathf::PI * 0.25f;
    return {gain * std::cos(angle), gain * std::sin(angle)};
}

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
    wanted.userdata = device.get();
    device->id = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device->id == 0) {
        Log::Warning(std::string("No audio device: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_PauseAudioDevice(device->id, 0);
    device_ = std::move(device);
}

AudioMixer::~AudioMixer() {
    if (device_) {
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
    if (!collected_) {
        CollectExisting(scene);
    }
    std::erase_if(sources_, [](const Handle<AudioSource>& source) { return !source; });
    const AudioListener* listener = nullptr;
    for (const AudioListener* candidate : scene.FindObjectsOfType<AudioListener>()) {
        if (candidate->isActiveAndEnabled()) {
            listener = candidate;
            break;
        }
    }
    std::vector<MixVoice> voices;
    for (const Handle<AudioSource>& handle : sources_) {
        AudioSource* source = handle.get();
        if (!source->isActiveAndEnabled()) {
            continue;
        }
        source->Advance();
        if (!device_) {
            continue;
        }
        StereoGains gains = GainsFor(*source, listener ? &listener->transform() : nullptr);
        for (const AudioSource::Voice& voice : source->voices()) {
            voices.push_back(MixVoice{voice.clip, voice.position, source->effectivePitch(),
                                      gains.left * voice.gain, gains.right * voice.gain,
                                      voice.loop});
        }
    }
    if (device_) {
        voiceCount_ = static_cast<int>(voices.size());
        SDL_LockAudioDevice(device_->id);
        device_->voices.swap(voices);
        SDL_UnlockAudioDevice(device_->id);
    }
}

}  // namespace engine
