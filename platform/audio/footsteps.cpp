#include "platform/audio/footsteps.h"

#include <cmath>

#include "platform/core/field_codecs.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"

namespace engine {

void Footsteps::Describe(TypeBuilder<Footsteps>& t) {
    t.Field("clips", &Footsteps::clips)
        .Field("source", &Footsteps::source)
        .Field("volume", &Footsteps::volume)
        .Field("minInterval", &Footsteps::minInterval)
        .Operation("Footstep", &Footsteps::Footstep);
}

AudioSource* Footsteps::Speaker() {
    if (!source) {
        source = GetComponent<AudioSource>();
    }
    return source.get();
}

void Footsteps::Footstep(float loudness) {
    double now = TimeState::Get().time;
    AudioSource* speaker = Speaker();
    float interval = std::isfinite(minInterval) ? minInterval : 0.0f;
    if (clips.empty() || !speaker || now - lastStepAt_ < interval) {
        return;
    }
    lastStepAt_ = now;
    auto count = static_cast<int>(clips.size());
    sequence_ = sequence_ * 1664525u + 1013904223u;
    int variant = static_cast<int>((sequence_ >> 8) % static_cast<uint32_t>(count));
    if (variant == lastVariant_) {
        variant = (variant + 1) % count;
    }
    lastVariant_ = variant;
    float level = std::isfinite(loudness) && loudness > 0.0f ? std::fmin(loudness, 1.0f) : 1.0f;
    float scale = std::isfinite(volume) ? std::fmax(volume, 0.0f) : 0.0f;
    speaker->PlayOneShot(clips[variant], level * scale);
    ++stepCount_;
}

}  // namespace engine
