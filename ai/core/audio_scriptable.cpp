/*
 * Finds voice clips by kind through a table of pointers to the object's own arrays. OnEnable fills
 * the table, GetAudios looks an array up in it, and both GetAudio overloads pick an entry from
 * what GetAudios returns. Until OnEnable has run the table is empty and lookups yield no clips.
 * Since the table points into this very object, a copied one would still read the source's arrays,
 * which the deleted copy operations rule out.
 */
#include "ai/core/audio_scriptable.h"

#include "platform/core/random.h"
#include "platform/core/field_codecs.h"

namespace TarvixAISpace {

// The `audios` table is left out because it is derived: OnEnable rebuilds it from the addresses of
// these arrays.
void AudioScriptable::Describe(engine::TypeBuilder<AudioScriptable>& t) {
    t.Field("normalState", &AudioScriptable::normalState)
        .Field("alertState", &AudioScriptable::alertState)
        .Field("returningToNormalState", &AudioScriptable::returningToNormalState)
        .Field("surprisedState", &AudioScriptable::surprisedState)
        .Field("attacks", &AudioScriptable::attacks)
        .Field("attackIdle", &AudioScriptable::attackIdle)
        .Field("moveToAttack", &AudioScriptable::moveToAttack)
        .Field("chase", &AudioScriptable::chase)
        .Field("returnPatrol", &AudioScriptable::returnPatrol)
        .Field("duringShooting", &AudioScriptable::duringShooting)
        .Field("moveToShoot", &AudioScriptable::moveToShoot)
        .Field("goingToCover", &AudioScriptable::goingToCover)
        .Field("distracted", &AudioScriptable::distracted)
        .Field("distractionCheckLocation", &AudioScriptable::distractionCheckLocation)
        .Field("searchStart", &AudioScriptable::searchStart)
        .Field("searchEnd", &AudioScriptable::searchEnd)
        .Field("hit", &AudioScriptable::hit)
        .Field("death", &AudioScriptable::death)
        .Field("alertTags", &AudioScriptable::alertTags)
        .Field("fleeing", &AudioScriptable::fleeing)
        .Field("companionIdleAndWander", &AudioScriptable::companionIdleAndWander)
        .Field("companionOnFollow", &AudioScriptable::companionOnFollow)
        .Field("companionOnStop", &AudioScriptable::companionOnStop);
}

// Enables the asset itself, so the caller can look clips up at once.
std::shared_ptr<AudioScriptable> AudioScriptable::Create() {
    auto asset = std::make_shared<AudioScriptable>();
    asset->OnEnable();
    return asset;
}

// The position in this list is the kind's value: returnPatrol is the ninth array declared but
// stands at index 15, the value of ReturnPatrol. A new kind needs the enum, kAudioTypeCount and
// this list changed together; a list shorter than the count would leave null pointers that
// GetAudios dereferences.
void AudioScriptable::OnEnable() {
    // Kind order, not array order: kind 10 is the third array.
    Clips* byKind[kAudioTypeCount] = {&normalState,
                                      &alertState,
                                      &surprisedState,
                                      &attacks,
                                      &attackIdle,
                                      &moveToAttack,
                                      &chase,
                                      &duringShooting,
                                      &moveToShoot,
                                      &goingToCover,
                                      &returningToNormalState,
                                      &distracted,
                                      &distractionCheckLocation,
                                      &searchStart,
                                      &searchEnd,
                                      &returnPatrol,
                                      &hit,
                                      &death,
                                      &alertTags,
                                      &fleeing,
                                      &companionIdleAndWander,
                                      &companionOnFollow,
                                      &companionOnStop};
    // emplace keeps an entry that already exists, so the old ones must go first.
    audios.clear();
    for (int kind = 0; kind < kAudioTypeCount; ++kind) {
        audios.emplace(kind, byKind[kind]);
    }
}

const AudioScriptable::Clips& AudioScriptable::GetAudios(AudioType type) const {
    // The result is a reference, so the empty answer needs an object that outlives the call.
    static const Clips none;
    auto found = audios.find(static_cast<int>(type));
    return found == audios.end() ? none : *found->second;
}

AudioScriptable::Clip AudioScriptable::GetAudio(AudioType type) const {
    const Clips& clips = GetAudios(type);
    // A draw from an empty array would have no valid index. With entries {A, none, B} one draw in
    // three gives no clip, so callers must expect null even from a filled array.
    if (clips.empty()) {
        return nullptr;
    }
    // An empty entry is drawn like any other and yields no clip.
    return clips[engine::Random::Range(0, static_cast<int>(clips.size()))];
}

AudioScriptable::Clip AudioScriptable::GetAudio(AudioType type, int index) const {
    const Clips& clips = GetAudios(type);
    if (index < 0 || index >= static_cast<int>(clips.size())) {
        return nullptr;
    }
    return clips[index];
}

}  // namespace TarvixAISpace
