// TarvixAI: the agent's voice through its one audio source.
#include "ai/core/tarvix_ai.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"

// Plays the agent's clips through one cached audio source. SetAgentAudio finds or adds that source
// and has to run before PlayAudio or StopAudio, which both require it; CurrentClipLength copes
// without one and returns 0.
bool TarvixAI::IsAudioScriptableEmpty() const {
    if (audioScriptable) {
        return false;
    }
    if (warnEmptyAudio) {
        engine::Log::Warning(
            "A behaviour checked for an audio scriptable to play an audio but the property was "
            "empty.");
    }
    return true;
}

void TarvixAI::SetAgentAudio() {
    if (agentAudio) {
        return;
    }
    engine::AudioSource* source = GetComponent<engine::AudioSource>();
    if (!source) {
        source = &gameObject().AddComponent<engine::AudioSource>();
    }
    agentAudio = source;
    source->playOnStart = false;
}

bool TarvixAI::PlayAudio(const std::shared_ptr<engine::AudioClip>& clip) {
    if (!clip) {
        return false;
    }
    engine::AudioSource& source = agentAudio.Require();
    // A repeated request for the clip already sounding counts as success and leaves it running, so
    // a caller may ask again on each frame without restarting the sound.
    if (source.clip == clip && source.isPlaying()) {
        return true;
    }
    source.Stop();
    source.SetClip(clip);
    source.Play();
    return true;
}

void TarvixAI::StopAudio() {
    agentAudio.Require().Stop();
}

float TarvixAI::CurrentClipLength() const {
    const engine::AudioSource* source = agentAudio.get();
    return source && source->clip ? source->clip->length() : 0.0f;
}
