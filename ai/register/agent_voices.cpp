/*
 * Builds one voice asset per character from the sound bank and publishes it by name in the asset
 * library. RegisterAgentVoices registers the bank first, since VoiceOf reads its barks from there,
 * then walks a name table and builds the voices that are missing.
 */
#include "ai/register/agent_voices.h"

#include <string>

#include "ai/core/audio_scriptable.h"
#include "content/sounds.h"
#include "platform/core/assets.h"

namespace {

using content::Sounds::Bark;
using content::Sounds::Character;
using TarvixAISpace::AudioScriptable;

std::shared_ptr<AudioScriptable> VoiceOf(Character character) {
    auto barks = [character](Bark bark) { return content::Sounds::Barks(character, bark); };
    auto voice = std::make_shared<AudioScriptable>();
    // Fifteen behaviour sounds draw on six barks, so related moments share a set: the attack bark,
    // for instance, also serves moving to attack, shooting and moving to shoot.
    voice->alertState = barks(Bark::Alert);
    voice->surprisedState = barks(Bark::Surprised);
    voice->attacks = barks(Bark::Attack);
    voice->moveToAttack = barks(Bark::Attack);
    voice->chase = barks(Bark::Alert);
    voice->duringShooting = barks(Bark::Attack);
    voice->moveToShoot = barks(Bark::Attack);
    voice->goingToCover = barks(Bark::Alert);
    voice->distracted = barks(Bark::Surprised);
    voice->searchStart = barks(Bark::Surprised);
    voice->alertTags = barks(Bark::Surprised);
    voice->hit = barks(Bark::Hit);
    voice->death = barks(Bark::Death);
    voice->fleeing = barks(Bark::Flee);
    voice->companionOnFollow = barks(Bark::Alert);
    // Called by hand once every list above is assigned, so that it sees the finished voice.
    voice->OnEnable();
    return voice;
}

}  // namespace

void RegisterAgentVoices() {
    content::Sounds::RegisterSounds();  // the templates name the bank's footsteps too
    const std::pair<const char*, Character> voices[] = {{"Guard Voice", Character::Guard},
                                                        {"Gang Voice", Character::Gang},
                                                        {"Civilian Voice", Character::Civilian},
                                                        {"Companion Voice", Character::Companion}};
    for (const auto& [name, character] : voices) {
        // An asset already held under this name is kept and no new voice is built, which is what
        // makes a second call harmless.
        if (!engine::AssetLibrary<AudioScriptable>::Find(name)) {
            engine::AssetLibrary<AudioScriptable>::Add(name, VoiceOf(character));
        }
    }
}
