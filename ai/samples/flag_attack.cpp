/*
 * Links the attack animation to a hit sound: animation events switch a flag on FlagAttack, and
 * PlayHitSound reads it when its trigger is entered.
 */
#include "ai/samples/flag_attack.h"

#include "platform/core/field_codecs.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

namespace TarvixAIDemo {

void FlagAttack::Describe(engine::TypeBuilder<FlagAttack>& t) {
    t.Field("attacking", &FlagAttack::attacking)
        .Operation("Attacking", &FlagAttack::Attacking)
        .Operation("MeleeHitFinished", &FlagAttack::MeleeHitFinished);
}

void PlayHitSound::Describe(engine::TypeBuilder<PlayHitSound>& t) {
    t.Field("hitSound", &PlayHitSound::hitSound).Field("flagAttack", &PlayHitSound::flagAttack);
}

void PlayHitSound::OnTriggerBegin(engine::Collider& other) {
    // The handle is tested before its flag is read, so an unassigned flagAttack ends here quietly.
    if (!other.CompareTag("Player") || !flagAttack || !flagAttack->attacking || !hitSound) {
        return;
    }
    if (!hitSound->isPlaying()) {
        hitSound->Play();
    }
}

}  // namespace TarvixAIDemo
