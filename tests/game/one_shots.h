#pragma once
#include <set>
#include <string>

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace game_sound_test {

// The clips sounding on the one-shot objects ("One Shot") within `radius` metres of `point`.
inline std::set<std::string> OneShotsNear(const engine::Scene& scene, const engine::Vector3& point,
                                          float radius) {
    std::set<std::string> clips;
    for (const auto& object : scene.objects()) {
        if (object->name() != "One Shot" || object->destroyed() ||
            engine::Vector3::Distance(object->transform().position(), point) > radius) {
            continue;
        }
        for (const engine::AudioSource::Voice& voice :
             object->GetComponent<engine::AudioSource>()->voices()) {
            clips.insert(voice.clip->name());
        }
    }
    return clips;
}

// Each clip's name without its variant number ("Punch 2": "Punch").
inline std::set<std::string> Stems(const std::set<std::string>& clips) {
    std::set<std::string> stems;
    for (const std::string& clip : clips) {
        stems.insert(clip.substr(0, clip.find_last_of(' ')));
    }
    return stems;
}

}  // namespace game_sound_test
