#pragma once
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"

namespace TarvixAIDemo {

// The melee-attack flag, set and cleared by animation events of the attack.
class FlagAttack : public engine::Component {
    SANDBOX_COMPONENT(FlagAttack, engine::Component)

  public:
    bool attacking = false;

    static void Describe(engine::TypeBuilder<FlagAttack>& t);

    void Attacking() { attacking = true; }
    void MeleeHitFinished() { attacking = false; }
};

// On a weapon's trigger: a "Player" entering it during an attack plays the hit sound, unless
// the sound is already playing.
class PlayHitSound : public engine::Component {
    SANDBOX_COMPONENT(PlayHitSound, engine::Component)

  public:
    engine::Handle<engine::AudioSource> hitSound;
    engine::Handle<FlagAttack> flagAttack;

    static void Describe(engine::TypeBuilder<PlayHitSound>& t);

    void OnTriggerBegin(engine::Collider& other) override;
};

}  // namespace TarvixAIDemo
