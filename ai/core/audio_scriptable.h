#pragma once
#include <map>
#include <memory>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/field_names.h"
#include "platform/core/reflection.h"

namespace engine {
class AudioClip;
}

namespace TarvixAISpace {

// A shared asset that groups an agent's voice clips by audio kind; several agents may share
// one (looked up by name in engine::AssetLibrary<AudioScriptable>). Entries may be empty.
class AudioScriptable {
  public:
    using Clip = std::shared_ptr<engine::AudioClip>;
    using Clips = std::vector<Clip>;

    // The 23 audio kinds. The values are fixed and differ from the order of the arrays.
    enum class AudioType : int32_t {
        NormalState = 0,
        AlertState = 1,
        SurprisedState = 2,
        Attacks = 3,
        AttackIdle = 4,
        MoveToAttack = 5,
        Chase = 6,
        DuringShooting = 7,
        MoveToShoot = 8,
        GoingToCover = 9,
        ReturningToNormalState = 10,
        Distracted = 11,
        DistractionCheckLocation = 12,
        SearchStart = 13,
        SearchEnd = 14,
        ReturnPatrol = 15,
        Hit = 16,
        Death = 17,
        AlertTags = 18,
        Fleeing = 19,
        CompanionIdleAndWander = 20,
        CompanionOnFollow = 21,
        CompanionOnStop = 22,
    };
    static constexpr int kAudioTypeCount = 23;

    // Scene-set clip arrays, in declaration order.
    Clips normalState;
    Clips alertState;
    Clips returningToNormalState;
    Clips surprisedState;
    Clips attacks;
    Clips attackIdle;
    Clips moveToAttack;
    Clips chase;
    Clips returnPatrol;
    Clips duringShooting;
    Clips moveToShoot;
    Clips goingToCover;
    Clips distracted;
    Clips distractionCheckLocation;
    Clips searchStart;
    Clips searchEnd;
    Clips hit;
    Clips death;
    Clips alertTags;
    Clips fleeing;
    Clips companionIdleAndWander;
    Clips companionOnFollow;
    Clips companionOnStop;

    // Kind value to its array; holds the arrays themselves, so edits take effect at once.
    std::map<int, Clips*> audios;

    AudioScriptable() = default;
    AudioScriptable(const AudioScriptable&) = delete;
    AudioScriptable& operator=(const AudioScriptable&) = delete;

    static void Describe(engine::TypeBuilder<AudioScriptable>& t);
    // A new asset, already enabled.
    static std::shared_ptr<AudioScriptable> Create();

    // Rebuilds `audios` (called when the asset is enabled or loaded).
    void OnEnable();
    // A uniformly random entry of the kind's array; none when the array or the entry is empty.
    Clip GetAudio(AudioType type) const;
    // The entry at `index`; none when out of range or empty.
    Clip GetAudio(AudioType type, int index) const;
    // The kind's array itself (empty for an unknown kind).
    const Clips& GetAudios(AudioType type) const;
};

}  // namespace TarvixAISpace

template <>
struct engine::AssetKind<TarvixAISpace::AudioScriptable> {
    static constexpr const char* name = "audio scriptable";
};
