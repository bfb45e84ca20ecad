#pragma once
#include <memory>

#include "platform/audio/audio_clip.h"

// The game's synthesised sounds. Noise comes from fixed-seed generators, so every run produces
// identical samples and the global random sequence is untouched.
namespace content::Sounds {

std::shared_ptr<engine::AudioClip> EngineHum();   // 1 s seamless loop of a low harmonic drone
std::shared_ptr<engine::AudioClip> TyreSqueal();  // 1 s seamless loop of a high warbling tone
std::shared_ptr<engine::AudioClip> Gunshot();     // 0.35 s noise burst with a fast decay
std::shared_ptr<engine::AudioClip> Punch();       // 0.15 s low thump
std::shared_ptr<engine::AudioClip> Footstep();    // 0.12 s soft noise tap
std::shared_ptr<engine::AudioClip> Shell();       // 0.2 s metallic ping of a falling casing
std::shared_ptr<engine::AudioClip> Explosion();   // 1.5 s rumbling noise

// Adds the sounds to AssetLibrary<AudioClip> as "Engine Hum", "Tyre Squeal", "Gunshot",
// "Punch", "Footstep", "Shell", "Explosion", "Voice Low", "Voice Mid" and "Voice High".
void RegisterDemoClips();

}  // namespace content::Sounds
