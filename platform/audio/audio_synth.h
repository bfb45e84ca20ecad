#pragma once
#include <memory>
#include <string>

#include "platform/audio/audio_clip.h"

namespace engine::AudioSynth {

// Sample rate of every synthesised clip, frames per second.
constexpr int kSampleRate = 22050;

// A sine tone of `hertz` (> 0) for `seconds` (> 0, at most 60) at `amplitude` ([0, 1]) with
// 5 ms fades at both ends. Non-finite or out-of-range arguments give nullptr.
std::shared_ptr<AudioClip> Tone(std::string name, float hertz, float seconds,
                                float amplitude = 0.5f);

// The demo's sounds. Noise comes from a fixed-seed generator of its own, so every run
// produces identical samples and the global random sequence is untouched.
std::shared_ptr<AudioClip> EngineHum();   // 1 s seamless loop of a low harmonic drone
std::shared_ptr<AudioClip> TyreSqueal();  // 1 s seamless loop of a high warbling tone
std::shared_ptr<AudioClip> Gunshot();     // 0.35 s noise burst with a fast decay
std::shared_ptr<AudioClip> Punch();       // 0.15 s low thump
std::shared_ptr<AudioClip> Footstep();    // 0.12 s soft noise tap
std::shared_ptr<AudioClip> Shell();       // 0.2 s metallic ping of a falling casing
std::shared_ptr<AudioClip> Explosion();   // 1.5 s rumbling noise
// A short spoken-voice stand-in: a falling tone around `hertz`.
std::shared_ptr<AudioClip> Voice(std::string name, float hertz, float seconds = 0.4f);

// Adds the demo sounds to AssetLibrary<AudioClip> as "Engine Hum", "Tyre Squeal", "Gunshot",
// "Punch", "Footstep", "Shell", "Explosion", "Voice Low", "Voice Mid" and "Voice High".
void RegisterDemoClips();

}  // namespace engine::AudioSynth
